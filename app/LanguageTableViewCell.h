#pragma once

#include "ui/TableViewCell.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace Ui {
class LanguageTableViewCell;
}

// A row of the language picker: the language's name. The picker fills it.
class LanguageTableViewCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit LanguageTableViewCell(QWidget *parent = nullptr);
    ~LanguageTableViewCell() override;

    QPointer<QLabel> languageLabel;

private:
    std::unique_ptr<Ui::LanguageTableViewCell> layout;
};
