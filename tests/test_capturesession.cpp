/*
 * Tests drive a capture session, a video data output and a preview layer through a fake camera,
 * and check what reaches the console, the delegate and the screen. Helpers build a session around
 * a camera input and make frames with known time stamps. Frames go from output->deliver, or from a
 * running session, onto a DispatchQueue where the delegate is called. Tests then wait either by
 * pumping the main queue with MainQueue::runUntil or through the recorder's own waits. Tests that
 * attach a recorder detach it before the recorder goes out of scope.
 */
#include "CaptureDeviceInput.h"
#include "CaptureSession.h"
#include "DispatchQueue.h"
#include "FakeCameraDevice.h"
#include "FrameRecorder.h"
#include "MainQueue.h"
#include "VideoDataOutput.h"
#include "VideoPreviewLayer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <future>

namespace {
// Stamps the frame with MediaTime::make(tick, 30), so each tick gives a distinct time, and leaves
// the pixel buffer default-constructed.
SampleBuffer frameAt(std::int64_t tick) {
    return SampleBuffer{MediaTime::make(tick, 30), PixelBuffer()};
}

// Wraps the device in an input and adds it to a fresh session; a failed creation only marks the
// test failed with the error text and does not stop it.
std::shared_ptr<CaptureSession> sessionWith(std::shared_ptr<CameraDevice> device) {
    QString error;
    auto input = CaptureDeviceInput::create(std::move(device), error);
    EXPECT_TRUE(input) << error.toStdString();
    auto session = std::make_shared<CaptureSession>();
    session->addInput(input);
    return session;
}
} // namespace

