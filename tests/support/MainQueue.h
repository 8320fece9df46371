#pragma once

#include <chrono>
#include <functional>

// Runs the main queue (the Qt event loop) from a test.
class MainQueue {
public:
    // Until no posted work is left, or the deadline. Answers whether it became idle.
    static bool runUntilIdle(std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Until the condition holds, or the deadline. Answers the condition.
    static bool runUntil(const std::function<bool()> &condition,
                         std::chrono::milliseconds deadline = std::chrono::seconds(5));
};
