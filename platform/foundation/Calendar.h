#pragma once

#include "Date.h"

// Date arithmetic in the user's calendar.
class Calendar {
public:
    enum class Component { hour };

    static Calendar current();

    // The date `value` units of `component` after `date` (before it for a negative value). Hours
    // are exact lengths of time, whatever the clocks of the time zone do meanwhile.
    Date dateByAdding(Component component, int value, const Date &date) const;
};
