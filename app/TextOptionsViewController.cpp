/*
 * Shows recognized text and lets the user edit, copy, share, read aloud, translate and save it.
 * The screen comes from the storyboard through make or push, which set `text` and any saved scan
 * before the view loads; viewDidLoad shows the text without its last character, and saving puts a
 * line break back. A translation replaces the shown text but keeps `originalText` as its source,
 * so another translation starts from the untranslated words. Saving goes through the services'
 * scan store and may finish late, so Save is off meanwhile, and a failure after the screen has
 * closed is shown by the window's root controller.
 */
#include "TextOptionsViewController.h"

#include "AudioSession.h"
#include "CaptureAnalytics.h"
#include "LanguageSelectViewController.h"
#include "LinguisticTagger.h"
#include "StoryboardInstantiable.h"
#include "UsageEvents.h"
#include "UserSettings.h"
#include "countRelevantAction.h"
#include "openURLOrExplain.h"
#include "presentFeedbackOrReview.h"
#include "presentWhenFree.h"
#include "scanStoreFailureReason.h"
#include "ui/AlertController.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "ui/Pasteboard.h"
#include "ui/ShareSheet.h"
#include "ui/Window.h"
#include "ui_TextOptionsViewController.h"

#include <QTextBoundaryFinder>

namespace {

// Every text an opener hands over ends in the line break that closes its last line (or that Save
// appended); the screen shows it without that last character, as the user sees characters.
QString droppingLastCharacter(const QString &text) {
    // An empty text has no last character to drop.
    if (text.isEmpty())
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.toEnd();
    const qsizetype lastStart = graphemes.toPreviousBoundary();
    // The start of the last grapheme marks the cut: "ab\n" gives 2 and so "ab", and a final "\r\n"
    // counts as one grapheme and goes as a whole. A result of -1, for no boundary, is clamped to
    // an empty text.
    return text.left(std::max<qsizetype>(0, lastStart));
}

} // namespace

TextOptionsViewController::TextOptionsViewController(Services services, QObject *parent)
    : ui::ViewController(parent), services(std::move(services)),
      synthesizer(std::make_unique<SpeechSynthesizer>(nullptr, this->services.speechOutput)) {}

TextOptionsViewController::~TextOptionsViewController() {
    // The delegate is cleared only while it is still this screen, so a picker given to someone
    // else keeps its delegate.
    if (languagePicker && languagePicker->delegate == this)
        languagePicker->delegate = nullptr;
}

void TextOptionsViewController::loadView() {
    QWidget *view = loadLayout(layout);
    readButton = layout->readButton;
    translateButton = layout->translateButton;
    shareButton = layout->shareButton;
    editButton = layout->editButton;
    copyButton = layout->copyButton;
    contentTextView = layout->contentTextView;
    translateAttribution = layout->translateAttribution;
    silentOutputLabel = layout->silentOutputLabel;
    stackView = layout->stackView;
    // The text is read-only until Edit is tapped.
    contentTextView->setSelectable(false);
    contentTextView->setEditable(false);
    translateAttribution->setImage(ui::ImageView::named(QStringLiteral("translateAttribution")));
    translateAttribution->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    connect(editButton, &QPushButton::clicked, this, &TextOptionsViewController::editTapped);
    connect(copyButton, &QPushButton::clicked, this, &TextOptionsViewController::copyTapped);
    connect(shareButton, &QPushButton::clicked, this, &TextOptionsViewController::shareTapped);
    connect(readButton, &QPushButton::clicked, this, &TextOptionsViewController::readTapped);
    connect(translateButton, &QPushButton::clicked, this, &TextOptionsViewController::translateTapped);
    // The no-audio line appears when the synthesizer reports silent output; nothing here hides it
    // again.
    connect(synthesizer.get(), &SpeechSynthesizer::playsSilently, silentOutputLabel, &QLabel::show);
    // The no-audio line and the attribution keep their row while hidden: the buttons above them
    // do not move when they appear.
    for (QWidget *notice :
         {static_cast<QWidget *>(silentOutputLabel), static_cast<QWidget *>(translateAttribution)}) {
        QSizePolicy policy = notice->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        notice->setSizePolicy(policy);
    }
    // Frames as the layout places them at its design size, as the inset rule reads them.
    view->layout()->activate();
}

void TextOptionsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    addSaveButton();
    setTitle(QStringLiteral("Text Options"));
    contentTextView->setText(text);
    originalText = text;
    // `originalText` keeps the full text, line break included, while the view shows it without
    // that character.
    contentTextView->setText(droppingLastCharacter(contentTextView->text()));
    QMargins inset = contentTextView->textContainerInset();
    // The bottom inset is the distance from the stack view's top to the text view's top, as the
    // layout placed them when loadView activated it.
    inset.setBottom(contentTextView->geometry().y() - stackView->geometry().y());
    contentTextView->setTextContainerInset(inset);
    if (ui::NavigationController *navigation = navigationController()) {
        // The navigation view's background takes this screen's window colour, so the area behind
        // the bar matches.
        QPalette palette = navigation->view()->palette();
        palette.setColor(QPalette::Window, view()->palette().color(QPalette::Window));
        navigation->view()->setPalette(palette);
        navigation->view()->setAutoFillBackground(true);
    }
    // The attribution stays hidden until a translation succeeds.
    translateAttribution->setHidden(true);
}

void TextOptionsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void TextOptionsViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // When countRelevantAction reports that this visit reached its threshold, the feedback or
    // review prompt is shown, in the form that suits the device idiom.
    if (countRelevantAction(*services.relevantActionRun, Preferences::standard(), relevantActionCountKey))
        presentFeedbackOrReview(*this, services.idiom());
}

void TextOptionsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Speech stops at the next word when the screen leaves.
    synthesizer->stopSpeaking(SpeechBoundary::Word);
}

void TextOptionsViewController::editTapped() {
    // UniqueConnection keeps repeated taps on Edit from connecting the handler more than once.
    connect(contentTextView, &ui::TextView::didChange, this, &TextOptionsViewController::textViewDidChange,
            Qt::UniqueConnection);
    contentTextView->setSelectable(true);
    contentTextView->setEditable(true);
    contentTextView->becomeFirstResponder();
    UsageEvents::send(QStringLiteral("edited_text"));
}

void TextOptionsViewController::textViewDidChange() {
    // Edits made before any translation become the translation source; edits to a translated text
    // leave the source alone.
    if (!didTranslate)
        originalText = contentTextView->text();
}

void TextOptionsViewController::copyTapped() {
    ui::Pasteboard::general().setString(contentTextView->text());
    auto alert = std::make_unique<ui::AlertController>(QStringLiteral("Text copied"),
                                                       QStringLiteral("Text copied to clipboard"));
    alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, {}});
    present(std::move(alert), true);
    UsageEvents::send(QStringLiteral("copied_text"));
}

void TextOptionsViewController::shareTapped() {
    auto sheet = std::make_unique<ui::ShareSheet>(contentTextView->text());
    sheet->popoverPresentationController().sourceView = view();
    // Links tapped in the share sheet go through this screen's opener, and are dropped if the
    // screen is gone.
    sheet->openURL = [self = QPointer<TextOptionsViewController>(this)](const QUrl &url) {
        if (self)
            openURLOrExplain(*self, self->services, url);
    };
    if (services.idiom() == ui::Device::Idiom::Pad) {
        const QRect bounds = view()->rect();
        // On a tablet the popover points at a zero-size rectangle at the centre: a 768×1024 view
        // gives (384, 512, 0, 0).
        sheet->popoverPresentationController().sourceRect =
            QRect(bounds.width() / 2, bounds.height() / 2, 0, 0);
    }
    present(std::move(sheet), true);
    UsageEvents::send(QStringLiteral("shared_text"));
}

bool TextOptionsViewController::push(ui::ViewController &from, const Services &services, const QString &text,
                                     const std::optional<PersistedScan> &scan) {
    auto textOptions = make(services, text, scan);
    // Returns false without changing the navigation when the storyboard gives no screen.
    if (!textOptions)
        return false;
    push(from, std::move(textOptions));
    return true;
}

