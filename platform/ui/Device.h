#pragma once

#include <optional>

namespace ui {

// The kind of device the app runs on, which some layouts follow. A desktop counts as a phone
// unless LUMQUIST_IDIOM=pad says otherwise; tests set it directly.
class Device {
public:
    enum class Idiom { Phone, Pad };

    static Idiom idiom();
    // Overrides the environment; none goes back to it.
    static void setIdiom(std::optional<Idiom> idiom);
};

} // namespace ui
