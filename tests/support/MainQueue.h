#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>

// Runs the main queue (the Qt event loop) from a test.
class MainQueue {
public:
    // Until no posted work is left, or the deadline. Answers whether it became idle.
    static bool runUntilIdle(std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Until the condition holds, or the deadline. Answers the condition.
    static bool runUntil(const std::function<bool()> &condition,
                         std::chrono::milliseconds deadline = std::chrono::seconds(5));

    // Until the future is ready, and answers its value; throws (failing the test) when the
    // deadline passes first.
    template <typename T>
    static T await(std::future<T> future, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        if (!runUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                      deadline))
            throw std::runtime_error("no answer before the deadline");
        return future.get();
    }
};
