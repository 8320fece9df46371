#pragma once

namespace ui {

// The kind of device the app runs on, which some layouts follow. A desktop counts as a phone
// unless LUMQUIST_IDIOM=pad says otherwise.
class Device {
public:
    enum class Idiom { Phone, Pad };

    static Idiom idiom();
};

} // namespace ui
