/*
 * Layers a shadowed card, inset 6 points, over a gradient that fills the container shape, so the
 * gradient shows only as the frame.
 */
#include "marginBackground.h"

using namespace widgetkit;

View marginBackground(bool showMargins, const QList<QColor> &gradientColors) {
    // An empty view lets callers place the result in a ZStack unchanged when margins are off.
    if (!showMargins)
        return EmptyView();
    const FillStyle plain{.eoFill = false, .antialiased = true};
    const View frame = ContainerRelativeShape().inset(0).fill(
        LinearGradient{gradientColors, UnitPoint::topLeading(), UnitPoint::bottomTrailing()}, plain);
    // Black at white level 0: the same in every colour space.
    const View card = ContainerRelativeShape()
                          .inset(6)
                          .fill(SystemColor::background(), plain)
                          .shadow(QColor::fromRgbF(0, 0, 0, 0.33f), 2, 0, 0);
    return ZStack({frame, card});
}
