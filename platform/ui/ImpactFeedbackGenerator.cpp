/*
 * One atomic counter, shared by every generator, counts impacts from any thread.
 */
#include "ImpactFeedbackGenerator.h"

#include <atomic>

namespace ui {

namespace {
std::atomic<int> impacts{0};
}

void ImpactFeedbackGenerator::impactOccurred() {
    ++impacts;
}

int ImpactFeedbackGenerator::impactCount() {
    return impacts.load();
}

} // namespace ui
