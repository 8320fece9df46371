/*
 * Picks the layout for one entry by its family, and falls back to an empty-state view when no
 * scans are loaded.
 */
#include "LumquistWidgetEntryView.h"

#include "DeepLink.h"
#include "WidgetBody_medium.h"
#include "WidgetBody_small.h"
#include "applyContainerBackground.h"

using namespace widgetkit;

View LumquistWidgetEntryView::body() const {
    // This is checked before the switch, so every layout below has at least one scan; front() in
    // the small case relies on it.
    if (persistedScans.isEmpty())
        return noScansView();
    switch (family) {
    case WidgetFamily::systemSmall: {
        const PersistedScan &newest = persistedScans.front();
        const View view = WidgetBody_small{newest, entry.showMargins}.body();
        const QUrl url = DeepLink::url(newest.date);
        // The whole small view opens the scan. When the deep link for the scan's date is not
        // valid, the view is returned without a link.
        return url.isValid() ? view.widgetURL(url) : view;
    }
    case WidgetFamily::systemMedium:
        // first(n) needs n to be no larger than the size, hence the min. With 2 scans both cases
        // show 2 rows; with 10 scans this case shows 3 and the large case shows 8.
        return WidgetBody_medium(persistedScans.first(std::min<qsizetype>(persistedScans.size(), 3)),
                                 entry.showMargins)
            .body();
    case WidgetFamily::systemLarge:
        return WidgetBody_medium(persistedScans.first(std::min<qsizetype>(persistedScans.size(), 8)),
                                 entry.showMargins)
            .body();
    }
    // Reached only for a family value outside the three cases.
    return noScansView();
}

View LumquistWidgetEntryView::noScansView() const {
    const View column = VStack({Text(LocalizedStringKey(QStringLiteral("No Scans")))
                                    .font(Font::system(20, Font::Weight::heavy))
                                    .foregroundColor(SystemColor::gray()),
                                Text(LocalizedStringKey(QStringLiteral("Open the app")))
                                    .font(Font::system(15, Font::Weight::medium))
                                    .foregroundColor(SystemColor::gray())},
                               HorizontalAlignment::center);
    return applyContainerBackground(column, ColorView(SystemColor::clear()));
}
