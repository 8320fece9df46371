/*
 * Builds the row from its generated layout inside the cell's content view, then fills its one
 * label with a language name.
 */
#include "TranslateLanguageTableViewCell.h"

#include "SpeakLanguages.h"
#include "ui_TranslateLanguageTableViewCell.h"

TranslateLanguageTableViewCell::TranslateLanguageTableViewCell(QWidget *parent)
    : ui::TableViewCell(parent), layout(std::make_unique<Ui::TranslateLanguageTableViewCell>()) {
    layout->setupUi(contentView());
    languageLabel = layout->languageLabel;
}

TranslateLanguageTableViewCell::~TranslateLanguageTableViewCell() = default;

void TranslateLanguageTableViewCell::configure(const TranslateLanguage &language) {
    const QString &code = language.rawValue();
    // A code missing from the language table shows as the code itself rather than as an empty
    // label.
    languageLabel->setText(SpeakLanguages::languagesByCode().value(code, code));
}
