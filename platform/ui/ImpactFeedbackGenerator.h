#pragma once

namespace ui {

// Haptic feedback. A desktop has nothing to feel: the calls are kept, and counted so that the
// behaviour stays visible.
class ImpactFeedbackGenerator {
public:
    enum class Style { Light, Medium, Heavy };

    explicit ImpactFeedbackGenerator(Style style = Style::Medium) : feedbackStyle(style) {}

    void prepare() {}
    void impactOccurred();

    Style style() const { return feedbackStyle; }
    // Impacts produced by every generator of this process.
    static int impactCount();

private:
    Style feedbackStyle;
};

} // namespace ui