std::unique_ptr<TextOptionsViewController>
TextOptionsViewController::make(const Services &services, const QString &text,
                                const std::optional<PersistedScan> &scan) {
    auto textOptions = instantiateFromStoryboard<TextOptionsViewController>(services);
    // The text and the scan are set before the view loads, so viewDidLoad sees them.
    if (textOptions) {
        textOptions->text = text;
        textOptions->persistedScan = scan;
    }
    return textOptions;
}

void TextOptionsViewController::push(ui::ViewController &from,
                                     std::unique_ptr<TextOptionsViewController> textOptions) {
    // Without a navigation controller the new screen is not shown and is destroyed.
    if (ui::NavigationController *navigation = from.navigationController())
        navigation->pushViewController(std::move(textOptions), true);
}

void TextOptionsViewController::addSaveButton(bool enabled) {
    // The bar item holds a raw `this`, so it must not outlive the screen.
    setRightBarButtonItem(ui::BarButtonItem{QStringLiteral("Save"), [this] { saveTapped(); }, enabled});
}

void TextOptionsViewController::saveTapped() {
    UsageEvents::send(QStringLiteral("saved_persisted_scan"));
    contentTextView->resignFirstResponder();
    // An already saved scan is overwritten without asking for a title.
    if (persistedScan) {
        updateSavedScan();
        return;
    }
    auto alert = std::make_unique<ui::AlertController>(QStringLiteral("Save"),
                                                       QStringLiteral("Give a title to your scan"));
    alert->addTextField(
        [title = unsavedTitle.value_or(QString())](QLineEdit &field) {
            field.setPlaceholderText(QStringLiteral("Title"));
            field.setText(title);
        },
        ui::AlertController::Autocapitalization::Words);
    // The alert lives until its handler has run.
    ui::AlertController *shown = alert.get();
    QPointer<TextOptionsViewController> self(this);
    alert->addAction({QStringLiteral("Save"), ui::AlertController::ActionStyle::Default, [self, shown] {
                          if (!self)
                              return;
                          const QLineEdit *field = shown->textFields().value(0);
                          // A missing field gives no title, and saveNewScan then uses "New Scan";
                          // an empty typed title stays empty.
                          self->saveNewScan(field ? std::optional(field->text()) : std::nullopt);
                      }});
    alert->addAction({QStringLiteral("Cancel"), ui::AlertController::ActionStyle::Cancel, {}});
    present(std::move(alert), true);
}

void TextOptionsViewController::saveNewScan(const std::optional<QString> &title) {
    // The line break is added back here, matching the character droppingLastCharacter removed.
    store({title.value_or(QStringLiteral("New Scan")), contentTextView->text() + QLatin1Char('\n'),
           Date::now()},
          std::nullopt);
}

void TextOptionsViewController::updateSavedScan() {
    // The old scan's date identifies the entry to replace; the title is kept and the date is
    // renewed.
    store({persistedScan->title, contentTextView->text() + QLatin1Char('\n'), Date::now()},
          persistedScan->date);
}

void TextOptionsViewController::store(const PersistedScan &scan, std::optional<Date> replacing) {
    // A second save before the first has landed would be made from a version that is going away.
    addSaveButton(false);
    QPointer<TextOptionsViewController> self(this);
    // The window outlives the screen: a failure that comes after the user has left is said there.
    QPointer<ui::Window> host(window());
    // The path is taken now, so the failure text can name the file even after the screen is gone.
    const QString storePath = services.scanStore->userDefaults().path();
    services.scanStore->save(scan, replacing,
                             [self, host, storePath, scan](const Preferences::WriteResult &result) {
                                 // Only a failure is reported once the screen has closed; a late
                                 // success says nothing.
                                 if (self)
                                     self->saveFinished(scan, result);
                                 else if (!result.written() && host && host->rootViewController())
                                     presentWhenFree(*host->rootViewController(),
                                                     saveFailureAfterClosing(scan, result, storePath));
                             });
}

