#include "Date.h"

#include <chrono>

// System-clock seconds since 1970, shifted to the reference date.
Date Date::now() {
    using namespace std::chrono;
    const auto sinceEpoch = duration<double>(system_clock::now().time_since_epoch()).count();
    return fromTimeIntervalSince1970(sinceEpoch);
}
