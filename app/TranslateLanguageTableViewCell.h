#pragma once

#include "TranslateLanguage.h"
#include "ui/TableViewCell.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace Ui {
class TranslateLanguageTableViewCell;
}

// A row of the downloaded-models list: the language's name.
class TranslateLanguageTableViewCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit TranslateLanguageTableViewCell(QWidget *parent = nullptr);
    ~TranslateLanguageTableViewCell() override;

    QPointer<QLabel> languageLabel;

    // The language's name from the language table, or its bare code when the table lacks it.
    void configure(const TranslateLanguage &language);

private:
    std::unique_ptr<Ui::TranslateLanguageTableViewCell> layout;
};
