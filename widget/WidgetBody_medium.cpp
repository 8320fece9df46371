/*
 * Builds the list layout used by both the medium and the large families. A header sits over a
 * column of scan rows, each a deep link followed by a divider, layered over the margin background
 * that showMargins selects.
 */
#include "WidgetBody_medium.h"

#include "DeepLink.h"
#include "PersistedScanView.h"
#include "applyContainerBackground.h"
#include "marginBackground.h"

using namespace widgetkit;

// The gradient always starts as the default pair, because the constructor takes no colours.
WidgetBody_medium::WidgetBody_medium(QList<PersistedScan> persistedScans, bool showMargins)
    : persistedScans(std::move(persistedScans)), showMargins(showMargins),
      gradientColors(defaultGradientColors()) {}

QList<QColor> WidgetBody_medium::defaultGradientColors() {
    // Components are written on a 0 to 255 scale and divided by 255 for fromRgbF; both colours are
    // fully opaque.
    return {QColor::fromRgbF(107 / 255.f, 162 / 255.f, 249 / 255.f, 1),
            QColor::fromRgbF(128 / 255.f, 145 / 255.f, 255 / 255.f, 1)};
}

std::vector<View> WidgetBody_medium::scanRowLink(const PersistedScan &scan) {
    // The label is framed again at 24 points high, this time centred, on top of the frame the row
    // view sets on itself.
    const View label = PersistedScanView{scan}.body().frame(FlexibleFrame{.minWidth = 0,
                                                                          .idealWidth = infinity,
                                                                          .maxWidth = infinity,
                                                                          .minHeight = 24,
                                                                          .idealHeight = 24,
                                                                          .maxHeight = 24,
                                                                          .alignment = Alignment::center()});
    return {Link(DeepLink::url(scan.date), label), Divider().padding(EdgeInsets{0, 16, 0, 16})};
}

View WidgetBody_medium::body() const {
    std::vector<View> rows;
    // Flattens the pairs from each scan into one list, so 3 scans give 6 views and the last of
    // them is a divider.
    for (const PersistedScan &scan : persistedScans)
        for (View &view : scanRowLink(scan))
            rows.push_back(std::move(view));
    const View header =
        Text(LocalizedStringKey(QStringLiteral("Saved Scans"))).font(Font::system(17, Font::Weight::medium));
    // Spacing is 10 between the header and the list and 6 between row views. The outer frame fills
    // the space offered and pins the content to the top leading corner.
    const View column = VStack({header, VStack(std::move(rows), HorizontalAlignment::center, 6)},
                               HorizontalAlignment::center, 10)
                            .frame(FlexibleFrame{.minWidth = 0,
                                                 .maxWidth = infinity,
                                                 .minHeight = 0,
                                                 .maxHeight = infinity,
                                                 .alignment = Alignment::topLeading()});
    return applyContainerBackground(
        ZStack({column}, Alignment::center()),
        ZStack({marginBackground(showMargins, gradientColors)}, Alignment::center()));
}
