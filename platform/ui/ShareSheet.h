#pragma once

#include "ViewController.h"

#include <QPointer>
#include <QRect>
#include <QUrl>

#include <functional>
#include <optional>

namespace ui {

// Offers a text to the rest of the desktop: copy it, save it as a UTF-8 text file, or send it by
// e-mail through the desktop's mail program. Presented over the current screen; choosing an
// action dismisses the sheet first. On a phone it rises from the bottom; given a source
// rectangle it stands over that point, as a popover.
class ShareSheet : public ViewController {
    Q_OBJECT
public:
    // Where a popover points: a rectangle in the source view.
    struct PopoverPresentation {
        QPointer<QWidget> sourceView;
        std::optional<QRect> sourceRect;
    };

    explicit ShareSheet(const QString &text, QObject *parent = nullptr);

    QString text() const { return sharedText; }
    PopoverPresentation &popoverPresentationController() { return popover; }
    // Opens the mail URL; the desktop's opener unless the presenting screen hands its own.
    std::function<void(const QUrl &)> openURL;

    // The actions, as the sheet's buttons run them.
    void copyText();
    // Asks where to save, then writes the file.
    void saveTextFile();
    void sendByEmail();
    void cancel();

    // Writes `text` as UTF-8; false when the file cannot be written.
    static bool writeTextFile(const QString &text, const QString &path);
    // A mailto: URL with `text` as the body of a new mail, line breaks as CR LF.
    static QUrl mailURL(const QString &text);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(std::function<void()> action);
    void placePanel();

    QString sharedText;
    PopoverPresentation popover;
    QWidget *panel = nullptr;
    bool chosen = false;
};

} // namespace ui
