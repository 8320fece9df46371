/*
 * Polls a condition between rounds of Qt event processing, each lasting at most 10 ms, until it
 * holds or the deadline passes. Idleness is itself such a condition: it drains events, then checks
 * that no work is posted to the main dispatch queue.
 */
#include "MainQueue.h"

#include "DispatchQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

bool MainQueue::runUntil(const std::function<bool()> &condition, std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (!condition()) {
        if (timer.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool MainQueue::runUntilIdle(std::chrono::milliseconds deadline) {
    return runUntil(
        [] {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return DispatchQueue::pendingOnMain() == 0;
        },
        deadline);
}
