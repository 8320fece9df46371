#pragma once

#include "Date.h"

// One moment of the widget's timeline: when it becomes current, and whether the layouts draw
// their margin background. The scans themselves are read when the view is built.
struct SimpleEntry {
    Date date;
    bool showMargins = true;

    friend bool operator==(const SimpleEntry &, const SimpleEntry &) = default;
};
