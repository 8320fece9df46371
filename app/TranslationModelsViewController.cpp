/*
 * Lists the downloaded translation models by language and lets the user delete them. viewDidLoad
 * reads the downloaded models once, reduces them to distinct languages, and wires the table to
 * this object as its data source and delegate. A delete goes through a TranslationManager built
 * over the screen's kit. Its completion, whatever the result, removes the row while the screen
 * still exists, then reloads the table and switches the empty state.
 */
#include "TranslationModelsViewController.h"

#include "TranslateLanguageTableViewCell.h"
#include "TranslationManager.h"
#include "ui_TranslationModelsViewController.h"

namespace {
// Registration and dequeue must use the same identifier, or cellForRow gets a cell of another kind
// and falls back to a blank one.
const QString cellIdentifier = QStringLiteral("TranslateLanguageTableViewCell");
constexpr int rowHeight = 44;
} // namespace

TranslationModelsViewController::TranslationModelsViewController(Services services, QObject *parent)
    : ui::ViewController(parent), services(std::move(services)) {}

TranslationModelsViewController::~TranslationModelsViewController() {
    // The view, and the table in it, may outlive this part of the screen: no call may reach it now.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void TranslationModelsViewController::loadView() {
    loadLayout(layout);
    tableView = layout->tableView;
    emptystateView = layout->emptystateView;
}

void TranslationModelsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(QStringLiteral("Downloaded Translators"));
    // Needs the tableView and emptystateView set in loadView, which showListOrEmptyState toggles;
    // the list is filled before the table gets its data source.
    loadLanguages();
    setUpModelTable();
}

void TranslationModelsViewController::loadLanguages() {
    // Collected into a set first, so each language appears once even when several models report
    // it.
    QSet<TranslateLanguage> unique;
    for (const TranslateRemoteModel &model :
         services.translationKit()->modelManager()->downloadedTranslateModels())
        unique.insert(model.language);
    // Cleared so that a repeated call replaces the list instead of appending to it.
    languages.clear();
    const TranslateLanguage english(QStringLiteral("en"));
    for (const TranslateLanguage &language : unique) {
        if (language != english)
            languages.append(language);
    }
    showListOrEmptyState();
}

void TranslationModelsViewController::setUpModelTable() {
    tableView->registerCell<TranslateLanguageTableViewCell>(cellIdentifier);
    tableView->setRowHeight(rowHeight);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
}

// Exactly one of the two is visible: the empty state when there are no languages, the table
// otherwise.
void TranslationModelsViewController::showListOrEmptyState() {
    emptystateView->setHidden(!languages.isEmpty());
    tableView->setHidden(languages.isEmpty());
}

int TranslationModelsViewController::numberOfSections(ui::TableView &) {
    return 1;
}

// A single section holds every language, so the section index is ignored.
int TranslationModelsViewController::numberOfRows(ui::TableView &, int) {
    return int(languages.size());
}

std::unique_ptr<ui::TableViewCell>
TranslationModelsViewController::cellForRow(ui::TableView &table, const ui::IndexPath &indexPath) {
    std::unique_ptr<ui::TableViewCell> cell = table.dequeueReusableCell(cellIdentifier);
    auto *languageCell = qobject_cast<TranslateLanguageTableViewCell *>(cell.get());
    // A cell of the wrong type, or a row outside the list, yields a plain empty cell instead of an
    // out-of-range lookup.
    if (!languageCell || indexPath.row < 0 || indexPath.row >= languages.size())
        return std::make_unique<ui::TableViewCell>();
    languageCell->configure(languages.at(indexPath.row));
    return cell;
}

// Every row offers editing; commitEditing filters by style.
bool TranslationModelsViewController::canEditRow(ui::TableView &, const ui::IndexPath &) {
    return true;
}

void TranslationModelsViewController::commitEditing(ui::TableView &, ui::EditingStyle style,
                                                    const ui::IndexPath &indexPath) {
    // Only a delete of a row still inside the list goes ahead; other editing styles are ignored.
    if (style != ui::EditingStyle::Delete || indexPath.row < 0 || indexPath.row >= languages.size())
        return;
    const int row = indexPath.row;
    const TranslateLanguage language = languages.at(row);
    // A temporary manager over this screen's kit; deleteModel's callback does not capture it, so
    // it may go at the end of this statement.
    TranslationManager(services.translationKit)
        .deleteModel(language.rawValue(),
                     [screen = QPointer(this), row, language](TranslationManager::DeletionResult) {
                         if (screen)
                             screen->removeLanguageRow(row, language);
                     });
}

void TranslationModelsViewController::didSelectRow(ui::TableView &table, const ui::IndexPath &indexPath) {
    // A tap only flashes the selection; it has no other effect.
    table.deselectRow(indexPath, true);
}

void TranslationModelsViewController::removeLanguageRow(int row, const TranslateLanguage &language) {
    // Example: with rows [fr, de, es], row 2 (es) is deleted after row 0 has gone, leaving [de,
    // es]; index 2 is now out of range, so es is removed by value.
    if (row >= 0 && row < languages.size() && languages.at(row) == language)
        languages.removeAt(row);
    else
        languages.removeOne(language);
    // A full reload, since the removed entry may not sit at the captured index.
    tableView->reloadData();
    showListOrEmptyState();
}
