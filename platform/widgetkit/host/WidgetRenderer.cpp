/*
 * Produces what the command line prints: a widget's view drawn into an image through the same
 * layoutFor and paint that a desktop window uses, and the widget's declaration as text.
 */
#include "WidgetRenderer.h"

#include "WidgetWindow.h"

#include <QPainter>
#include <QStringList>

#include <optional>

namespace widgetkit {

QImage WidgetRenderer::render(const WidgetConfiguration &widget, WidgetFamily family,
                              const QVariantHash &configuration) {
    std::optional<AnyTimelineEntry> snapshot;
    // The snapshot is kept only if the callback runs before snapshot() returns.
    widget.snapshot(configuration, {family, widgetFamily::displaySize(family), true},
                    [&snapshot](AnyTimelineEntry entry) { snapshot = std::move(entry); });
    // A provider that answers later is not waited for: the placeholder stands in.
    const AnyTimelineEntry entry =
        snapshot ? *snapshot : widget.placeholder({family, widgetFamily::displaySize(family), true});
    const ViewLayout layout = WidgetWindow::layoutFor(widget, entry, family);
    constexpr qreal scale = 2;
    // A container of 170 by 170 points becomes a 340 by 340 pixel image, with the painter scaled
    // to match.
    QImage image((layout.container().size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Nothing is drawn outside the rounded clip that paint sets, so the corners stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    WidgetWindow::paint(painter, layout);
    return image;
}

QString WidgetRenderer::declaration(const WidgetConfiguration &widget) {
    QStringList families;
    for (const WidgetFamily family : widget.families)
        families.append(widgetFamily::name(family));
    return QStringLiteral("kind: %1\ndisplay name: %2\ndescription: %3\nfamilies: %4")
        .arg(widget.kind, widget.displayName.key, widget.descriptionText.key,
             families.join(QStringLiteral(", ")));
}

} // namespace widgetkit
