/*
 * Runs the language popup, whose rows are the languages of SpeakLanguages sorted by name, with the
 * code the opener passed moved to the top. The controller is the table's data source and delegate,
 * so numberOfRows, cellForRow and didSelectRow all read languagesDict, and a tap on a row only
 * changes currentLanguageCode and reloads. The action button hands the code to the delegate and,
 * in translate mode, stores it as the last language. Escape or a click on the dimmed area closes
 * the popup with no choice. In speak mode the speed segments write the stored speed and play a
 * short sample at it, and the popup's border follows the desktop's switches between light and
 * dark.
 */
#include "LanguageSelectViewController.h"

#include "AudioSession.h"
#include "BrandColor.h"
#include "LanguageTableViewCell.h"
#include "SpeakLanguages.h"
#include "SpeechSynthesizer.h"
#include "UserSettings.h"
#include "ui/TapGestureRecognizer.h"
#include "ui_LanguageSelectViewController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QStyleHints>

#include <algorithm>

namespace {

// The identifier that setUpLanguageTable registers and cellForRow dequeues; the two uses must
// match.
const QString cellIdentifier = QStringLiteral("languageCell");

// The popup's own look; updatePopupBorder adds the border.
const QString popupStyle =
    QStringLiteral("#popupView { background: palette(window); border-radius: 14px; %1 }");

// Builds (code, name) pairs and sorts them by name, since the hash has no order of its own.
// QString's < compares UTF-16 code units, so a name starting with an accented or non-Latin letter
// sorts after every plain Latin one.
QList<QPair<QString, QString>> languagesByName() {
    QList<QPair<QString, QString>> languages;
    const QHash<QString, QString> &table = SpeakLanguages::languagesByCode();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        languages.append({it.key(), it.value()});
    // Plain character order of the names, as the user reads them.
    std::sort(languages.begin(), languages.end(),
              [](const auto &a, const auto &b) { return a.second < b.second; });
    return languages;
}

} // namespace

// The list is filled here, before the opener sets currentLanguageCode; viewDidLoad reorders it
// later. Over the current context with a cross dissolve, the screen underneath stays visible
// around the popup.
LanguageSelectViewController::LanguageSelectViewController(QObject *parent)
    : ui::ViewController(parent), languagesDict(languagesByName()) {
    modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
}

LanguageSelectViewController::~LanguageSelectViewController() {
    // The view outlives this part of the popup: no call of the table may reach it now.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

// An unknown scheme falls through to the palette test: a window colour of lightness 40 counts as
// dark, and one of 240 as light.
bool LanguageSelectViewController::isDarkInterface() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return true;
    case Qt::ColorScheme::Light:
        return false;
    default:
        break;
    }
#endif
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void LanguageSelectViewController::loadView() {
    QWidget *view = loadLayout(layout);
    applyBrandColor(*view);
    view->setAttribute(Qt::WA_StyledBackground);
    // The outlets are kept as QPointers, which turn null if their widget is destroyed, so later
    // checks such as the one in updatePopupBorder can detect this.
    actionButton = layout->actionButton;
    popupView = layout->popupView;
    titleLabel = layout->titleLabel;
    tableView = layout->tableView;
    speechSpeedOptionsView = layout->speechSpeedOptionsView;
    speechSpeedSegmentedControl = layout->speechSpeedSegmentedControl;
    // Clicks on the popup's own parts stay there; only the dimmed area around it is the background.
    popupView->setAttribute(Qt::WA_NoMousePropagation);
    auto *backgroundTap = new ui::TapGestureRecognizer(view);
    connect(backgroundTap, &ui::TapGestureRecognizer::recognized, this,
            &LanguageSelectViewController::bgTapped);
    connect(actionButton, &QPushButton::clicked, this, &LanguageSelectViewController::readTapped);
    connect(speechSpeedSegmentedControl, &ui::SegmentedControl::valueChanged, this,
            &LanguageSelectViewController::speechSpeedSelected);
    // The view's filter catches Escape and theme changes, and the application's filter catches the
    // application-wide palette change, which is sent to the application object.
    view->installEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // From Qt 6.5 on, a scheme switch is reported directly; on older versions only the palette and
    // theme events in eventFilter update the border.
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
            [this] { updatePopupBorder(); });
