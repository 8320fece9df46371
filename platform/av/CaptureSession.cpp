/*
 * Holds the session's input, outputs and weak previews behind one mutex and captures on a jthread
 * that startRunning creates. The capture loop reads a frame, crops it to the device's current
 * zoom, snapshots the outputs and live previews under the mutex, then delivers without the lock;
 * sources paced by their consumer make the loop wait until every output is idle. A failed read
 * ends the loop, clears the running flag and goes to the error handler; stopRunning requests a
 * stop and joins. A second mutex serializes start and stop apart from configuration.
 */
#include "CaptureSession.h"

#include "AvLogging.h"
#include "CameraDevice.h"
#include "CaptureDeviceInput.h"
#include "Console.h"
#include "FrameSource.h"
#include "LatestFrame.h"
#include "VideoDataOutput.h"

#include <QPainter>

#include <algorithm>

namespace {
// The centre 1/factor of the picture, scaled back to the whole frame.
PixelBuffer zoomed(const PixelBuffer &frame, double factor) {
    // A factor of 1 or less returns the frame as it is.
    if (factor <= 1.0)
        return frame;
    const QImage source = frame.toImage();
    // For a 640 x 480 frame at factor 2, the crop is 320 x 240 starting at (160, 120).
    const QSizeF crop(source.width() / factor, source.height() / factor);
    const QRectF from(QPointF((source.width() - crop.width()) / 2, (source.height() - crop.height()) / 2),
                      crop);
    QImage target(source.size(), QImage::Format_RGB32);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The cropped rectangle is drawn stretched over the whole target, so the output keeps the
    // source's size.
    painter.drawImage(QRectF(target.rect()), source, from);
    painter.end();
    return PixelBuffer(target);
}
} // namespace

CaptureSession::CaptureSession() = default;

CaptureSession::~CaptureSession() {
    stopRunning();
}

void CaptureSession::beginConfiguration() {
    std::lock_guard lock(m_mutex);
    // Begins nest as a count; each commit lowers it but never below zero, and startRunning refuses
    // to start while it is above zero.
    ++m_openConfigurations;
}

void CaptureSession::commitConfiguration() {
    std::lock_guard lock(m_mutex);
    if (m_openConfigurations > 0)
        --m_openConfigurations;
}

void CaptureSession::setSessionPreset(SessionPreset preset) {
    std::lock_guard lock(m_mutex);
    m_preset = preset;
}

SessionPreset CaptureSession::sessionPreset() const {
    std::lock_guard lock(m_mutex);
    return m_preset;
}

bool CaptureSession::canAddInput(const CaptureDeviceInput &) const {
    std::lock_guard lock(m_mutex);
    // Only the first input is accepted; addInput ignores any later one without telling the caller.
    return !m_input;
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
    std::lock_guard lock(m_mutex);
    if (!m_input)
        m_input = std::move(input);
}

bool CaptureSession::canAddOutput(const VideoDataOutput &output) const {
    std::lock_guard lock(m_mutex);
    // Outputs are matched by address, so one output object is added only once, as addOutput also
    // checks.
    return std::none_of(m_outputs.begin(), m_outputs.end(),
                        [&](const auto &added) { return added.get() == &output; });
}

void CaptureSession::addOutput(std::shared_ptr<VideoDataOutput> output) {
    std::lock_guard lock(m_mutex);
    if (std::none_of(m_outputs.begin(), m_outputs.end(), [&](const auto &added) { return added == output; }))
        m_outputs.push_back(std::move(output));
}

void CaptureSession::addPreview(std::weak_ptr<LatestFrame> preview) {
    std::lock_guard lock(m_mutex);
    // Held weakly, so the session never keeps a preview alive; expired entries are pruned by the
    // capture loop.
    m_previews.push_back(std::move(preview));
}

bool CaptureSession::isRunning() const {
    return m_running.load();
}

