/*
 * Builds one row from a 24 by 24 icon and the title in a 14-point font, side by side.
 */
#include "PersistedScanView.h"

using namespace widgetkit;

View PersistedScanView::body() const {
    const View icon = Image(QStringLiteral("file"), true).frame(Frame{24, 24, Alignment::center()});
    const View title =
        Text(persistedScan.title).font(Font::system(14, Font::Weight::regular)).lineLimit(std::nullopt);
    // A minimum width of 0 with infinite ideal and maximum widths lets the row fill the width it
    // is offered and still shrink; the height stays fixed at 24.
    return HStack({icon, title}, VerticalAlignment::center)
        .frame(FlexibleFrame{.minWidth = 0,
                             .idealWidth = infinity,
                             .maxWidth = infinity,
                             .minHeight = 24,
                             .idealHeight = 24,
                             .maxHeight = 24,
                             .alignment = Alignment::leading()})
        .padding();
}