#endif
}

void LanguageSelectViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The list is reordered before the table gets its data source, so the table's first rows
    // already show the current language on top.
    moveCurrentLanguageFirst();
    setUpLanguageTable();
    // This needs popupView from loadView, and it sets the first border before any colour change
    // arrives.
    updatePopupBorder();
    selectSpeechSpeedSegment();
}

void LanguageSelectViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The texts are set on every appearance rather than once at load, because selectMode is
    // whatever the opener set before presenting.
    const bool speak = selectMode == LanguageSelectMode::speak;
    titleLabel->setText(speak ? QStringLiteral("Read text in") : QStringLiteral("Translate to"));
    actionButton->setText(speak ? QStringLiteral("Read") : QStringLiteral("Translate"));
    speechSpeedOptionsView->setHidden(!speak);
}

bool LanguageSelectViewController::eventFilter(QObject *watched, QEvent *event) {
    // Escape closes the popup as a click beside it does, from wherever the keyboard is in it.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        bgTapped();
        // The event is consumed so that Escape goes no further once it has closed the popup.
        return true;
    }
    // The desktop's colours changed: the border follows a switch between light and dark.
    const bool colours =
        (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) ||
        (event->type() == QEvent::ThemeChange && isViewLoaded() && watched == view());
    // The application-wide case matches without looking at the view, so the view must be checked
    // before the border is touched.
    if (colours && isViewLoaded())
        updatePopupBorder();
    // Every event, including the colour events handled above, still goes on to the base class.
    return ui::ViewController::eventFilter(watched, event);
}

void LanguageSelectViewController::moveCurrentLanguageFirst() {
    // With no code passed in, or a code not in the list, the order by name stays as it is.
    if (!currentLanguageCode)
        return;
    const auto current = std::find_if(languagesDict.cbegin(), languagesDict.cend(),
                                      [&](const auto &entry) { return entry.first == *currentLanguageCode; });
    if (current == languagesDict.cend())
        return;
    // A copy: removing the entry from the list would leave a reference to it dangling.
    QPair<QString, QString> entry = *current;
    languagesDict.removeIf([&](const auto &other) { return other.first == entry.first; });
    // For example, with the current code at row 7, its entry is removed there and inserted at row
    // 0, and the others keep their order by name.
    languagesDict.prepend(std::move(entry));
}

void LanguageSelectViewController::setUpLanguageTable() {
    tableView->registerCell<LanguageTableViewCell>(cellIdentifier);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    // The table gets a faint border normally and the highlight colour while it has keyboard focus.
    tableView->setStyleSheet(QStringLiteral("#tableView { border: 1px solid rgba(211, 211, 211, 0.2); }"
                                            "#tableView:focus { border: 1px solid palette(highlight); }"));
}

void LanguageSelectViewController::updatePopupBorder() {
    // popupView is null before loadView or once the popup's widgets are gone.
    if (!popupView)
        return;
    // Dark gets a white border at 30% opacity. Light gets a zero-width transparent one, so each
    // style replaces the previous border declaration.
    const QString border = isDarkInterface() ? QStringLiteral("border: 1px solid rgba(255, 255, 255, 0.3);")
                                             : QStringLiteral("border: 0px solid transparent;");
    const QString style = popupStyle.arg(border);
    // Setting a style sheet sends a palette change of its own; only a real change is applied.
    if (popupView->styleSheet() != style)
        popupView->setStyleSheet(style);
}

void LanguageSelectViewController::selectSpeechSpeedSegment() {
    const UserSettings &settings = UserSettings::shared();
    const float speed = settings.userDefaults.floatForKey(settings.speechSpeedKey);
    // Only the three stored values map to segments: 0.75 selects 0, 1.25 selects 2, and any other
    // value selects 1. The exact comparisons hold because 0.75 and 1.25 are exact binary floats
    // and are written as the same literals.
    speechSpeedSegmentedControl->setSelectedSegmentIndex(speed == 0.75f ? 0 : speed == 1.25f ? 2 : 1);
}