void CaptureSession::startRunning() {
    // Held for the whole start so a concurrent stop cannot run between the running check and the
    // thread's creation.
    std::lock_guard run(m_runMutex);
    if (m_running.load())
        return;
    std::shared_ptr<CaptureDeviceInput> input;
    {
        std::lock_guard lock(m_mutex);
        if (m_openConfigurations > 0) {
            qCWarning(lcAv) << "not started: the session's configuration was never committed";
            return;
        }
        input = m_input;
    }
    // A run that ended by itself (a failed camera) has left its thread to be joined.
    if (m_thread.joinable())
        m_thread.join();
    std::shared_ptr<FrameSource> source;
    if (input) {
        QString error;
        source = input->openSource(error);
        if (!source) {
            Console::print(
                QStringLiteral("Camera %1 could not start: %2").arg(input->device()->localizedName(), error));
            // Reported on the starting thread with whileRunning false; the running flag stays
            // false.
            reportRuntimeError(false, error);
            return;
        }
    }
    // Set before the thread exists, so a capture failure that stores false right away cannot be
    // overwritten by this store.
    m_running.store(true);
    // Without an input the session runs and delivers nothing.
    if (source)
        m_thread = std::jthread([this, source](std::stop_token stop) { capture(stop, source); });
}

void CaptureSession::setRuntimeErrorHandler(RuntimeErrorHandler handler) {
    std::lock_guard lock(m_mutex);
    m_runtimeErrorHandler = std::move(handler);
}

void CaptureSession::reportRuntimeError(bool whileRunning, const QString &error) {
    // The handler is copied under the lock and called without it, so it may call session methods
    // that take m_mutex.
    RuntimeErrorHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_runtimeErrorHandler;
    }
    if (handler)
        handler(whileRunning, error);
}

void CaptureSession::stopRunning() {
    std::lock_guard run(m_runMutex);
    if (m_thread.joinable()) {
        // The stop token is what read() and the pacing waits watch, so this ends a blocked read
        // before the join.
        m_thread.request_stop();
        m_thread.join();
    }
    // Cleared only after the join, so isRunning() stays true until the capture thread is gone.
    m_running.store(false);
}

void CaptureSession::capture(std::stop_token stop, std::shared_ptr<FrameSource> source) {
    std::shared_ptr<CameraDevice> device;
    {
        std::lock_guard lock(m_mutex);
        // The device is taken once per run; capture only starts when startRunning found an input.
        device = m_input->device();
    }
    while (!stop.stop_requested()) {
        QString error;
        std::optional<SampleBuffer> sample = source->read(stop, error);
        if (!sample) {
            // An empty read caused by a stop ends quietly; any other empty read is a camera
            // failure.
            if (!stop.stop_requested()) {
                Console::print(QStringLiteral("Camera %1 stopped: %2").arg(device->localizedName(), error));
                m_running.store(false);
                reportRuntimeError(true, error);
            }
            return;
        }
        if (sample->imageBuffer)
            sample->imageBuffer = zoomed(*sample->imageBuffer, device->videoZoomFactor());

        std::vector<std::shared_ptr<VideoDataOutput>> outputs;
        std::vector<std::shared_ptr<LatestFrame>> previews;
        {
            std::lock_guard lock(m_mutex);
            outputs = m_outputs;
            // Live previews are locked into strong pointers here, so none can die while a frame is
            // posted to it.
            std::erase_if(m_previews, [](const auto &preview) { return preview.expired(); });
            for (const auto &preview : m_previews)
                if (auto alive = preview.lock())
                    previews.push_back(std::move(alive));
        }
        for (const auto &output : outputs)
            output->deliver(*sample);
        // Previews only get samples that carry a picture; outputs get every sample.
        if (sample->imageBuffer)
            for (const auto &preview : previews)
                preview->post(*sample->imageBuffer);
        // Frame pacing by consumer means the next read waits here for every output, so a file is
        // read no faster than it is consumed.
        if (source->waitsForConsumer())
            for (const auto &output : outputs)
                output->waitUntilIdle(stop);
    }
}
