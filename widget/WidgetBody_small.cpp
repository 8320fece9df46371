/*
 * Draws the small widget's content centred over the margin background, using the default gradient
 * unless gradientColors is changed.
 */
#include "WidgetBody_small.h"

#include "applyContainerBackground.h"
#include "marginBackground.h"

using namespace widgetkit;

View WidgetBody_small::body() const {
    const View icon = Image(QStringLiteral("file"), true).frame(Frame{70, 70, Alignment::leading()});
    // The title is held to one line and stretched across the width, so it centres under the
    // 70-point icon.
    const View title = Text(persistedScan.title)
                           .font(Font::system(15, Font::Weight::medium))
                           .lineLimit(1)
                           .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::center()});
    const View content = VStack({icon, title}, HorizontalAlignment::center).padding(EdgeInsets{0, 8, 0, 8});
    return applyContainerBackground(
        ZStack({VStack({content}, HorizontalAlignment::center)}, Alignment::center()),
        ZStack({marginBackground(showMargins, gradientColors)}, Alignment::center()));
}
