#pragma once

#include "LanguageSelectDelegate.h"
#include "PersistedScan.h"
#include "Services.h"
#include "SpeechSynthesizer.h"
#include "TranslationManager.h"
#include "ui/AlertController.h"
#include "ui/ImageView.h"
#include "ui/ProgressHUD.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>
#include <optional>

namespace Ui {
class TextOptionsViewController;
}
class LanguageSelectViewController;

// The screen on which the user works with one text: edit, copy, share, read aloud, translate and
// save it. Openers set `text` (and `persistedScan` for a saved scan) before pushing it.
class TextOptionsViewController : public ui::ViewController, public LanguageSelectDelegate {
    Q_OBJECT
public:
    explicit TextOptionsViewController(Services services, QObject *parent = nullptr);
    ~TextOptionsViewController() override;

    const Services services;

    QPointer<QPushButton> readButton;
    QPointer<QPushButton> translateButton;
    QPointer<QPushButton> shareButton;
    QPointer<QPushButton> editButton;
    QPointer<QPushButton> copyButton;
    QPointer<ui::TextView> contentTextView;
    QPointer<ui::ImageView> translateAttribution;
    // Shown from the first time the text is read into silence, for want of an audio output.
    QPointer<QLabel> silentOutputLabel;
    QPointer<QWidget> stackView;

    // Read once, when the view loads.
    QString text;
    // The stored version the shown text belongs to; none until the text is saved.
    std::optional<PersistedScan> persistedScan;
    // The title given to a new scan whose save failed: the next title alert offers it again.
    std::optional<QString> unsavedTitle;
    // The whole text as it stood before any translation, kept in step with the user's edits.
    QString originalText;
    bool didTranslate = false;
    // Speaks the text; one per screen, stopped at a word boundary when the screen goes.
    const std::unique_ptr<SpeechSynthesizer> synthesizer;
    // The display of the last translation; held until the next one replaces it.
    std::unique_ptr<ui::ProgressHUD> progressHUD;

    void editTapped();
    void copyTapped();
    void shareTapped();
    void textViewDidChange();

    void readTapped();
    void translateTapped();
    void readAloud(const QString &languageCode);
    void startTranslation(const QString &languageCode);
    // The adapter's answer; does nothing once the screen is gone (the caller holds it weakly).
    void translationFinished(const TranslationManager::TranslationResult &result);
    void showTranslationError();
    void languageSelected(const QString &languageCode, LanguageSelectMode mode) override;

    void saveTapped();
    // The title alert's "Save": none when the alert had no text field.
    void saveNewScan(const std::optional<QString> &title);
    void updateSavedScan();
    void showSaveSuccess();
    // Says that the scan was not saved and why; the text stays as it is.
    void showSaveFailure(const Preferences::WriteResult &result);
    // Said once a run, at the first save into a store that keeps nothing beyond the run.
    void showSavedOnlyForThisRun();
    // What is said, over whatever the window shows, when a save fails after the user has left the
    // screen: the scan by its title, and its text to copy. `storePath` as for scanStoreFailureReason.
    static std::unique_ptr<ui::AlertController>
    saveFailureAfterClosing(const PersistedScan &scan, const Preferences::WriteResult &result,
                            const QString &storePath);

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
    // Opens `text` on a new screen of this kind, with `from`'s services, pushed onto the stack `from`
    // stands in; with `scan`, the text is that saved scan's and saving updates it. False when the
    // screen could not be made.
    static bool push(ui::ViewController &from, const Services &services, const QString &text,
                     const std::optional<PersistedScan> &scan = std::nullopt);
    // The two steps of push, for an opener that does more between them: the new screen (none when
    // it could not be made), and its push onto the stack `from` stands in.
    static std::unique_ptr<TextOptionsViewController> make(const Services &services, const QString &text,
                                                           const std::optional<PersistedScan> &scan);
    static void push(ui::ViewController &from, std::unique_ptr<TextOptionsViewController> textOptions);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // Greyed while a save is under way.
    void addSaveButton(bool enabled = true);
    // Writes `scan` in place of the versions dated `replacing` (off the main thread); Save is
    // disabled until the store has answered.
    void store(const PersistedScan &scan, std::optional<Date> replacing);
    void saveFinished(const PersistedScan &scan, const Preferences::WriteResult &result);
    // The source of a translation: the shown text until one has succeeded, then the text before it.
    QString translationSource() const;
    void openLanguagePicker(const QString &preselectedCode, LanguageSelectMode mode);

    std::unique_ptr<Ui::TextOptionsViewController> layout;
    // The picker this screen opened last; it must not report to a screen that is gone.
    QPointer<LanguageSelectViewController> languagePicker;
};
