#pragma once

#include "View.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace widgetkit {

// Where a view is laid out: the widget's container, its size and corners in points, the margins
// kept free around the content, and where image assets are found (a resource or folder prefix:
// the asset "file" under ":/widget/" is ":/widget/file.png" or ":/widget/file").
struct WidgetContainer {
    QSizeF size = {};
    double cornerRadius = 0;
    EdgeInsets contentMargins = {};
    QString assetPrefix = QStringLiteral(":/");
};

// What a placed view is, as listed by ViewLayout::placements.
enum class ViewKind {
    empty,
    text,
    image,
    divider,
    spacer,
    color,
    shape,
    zstack,
    vstack,
    hstack,
    link,
    frame,
    padding,
    background,
    shadow,
    containerBackground,
    widgetURL,
    environment
};

// One view as laid out: its kind and frame in the container's points; for a text, the lines it
// shows (the last one cut short with an ellipsis where the text did not fit); for a link, its URL.
struct Placement {
    ViewKind kind = ViewKind::empty;
    QRectF frame;
    QStringList lines;
    QUrl url;
};

// A view laid out in a container: every view's frame worked out once, in two passes (each parent
// offers its children a size, they answer what they take, the parent then places them). The
// layout is then drawn, hit-tested and inspected without being worked out again.
class ViewLayout {
public:
    ViewLayout(const View &view, const WidgetContainer &container);
    ~ViewLayout();
    ViewLayout(ViewLayout &&) noexcept;
    ViewLayout &operator=(ViewLayout &&) noexcept;

    const WidgetContainer &container() const;

    // Every placed view, parents before their children, in drawing order (the container
    // background first, when there is one).
    std::vector<Placement> placements() const;

    // The URL of the topmost link under a point of the container, if any.
    std::optional<QUrl> linkAt(QPointF point) const;

    // The widget's own URL (set with View::widgetURL), if any.
    std::optional<QUrl> widgetURL() const;

    // Draws the layout with the painter's origin at the container's top-leading corner, in points.
    void draw(QPainter &painter) const;

    // The container drawn into a transparent image of its size times the device pixel ratio,
    // clipped to its rounded corners.
    QImage render(qreal devicePixelRatio = 1) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace widgetkit
