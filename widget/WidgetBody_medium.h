#pragma once

#include "PersistedScan.h"
#include "View.h"

#include <QColor>
#include <QList>

#include <vector>

// The medium and large widgets: "Saved Scans" over one linked row per scan, on the margin
// background.
struct WidgetBody_medium {
    QList<PersistedScan> persistedScans;
    bool showMargins = true;
    QList<QColor> gradientColors;

    WidgetBody_medium(QList<PersistedScan> persistedScans, bool showMargins);

    widgetkit::View body() const;

    // A row opening the scan's deep link, and the divider under it.
    static std::vector<widgetkit::View> scanRowLink(const PersistedScan &scan);
    // The two colours of the margin gradient, top-leading first.
    static QList<QColor> defaultGradientColors();
};
