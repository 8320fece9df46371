#pragma once

#include "MailComposeViewControllerDelegate.h"
#include "ViewController.h"

#include <QStringList>
#include <QUrl>

#include <functional>

namespace ui {

// A new mail, written in the desktop's mail program. Presenting the composer hands a mailto: URL
// with its recipients and subject to the desktop; the desktop does not tell how the mail ended, so
// the delegate then hears Saved (the mail is in the mail program, not known to be sent), or Failed
// when no program took the URL.
class MailComposeViewController : public ViewController {
    Q_OBJECT
public:
    explicit MailComposeViewController(QObject *parent = nullptr);

    // Whether the desktop has a program for mailto: links; asked off the main thread, answered on
    // the main queue.
    static void canSendMail(std::function<void(bool)> answer);

    void setSubject(const QString &text) { subject = text; }
    void setToRecipients(const QStringList &addresses) { recipients = addresses; }
    QString subjectText() const { return subject; }
    QStringList toRecipients() const { return recipients; }

    // Not owned: the delegate must outlive the composer, or be unset first.
    MailComposeViewControllerDelegate *mailComposeDelegate = nullptr;

    // Hands the mail's URL to the desktop and hears whether a program took it; the desktop's own
    // opener unless the owner sets another.
    std::function<void(const QUrl &, std::function<void(bool opened)>)> openURL;

    // The mailto: URL of the mail, every part percent-encoded.
    QUrl mailtoURL() const;

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    QString subject;
    QStringList recipients;
    bool handedOver = false;
};

} // namespace ui
