/*
 * Builds the picker's row from its layout inside the cell's content view and keeps a handle on the
 * label the picker fills.
 */
#include "LanguageTableViewCell.h"

#include "ui_LanguageTableViewCell.h"

LanguageTableViewCell::LanguageTableViewCell(QWidget *parent)
    : ui::TableViewCell(parent), layout(std::make_unique<Ui::LanguageTableViewCell>()) {
    layout->setupUi(contentView());
    languageLabel = layout->languageLabel;
}

LanguageTableViewCell::~LanguageTableViewCell() = default;
