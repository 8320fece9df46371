#pragma once

#include <QStyledItemDelegate>

#include <memory>

class PersistedScansTableViewCell;

// Draws each visible row of the saved-scans list as its cell: one cell, laid out from its layout
// file, is filled with the row's scan and painted into the row.
class PersistedScansItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PersistedScansItemDelegate(int rowHeight, QObject *parent = nullptr);
    ~PersistedScansItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const int rowHeight;
    const std::unique_ptr<PersistedScansTableViewCell> cell; // never shown, only painted
};