void TextOptionsViewController::saveFinished(const PersistedScan &scan,
                                             const Preferences::WriteResult &result) {
    // Save comes back on whatever the result was.
    addSaveButton();
    if (!result.written()) {
        if (!persistedScan) // the title the user typed is offered again
            unsavedTitle = scan.title;
        showSaveFailure(result);
        return;
    }
    persistedScan = scan;
    unsavedTitle.reset();
    ScanStore &scanStore = *services.scanStore;
    // An empty path means the store keeps scans only in memory; the user is told this once for
    // each store, and later saves show the usual success alert.
    if (scanStore.userDefaults().path().isEmpty() && !scanStore.toldKeptOnlyThisRun) {
        scanStore.toldKeptOnlyThisRun = true;
        showSavedOnlyForThisRun();
        return;
    }
    showSaveSuccess();
}

void TextOptionsViewController::showSaveSuccess() {
    auto alert = std::make_unique<ui::AlertController>(QStringLiteral("Success"),
                                                       QStringLiteral("Scan saved successfuly"));
    alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, {}});
    presentWhenFree(*this, std::move(alert));
}

void TextOptionsViewController::showSaveFailure(const Preferences::WriteResult &result) {
    using Status = Preferences::WriteResult::Status;
    // Busy gives, for example, the store's reason followed by " Your text is still here. Try again
    // in a moment."
    QString message = scanStoreFailureReason(result, services.scanStore->userDefaults().path()) +
                      QStringLiteral(" Your text is still here.");
    switch (result.status) {
    case Status::Busy:
        message += QStringLiteral(" Try again in a moment.");
        break;
    case Status::ReadOnly:
        message += QStringLiteral(" Copy or share it to keep it.");
        break;
    case Status::Full:
        message += QStringLiteral(" Make some room and save again.");
        break;
    // Written and Failed add nothing to the reason.
    case Status::Written:
    case Status::Failed:
        break;
    }
    auto alert = std::make_unique<ui::AlertController>(QStringLiteral("Scan Not Saved"), message);
    alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, {}});
    presentWhenFree(*this, std::move(alert));
}

std::unique_ptr<ui::AlertController> TextOptionsViewController::saveFailureAfterClosing(
    const PersistedScan &scan, const Preferences::WriteResult &result, const QString &storePath) {
    auto alert = std::make_unique<ui::AlertController>(
        QStringLiteral("Scan Not Saved"),
        QStringLiteral("%1 \u201C%2\u201D was not saved, and its screen is closed. Copy its text to keep it.")
            .arg(scanStoreFailureReason(result, storePath), scan.title));
    alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, {}});
    // Only this alert still holds the text.
    alert->addAction(
        {QStringLiteral("Copy Text"), ui::AlertController::ActionStyle::Default,
         [shown = droppingLastCharacter(scan.contents)] { ui::Pasteboard::general().setString(shown); }});
    return alert;
}

void TextOptionsViewController::showSavedOnlyForThisRun() {
    const QString why = services.scanStore->userDefaults().whyInMemory();
    auto alert = std::make_unique<ui::AlertController>(
        QStringLiteral("Saved Until You Quit"),
        QStringLiteral("Lumquist cannot use the file that keeps the saved scans%1, so the scans saved "
                       "now are kept only until Lumquist quits. Copy or share a text to keep it.")
            .arg(why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
    alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, {}});
    presentWhenFree(*this, std::move(alert));
}

QString TextOptionsViewController::translationSource() const {
    // Once translated, the source is the pre-translation text, not what is on screen.
    return didTranslate ? originalText : contentTextView->text();
}

void TextOptionsViewController::openLanguagePicker(const QString &preselectedCode, LanguageSelectMode mode) {
    auto picker = instantiateFromStoryboard<LanguageSelectViewController>(services);
    if (!picker)
        return;
    picker->currentLanguageCode = preselectedCode;
    picker->selectMode = mode;
    picker->delegate = this;
    picker->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    picker->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    // The picker is kept only as a QPointer, for the destructor's delegate check.
    languagePicker = picker.get();
    present(std::move(picker), true);
}

