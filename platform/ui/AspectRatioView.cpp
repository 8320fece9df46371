#include "AspectRatioView.h"

#include <QChildEvent>

namespace ui {

AspectRatioView::AspectRatioView(QWidget *parent) : QWidget(parent) {}

void AspectRatioView::setAspectRatio(QSize aspectRatio) {
    if (aspectRatio.isEmpty())
        return;
    ratio = aspectRatio;
    layoutChildren();
}

QRect AspectRatioView::contentRect() const {
    QRect content(QPoint(), ratio.scaled(size(), Qt::KeepAspectRatio));
    content.moveCenter(rect().center());
    return content;
}

void AspectRatioView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void AspectRatioView::childEvent(QChildEvent *event) {
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setGeometry(contentRect());
}

void AspectRatioView::layoutChildren() {
    const QRect content = contentRect();
    for (QObject *child : children())
        if (child->isWidgetType())
            static_cast<QWidget *>(child)->setGeometry(content);
}

} // namespace ui
