#pragma once

#include "PersistedScan.h"
#include "Services.h"
#include "ui/ImageView.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>
#include <optional>

namespace Ui {
class TextOptionsViewController;
}

// The screen on which the user works with one text: edit, copy, share and save it. Openers set
// `text` (and `persistedScan` for a saved scan) before pushing it.
class TextOptionsViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit TextOptionsViewController(Services services = {}, QObject *parent = nullptr);
    ~TextOptionsViewController() override;

    const Services services;

    QPointer<QPushButton> shareButton;
    QPointer<QPushButton> editButton;
    QPointer<QPushButton> copyButton;
    QPointer<ui::TextView> contentTextView;
    QPointer<ui::ImageView> translateAttribution;
    QPointer<QWidget> stackView;

    // Read once, when the view loads.
    QString text;
    // The stored version the shown text belongs to; none until the text is saved.
    std::optional<PersistedScan> persistedScan;
    // The whole text as it stood before any translation, kept in step with the user's edits.
    QString originalText;
    bool didTranslate = false;

    void editTapped();
    void copyTapped();
    void shareTapped();
    void textViewDidChange();

    void saveTapped();
    // The title alert's "Save": none when the alert had no text field.
    void saveNewScan(const std::optional<QString> &title);
    void updateSavedScan();
    void showSaveSuccess();

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void addSaveButton();

    std::unique_ptr<Ui::TextOptionsViewController> layout;
};
