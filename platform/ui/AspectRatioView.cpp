/*
 * Places every widget child on the centred rectangle of the chosen ratio, and does so again
 * whenever the ratio, the size or the set of children changes. Each child's outset is a dynamic
 * property read back at every layout.
 */
#include "AspectRatioView.h"

#include <QChildEvent>
#include <QVariant>

namespace ui {

AspectRatioView::AspectRatioView(QWidget *parent) : QWidget(parent) {}

void AspectRatioView::setAspectRatio(QSize aspectRatio) {
    // An empty size, one with a zero or negative side, is ignored and the old ratio kept.
    if (aspectRatio.isEmpty())
        return;
    ratio = aspectRatio;
    layoutChildren();
}

QRect AspectRatioView::contentRect() const {
    const QRect available = contentsRect();
    // With 4:3 in 800×400, the content is 533×400, leaving about 133 pixels free on either side.
    QRect content(QPoint(), ratio.scaled(available.size(), Qt::KeepAspectRatio));
    content.moveCenter(available.center());
    return content;
}

namespace {
// Kept on the child itself, so it goes with it.
constexpr char outsetProperty[] = "lumquistAspectRatioOutset";
} // namespace

void AspectRatioView::setOutset(QWidget *child, int outset) {
    child->setProperty(outsetProperty, outset);
    child->setGeometry(childRect(child, contentRect()));
}

QRect AspectRatioView::childRect(const QObject *child, const QRect &content) {
    // A child never given an outset reads 0 and fills the content exactly.
    const int outset = child->property(outsetProperty).toInt();
    return content.adjusted(-outset, -outset, outset, outset);
}

void AspectRatioView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void AspectRatioView::childEvent(QChildEvent *event) {
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setGeometry(childRect(event->child(), contentRect()));
}

void AspectRatioView::layoutChildren() {
    const QRect content = contentRect();
    for (QObject *child : children())
        if (child->isWidgetType())
            static_cast<QWidget *>(child)->setGeometry(childRect(child, content));
}

} // namespace ui
