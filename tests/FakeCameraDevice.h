#pragma once

#include "CameraDevice.h"

#include <atomic>
#include <functional>
#include <optional>

// A camera for tests: opening or locking it can be made to fail or slow, and its frames (a solid colour,
// 1/30 s apart, as fast as they are taken) can end in a failure after a given number.
class FakeCameraDevice final : public CameraDevice {
public:
    struct Options {
        double maxZoomFactor = kDefaultMaxZoomFactor;
        std::optional<QString> openError;
        std::optional<QString> lockError;
        int framesBeforeFailure = -1; // never fails
        QString failure = QStringLiteral("device unplugged");
        // Runs first in every open, on the opening thread: a slow device.
        std::function<void()> whileOpening;
    };

    explicit FakeCameraDevice(Options options);

    std::unique_ptr<FrameSource> open(QString &error) override;
    std::optional<QString> lockForConfiguration() override;

    int lockCount() const { return m_lockCount.load(); }

private:
    const Options m_options;
    std::atomic<int> m_lockCount{0};
};