void LanguageSelectViewController::speechSpeedSelected(int segment) {
    const UserSettings &settings = UserSettings::shared();
    // Segment 1, or any index other than 0 and 2, means normal speed, 1.0.
    const float chosen = segment == 0 ? 0.75f : segment == 2 ? 1.25f : 1.0f;
    settings.userDefaults.setFloat(settings.speechSpeedKey, chosen);
    // The sample plays at the value read back from the store, which is the value the store now
    // holds.
    const float stored = settings.userDefaults.floatForKey(settings.speechSpeedKey);
    const QString sample = segment == 0   ? QStringLiteral("Slow speed")
                           : segment == 2 ? QStringLiteral("Fast speed")
                                          : QStringLiteral("Normal speed");
    previewSpeechSpeed(sample, stored);
}

void LanguageSelectViewController::previewSpeechSpeed(const QString &sampleText, float speed) {
    // The sample may outlive the popup: its synthesizer belongs to the application and goes when done.
    auto *synthesizer = new SpeechSynthesizer(QCoreApplication::instance());
    connect(synthesizer, &SpeechSynthesizer::didFinish, synthesizer, &QObject::deleteLater);
    connect(synthesizer, &SpeechSynthesizer::didCancel, synthesizer, &QObject::deleteLater);
    SpeechUtterance utterance(sampleText);
    // The sample always uses the US English voice, whichever row is selected.
    utterance.voice = SpeechSynthesisVoice::voiceWithLanguage(QStringLiteral("en-US"));
    // The stored factor scales the default rate, so 1.25 plays a quarter faster than the default.
    utterance.rate = speed * SpeechUtterance::defaultSpeechRate;
    AudioSession::sharedInstance().setCategory(AudioSession::Category::Playback);
    synthesizer->speak(utterance);
}

void LanguageSelectViewController::readTapped() {
    if (delegate) {
        // Only a translation language is remembered; a reading language is not stored.
        if (selectMode == LanguageSelectMode::translate) {
            const UserSettings &settings = UserSettings::shared();
            settings.userDefaults.setString(settings.lastLanguageCodeKey,
                                            currentLanguageCode.value_or(QString()));
        }
        // With no row tapped and no code passed in, the delegate gets an empty code.
        delegate->languageSelected(currentLanguageCode.value_or(QString()), selectMode);
    }
    // The popup closes even when there is no delegate.
    dismiss(true);
}

void LanguageSelectViewController::bgTapped() {
    dismiss(true);
}

int LanguageSelectViewController::numberOfRows(ui::TableView &, int) {
    // This counts the same table languagesDict was built from, one entry per key, and reordering
    // keeps that count, so the rows and the entries match.
    return int(SpeakLanguages::languagesByCode().size());
}

std::unique_ptr<ui::TableViewCell> LanguageSelectViewController::cellForRow(ui::TableView &table,
                                                                            const ui::IndexPath &indexPath) {
    std::unique_ptr<ui::TableViewCell> cell = table.dequeueReusableCell(cellIdentifier);
    auto *languageCell = qobject_cast<LanguageTableViewCell *>(cell.get());
    // A cell of another type, or a row outside the list, yields an empty plain cell instead of
    // reading past languagesDict.
    if (!languageCell || indexPath.row < 0 || indexPath.row >= languagesDict.size())
        return std::make_unique<ui::TableViewCell>();
    const auto &[code, name] = languagesDict.at(indexPath.row);
    languageCell->languageLabel->setText(name);
    // The comparison with the optional is true only when a code is set and equal, so no row is
    // checked while none is chosen.
    languageCell->setAccessoryType(code == currentLanguageCode ? ui::TableViewCell::AccessoryType::Checkmark
                                                               : ui::TableViewCell::AccessoryType::None);
    return cell;
}

void LanguageSelectViewController::didSelectRow(ui::TableView &table, const ui::IndexPath &indexPath) {
    if (indexPath.row < 0 || indexPath.row >= languagesDict.size())
        return;
    // A selection does not reorder the list; reloadData moves the checkmark to the tapped row and
    // clears it from the old one.
    currentLanguageCode = languagesDict.at(indexPath.row).first;
    table.reloadData();
}