TEST(CaptureSession, FailingCameraEndsTheRunWithAConsoleLine) {
    FakeCameraDevice::Options options;
    // The fake camera sends three frames and then fails, which should end the run without a
    // stopRunning call.
    options.framesBeforeFailure = 3;
    auto session = sessionWith(std::make_shared<FakeCameraDevice>(options));
    FrameRecorder recorder;
    DispatchQueue queue(QStringLiteral("test.camera"));
    auto output = std::make_shared<VideoDataOutput>();
    output->setSampleBufferDelegate(&recorder, &queue);
    session->addOutput(output);

    // Stdout is captured around the whole run, so the check sees exactly the one line printed when
    // the camera stops.
    testing::internal::CaptureStdout();
    session->startRunning();
    // The stop is awaited by pumping the main queue rather than read at once; the test fails if
    // runUntil gives up.
    EXPECT_TRUE(MainQueue::runUntil([&] { return !session->isRunning(); }));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Camera Fake stopped: device unplugged\n");
    // Exactly the three frames sent before the failure must have reached the recorder.
    EXPECT_EQ(recorder.waitFor(3).size(), 3u);

    // It can be started again, and fails the same way.
    testing::internal::CaptureStdout();
    session->startRunning();
    EXPECT_TRUE(MainQueue::runUntil([&] { return !session->isRunning(); }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Camera Fake stopped: device unplugged\n");
    // Detaching before the recorder and the queue are destroyed keeps the output from calling into
    // them.
    output->setSampleBufferDelegate(nullptr, nullptr);
}

// startRunning inside an open configuration leaves the session stopped; once the configuration is
// committed, a second call starts it.
TEST(CaptureSession, DoesNotStartInsideAnOpenConfiguration) {
    auto session = sessionWith(std::make_shared<FakeCameraDevice>(FakeCameraDevice::Options{}));
    session->beginConfiguration();
    session->startRunning();
    EXPECT_FALSE(session->isRunning());
    session->commitConfiguration();
    session->startRunning();
    EXPECT_TRUE(session->isRunning());
    session->stopRunning();
    EXPECT_FALSE(session->isRunning());
}

namespace {
// Holds the first frame until released.
class BlockingRecorder final : public SampleBufferDelegate {
public:
    // The first frame blocks the camera queue until the test fulfils release, so every later frame
    // arrives while the delegate is busy.
    void captureOutputDidOutputSampleBuffer(VideoDataOutput &, const SampleBuffer &sample) override {
        if (delivered.empty())
            release.get_future().wait();
        delivered.push_back(sample.presentationTimeStamp);
    }
    // Called when the output drops a frame instead of delivering it; the test compares these notes
    // with the expected drops.
    void captureOutputDidDropSampleBuffer(VideoDataOutput &, const SampleBuffer &sample) override {
        droppedNotes.push_back(sample.presentationTimeStamp);
    }
    std::promise<void> release;
    std::vector<MediaTime> delivered; // camera queue only, read after it drained
    std::vector<MediaTime> droppedNotes;
};
} // namespace

TEST(VideoDataOutput, DiscardsFramesThatArriveWhileTheDelegateIsBusy) {
    // Runs the same four frames with discarding on and off; SCOPED_TRACE tags any failure with the
    // mode.
    for (const bool discard : {true, false}) {
        SCOPED_TRACE(discard);
        BlockingRecorder recorder;
        auto output = std::make_shared<VideoDataOutput>();
        output->setAlwaysDiscardsLateVideoFrames(discard);
        {
            DispatchQueue queue(QStringLiteral("test.camera"));
            output->setSampleBufferDelegate(&recorder, &queue);
            // All four frames are handed over while frame 0 is still blocked in the delegate.
            for (std::int64_t tick = 0; tick < 4; ++tick)
                output->deliver(frameAt(tick));
            // Release must come before the queue's scope ends, because the queue drains there and
            // would otherwise wait forever on the blocked first frame.
            recorder.release.set_value();
        } // the queue drains here
        output->setSampleBufferDelegate(nullptr, nullptr);
        if (discard) {
            // With discarding on, frame 0 alone is delivered, and of the three late frames only
            // frame 1 yields a drop note.
            EXPECT_EQ(recorder.delivered, std::vector<MediaTime>{MediaTime::make(0, 30)});
            EXPECT_EQ(recorder.droppedNotes,
                      std::vector<MediaTime>{MediaTime::make(1, 30)}); // one note at a time
        } else {
            // Without discarding, every frame waits its turn and none is reported dropped.
            EXPECT_EQ(recorder.delivered.size(), 4u);
            EXPECT_TRUE(recorder.droppedNotes.empty());
        }
    }
}

// Frames that are already queued when the delegate is detached must not reach it.
TEST(VideoDataOutput, NoCallbackAfterTheDelegateDetached) {
    FrameRecorder recorder;
    auto output = std::make_shared<VideoDataOutput>();
    output->setAlwaysDiscardsLateVideoFrames(false);
    DispatchQueue queue(QStringLiteral("test.camera"));
    std::promise<void> gate;
    // The gate holds the queue, so both frames are still pending when the delegate is cleared
    // below.
    queue.async([&] { gate.get_future().wait(); }); // frames queue up behind this
    output->setSampleBufferDelegate(&recorder, &queue);
    output->deliver(frameAt(0));
    output->deliver(frameAt(1));
    output->setSampleBufferDelegate(nullptr, nullptr);
    gate.set_value();
    // Lets the queued work finish before the recorder is checked.
    output->waitUntilIdle({});
    EXPECT_TRUE(recorder.frames().empty());
}

TEST(VideoPreviewLayer, PaintsTheNewestFrameAspectFit) {
    auto session = sessionWith(std::make_shared<FakeCameraDevice>(FakeCameraDevice::Options{}));
    VideoPreviewLayer preview(session);
    preview.resize(400, 400);
    session->startRunning();
    // 640 x 480 in 400 x 400: a 400 x 300 picture with bars of 50 above and below.
    QImage shown;
    // Grabs repeatedly until the centre turns red, because the first frame shows only after the
    // main queue has been pumped.
    EXPECT_TRUE(MainQueue::runUntil([&] {
        shown = preview.grab().toImage();
        return shown.pixel(200, 200) == qRgb(255, 0, 0);
    }));
    session->stopRunning();
    // y 25 lies in the top bar (rows 0 to 49) and y 375 in the bottom bar (rows 350 to 399);
    // (5,55) and (395,345) sit just inside the picture, which spans rows 50 to 349 and the full
    // width.
    EXPECT_EQ(shown.pixel(200, 25), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(5, 55), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(395, 345), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(200, 375), qRgb(0, 0, 0));
}
