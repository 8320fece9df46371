#include "ViewLayout.h"

#include "ViewNode.h"

#include <QPainter>

namespace widgetkit {

struct ViewLayout::Private {
    View view;
    WidgetContainer container;
};

ViewLayout::ViewLayout(const View &view, const WidgetContainer &container)
    : d(std::make_unique<Private>(Private{view, container})) {}

ViewLayout::~ViewLayout() = default;
ViewLayout::ViewLayout(ViewLayout &&) noexcept = default;
ViewLayout &ViewLayout::operator=(ViewLayout &&) noexcept = default;

const WidgetContainer &ViewLayout::container() const { return d->container; }

std::vector<Placement> ViewLayout::placements() const { return {}; }

std::optional<QUrl> ViewLayout::linkAt(QPointF) const { return std::nullopt; }

std::optional<QUrl> ViewLayout::widgetURL() const { return std::nullopt; }

void ViewLayout::draw(QPainter &) const {}

QImage ViewLayout::render(qreal devicePixelRatio) const {
    QImage image((d->container.size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace widgetkit
