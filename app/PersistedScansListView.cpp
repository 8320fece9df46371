/*
 * Paints the list's rows, then fills the space below the last row down to the repainted area's
 * bottom with separators, one filler height apart.
 */
#include "PersistedScansListView.h"

#include "ui/TableViewCell.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

PersistedScansListView::PersistedScansListView(QWidget *parent) : QListView(parent) {}

void PersistedScansListView::setFillerRowHeight(int height) {
    // At least 1, so that the painting loop always advances.
    fillerHeight = std::max(1, height);
    viewport()->update();
}

void PersistedScansListView::paintEvent(QPaintEvent *event) {
    QListView::paintEvent(event);
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    // visualRect follows scrolling; with three 70-high rows at the top, filling starts at 210.
    int top = rows > 0 ? visualRect(model()->index(rows - 1, 0, rootIndex())).bottom() + 1 : 0;
    QPainter painter(viewport());
    const int bottom = event->rect().bottom();
    for (; top <= bottom; top += fillerHeight) {
        const QRect row(0, top, viewport()->width(), fillerHeight);
        if (row.intersects(event->rect()))
            ui::TableViewCell::paintSeparator(painter, row);
    }
}