void TextOptionsViewController::readTapped() {
    // Any reading in progress stops before the picker opens.
    synthesizer->stopSpeaking(SpeechBoundary::Word);
    const std::optional<QString> detected = LinguisticTagger::dominantLanguage(contentTextView->text());
    // The picker starts on the text's detected language, or on English when none is detected.
    openLanguagePicker(detected.value_or(QStringLiteral("en")), LanguageSelectMode::speak);
}

void TextOptionsViewController::translateTapped() {
    synthesizer->stopSpeaking(SpeechBoundary::Word);
    const std::optional<QString> detected = LinguisticTagger::dominantLanguage(translationSource());
    const UserSettings &settings = UserSettings::shared();
    const std::optional<QString> last = settings.userDefaults.stringForKey(settings.lastLanguageCodeKey);
    // The last language chosen for translation comes first, then the detected one, then English.
    openLanguagePicker(last.value_or(detected.value_or(QStringLiteral("en"))), LanguageSelectMode::translate);
}

void TextOptionsViewController::languageSelected(const QString &languageCode, LanguageSelectMode mode) {
    if (mode == LanguageSelectMode::speak)
        readAloud(languageCode);
    else
        startTranslation(languageCode);
}

void TextOptionsViewController::readAloud(const QString &languageCode) {
    const QString shown = contentTextView->text();
    CaptureAnalytics::readText(languageCode, shown);
    SpeechUtterance utterance(shown);
    utterance.voice = SpeechSynthesisVoice::voiceWithLanguage(languageCode);
    const UserSettings &settings = UserSettings::shared();
    utterance.rate =
        settings.userDefaults.floatForKey(settings.speechSpeedKey) * SpeechUtterance::defaultSpeechRate;
    // The playback category is set before speaking, so the text is read aloud through the audio
    // session meant for it.
    AudioSession::sharedInstance().setCategory(AudioSession::Category::Playback);
    synthesizer->speak(utterance);
}

void TextOptionsViewController::startTranslation(const QString &languageCode) {
    const QString source = translationSource();
    CaptureAnalytics::translateText(languageCode);
    const std::optional<TranslateLanguage> target = TranslationManager::languageForCode(languageCode);
    // A code with no translation language ends the action without a progress indicator or an
    // alert.
    if (!target)
        return;
    // Each translation makes a new indicator, replacing any earlier one.
    progressHUD = std::make_unique<ui::ProgressHUD>();
    progressHUD->setTitle(QStringLiteral("Downloading Translator"));
    progressHUD->setDetail(QStringLiteral("Please keep the app open"));
    progressHUD->showIn(view(), true);
    QPointer<TextOptionsViewController> self(this);
    // Progress reports check this QPointer, so they stop once the indicator has been deleted.
    QPointer<ui::ProgressHUD> shown(progressHUD.get());
    TranslationManager(services.translationKit)
        .identifyAndTranslate(
            source, *target,
            [self](const TranslationManager::TranslationResult &result) {
                if (self)
                    self->translationFinished(result);
            },
            [shown](double fraction) {
                if (shown)
                    shown->setProgress(float(fraction));
            });
}

void TextOptionsViewController::translationFinished(const TranslationManager::TranslationResult &result) {
    if (progressHUD)
        progressHUD->dismiss(true);
    // The result holds a QString only on success; anything else counts as a failure.
    if (const QString *translated = std::get_if<QString>(&result)) {
        didTranslate = true;
        contentTextView->setText(*translated);
        // The attribution appears with the first successful translation and is not hidden again.
        translateAttribution->setHidden(false);
        UsageEvents::send(QStringLiteral("offline_translation_success"));
    } else {
        UsageEvents::send(QStringLiteral("offline_translation_failure"));
        showTranslationError();
    }
}

void TextOptionsViewController::showTranslationError() {
    auto alert = std::make_unique<ui::AlertController>(
        QStringLiteral("Failed to translate"),
        QStringLiteral("It wasnt possible to translate the text. Try again later."));
    alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Cancel, {}});
    // A translation can fail while the picker that started it is still fading out.
    presentWhenFree(*this, std::move(alert));
}
