#include "PersistedScansItemDelegate.h"

#include "PersistedScansListModel.h"
#include "PersistedScansTableViewCell.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

PersistedScansItemDelegate::PersistedScansItemDelegate(int rowHeight, QObject *parent)
    : QStyledItemDelegate(parent), rowHeight(rowHeight),
      cell(std::make_unique<PersistedScansTableViewCell>()) {
    cell->setAttribute(Qt::WA_DontShowOnScreen);
}

PersistedScansItemDelegate::~PersistedScansItemDelegate() = default;

void PersistedScansItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const {
    // The row's background, selected or not, as the style draws it; then the cell over it.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget *view = option.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, view);

    const auto *model = qobject_cast<const PersistedScansListModel *>(index.model());
    if (!model)
        return;
    cell->configure(model->scanAt(index.row()));
    if (cell->size() != option.rect.size())
        cell->resize(option.rect.size());
    // Through a picture: rendering straight into the view's painter would miss the viewport's
    // place in the window.
    // Only the cell's own drawing, over the row's background.
    const qreal ratio = painter->device()->devicePixelRatioF();
    QPixmap picture(option.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    cell->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(option.rect.topLeft(), picture);
}

QSize PersistedScansItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return {option.rect.width(), rowHeight};
}
