#pragma once

#include "PersistedScan.h"
#include "View.h"
#include "WidgetBody_medium.h"

#include <QColor>
#include <QList>

// The small widget: the newest scan as the file icon with its title beneath, on the margin
// background. The whole widget's link is set by whoever shows it.
struct WidgetBody_small {
    PersistedScan persistedScan;
    bool showMargins = true;
    QList<QColor> gradientColors = WidgetBody_medium::defaultGradientColors();

    widgetkit::View body() const;
};
