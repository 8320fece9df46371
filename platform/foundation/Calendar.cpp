/*
 * Adds whole hours as exact seconds to a date's interval since the reference date.
 */
#include "Calendar.h"

Calendar Calendar::current() {
    return {};
}

Date Calendar::dateByAdding(Component component, int value, const Date &date) const {
    switch (component) {
    case Component::hour:
        return Date(date.timeIntervalSinceReferenceDate + 3600.0 * value);
    }
    return date;
}
