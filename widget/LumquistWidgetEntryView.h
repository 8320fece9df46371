#pragma once

#include "PersistedScan.h"
#include "SimpleEntry.h"
#include "View.h"
#include "WidgetFamily.h"

#include <QList>

// What the widget shows for one entry: an empty state without scans; otherwise the newest scan in
// the small family (the whole widget opening it), or the newest 3 (medium) or 8 (large) as rows.
struct LumquistWidgetEntryView {
    widgetkit::WidgetFamily family = widgetkit::WidgetFamily::systemSmall;
    SimpleEntry entry;
    QList<PersistedScan> persistedScans;

    widgetkit::View body() const;
    widgetkit::View noScansView() const;
};
