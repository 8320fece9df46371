#include "TextOptionsViewController.h"

#include "Persistence.h"
#include "UsageEvents.h"
#include "WidgetPersistence.h"
#include "countRelevantAction.h"
#include "ui/AlertController.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "ui/Pasteboard.h"
#include "ui/ShareSheet.h"
#include "ui_TextOptionsViewController.h"

#include <QTextBoundaryFinder>

namespace {

// Every text an opener hands over ends in the line break that closes its last line (or that Save
// appended); the screen shows it without that last character, as the user sees characters.
QString droppingLastCharacter(const QString &text) {
    if (text.isEmpty())
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.toEnd();
    const qsizetype lastStart = graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, lastStart));
}

} // namespace

TextOptionsViewController::TextOptionsViewController(Services services, QObject *parent)
    : ui::ViewController(parent), services(std::move(services)) {}

TextOptionsViewController::~TextOptionsViewController() = default;

void TextOptionsViewController::loadView() {
    auto *view = new QWidget;
    layout = std::make_unique<Ui::TextOptionsViewController>();
    layout->setupUi(view);
    shareButton = layout->shareButton;
    editButton = layout->editButton;
    copyButton = layout->copyButton;
    contentTextView = layout->contentTextView;
    translateAttribution = layout->translateAttribution;
    stackView = layout->stackView;
    contentTextView->setSelectable(false);
    contentTextView->setEditable(false);
    translateAttribution->setImage(ui::ImageView::named(QStringLiteral("onDeviceAttribution")));
    translateAttribution->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    connect(editButton, &QPushButton::clicked, this, &TextOptionsViewController::editTapped);
    connect(copyButton, &QPushButton::clicked, this, &TextOptionsViewController::copyTapped);
    connect(shareButton, &QPushButton::clicked, this, &TextOptionsViewController::shareTapped);
    // Frames as the layout places them at its design size, as the inset rule reads them.
    view->layout()->activate();
    setView(view);
}

void TextOptionsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    addSaveButton();
    setTitle(QStringLiteral("Text Options"));
    contentTextView->setText(text);
    originalText = text;
    contentTextView->setText(droppingLastCharacter(contentTextView->text()));
    QMargins inset = contentTextView->textContainerInset();
    inset.setBottom(contentTextView->geometry().y() - stackView->geometry().y());
    contentTextView->setTextContainerInset(inset);
    if (ui::NavigationController *navigation = navigationController()) {
        QPalette palette = navigation->view()->palette();
        palette.setColor(QPalette::Window, view()->palette().color(QPalette::Window));
        navigation->view()->setPalette(palette);
        navigation->view()->setAutoFillBackground(true);
    }
    translateAttribution->setHidden(true);
}

void TextOptionsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void TextOptionsViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    countRelevantAction(*services.relevantActionRun, Preferences::standard(), QStringLiteral("RELEVANT_ACTION_COUNT_VAR3"));
}

void TextOptionsViewController::editTapped() {
    connect(contentTextView, &ui::TextView::didChange, this, &TextOptionsViewController::textViewDidChange,
            Qt::UniqueConnection);
    contentTextView->setSelectable(true);
    contentTextView->setEditable(true);
    contentTextView->becomeFirstResponder();
    UsageEvents::send(QStringLiteral("edited_text"));
}

void TextOptionsViewController::textViewDidChange() {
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
    sheet->openURL = services.openURL;
    if (services.idiom() == ui::Device::Idiom::Pad) {
        const QRect bounds = view()->rect();
        sheet->popoverPresentationController().sourceRect = QRect(bounds.width() / 2, bounds.height() / 2, 0, 0);
    }
    present(std::move(sheet), true);
    UsageEvents::send(QStringLiteral("shared_text"));
}

void TextOptionsViewController::addSaveButton() {
    setRightBarButtonItem(ui::BarButtonItem{QStringLiteral("Save"), [this] { saveTapped(); }});
}

void TextOptionsViewController::saveTapped() {
    UsageEvents::send(QStringLiteral("saved_persisted_scan"));
    contentTextView->resignFirstResponder();
    if (persistedScan) {
        updateSavedScan();
        return;
    }
    auto alert = std::make_unique<ui::AlertController>(QStringLiteral("Save"),
                                                       QStringLiteral("Give a title to your scan"));
    alert->addTextField([](QLineEdit &field) { field.setPlaceholderText(QStringLiteral("Title")); },
                        ui::AlertController::Autocapitalization::Words);
    // The alert lives until its handler has run.
    ui::AlertController *shown = alert.get();
    QPointer<TextOptionsViewController> self(this);
    alert->addAction({QStringLiteral("Save"), ui::AlertController::ActionStyle::Default, [self, shown] {
                          if (!self)
                              return;
                          const QLineEdit *field = shown->textFields().value(0);
                          self->saveNewScan(field ? std::optional(field->text()) : std::nullopt);
                      }});
    alert->addAction({QStringLiteral("Cancel"), ui::AlertController::ActionStyle::Cancel, {}});
    present(std::move(alert), true);
}

void TextOptionsViewController::saveNewScan(const std::optional<QString> &title) {
    const PersistedScan scan{title.value_or(QStringLiteral("New Scan")), contentTextView->text() + QLatin1Char('\n'),
                             Date::now()};
    Persistence persistence;
    QList<PersistedScan> scans = persistence.scans();
    scans.prepend(scan);
    persistence.setScans(scans);
    persistedScan = scan;
    showSaveSuccess();
    WidgetPersistence::shared().saveScans(scans);
}

void TextOptionsViewController::updateSavedScan() {
    Persistence persistence;
    QList<PersistedScan> scans = persistence.scans();
    const Date replaced = persistedScan->date;
    scans.removeIf([&](const PersistedScan &scan) { return scan.date == replaced; });
    const PersistedScan version{persistedScan->title, contentTextView->text() + QLatin1Char('\n'), Date::now()};
    scans.prepend(version);
    persistence.setScans(scans);
    persistedScan = version;
    WidgetPersistence::shared().saveScans(scans);
    showSaveSuccess();
}

void TextOptionsViewController::showSaveSuccess() {
    auto alert =
        std::make_unique<ui::AlertController>(QStringLiteral("Success"), QStringLiteral("Scan saved successfuly"));
    alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, {}});
    present(std::move(alert), true);
}
