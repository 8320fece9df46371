#pragma once

#include "PersistedScan.h"
#include "View.h"

// One row of the medium and large widgets: the file icon and the scan's title, 24 points high.
struct PersistedScanView {
    PersistedScan persistedScan;

    widgetkit::View body() const;
};
