/*
 * Tests VideoCapture: the throttle that passes at most fps frames a second to its delegate, zoom
 * clamping and locking on the camera, setup against missing or failing cameras, and the order of
 * start, stop and release. Cameras are a FakeCameraDevice or a FileCameraDevice, given through the
 * constructor's factory or assigned to captureDevice. RecordingDelegate records each delivered
 * timestamp and whether a picture came with it. Starts go to a global dispatch queue, so tests
 * wait with startHasRun before checking whether the session runs.
 */
#include "DispatchQueue.h"
#include "FakeCameraDevice.h"
#include "FileCameraDevice.h"
#include "MainQueue.h"
#include "TestEnvironment.h"
#include "VideoCapture.h"
#include "VideoCaptureDelegate.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>

namespace {
// Timestamp and picture presence are all the tests need to tell which frames passed the throttle.
struct Delivered {
    MediaTime timestamp;
    bool hasFrame;
    friend bool operator==(const Delivered &, const Delivered &) = default;
};

// didOutputFrame can be called from a camera queue while the test thread reads, so the mutex
// guards delivered and snapshot copies it. Tests that call the output handler themselves read it
// directly.
class RecordingDelegate final : public VideoCaptureDelegate {
public:
    void didOutputFrame(VideoCapture &, const std::optional<PixelBuffer> &frame,
                        const MediaTime &timestamp) override {
        std::lock_guard lock(mutex);
        delivered.push_back({timestamp, frame.has_value()});
    }
    std::vector<Delivered> snapshot() {
        std::lock_guard lock(mutex);
        return delivered;
    }
    std::mutex mutex;
    std::vector<Delivered> delivered;
};

// Waits until a start asked for has run. It went to a global queue, which begins items in order:
// once an item posted after it has begun, the start has begun too, and it holds the session
// while it works.
void startHasRun(VideoCapture &capture) {
    // The flag is shared so the queued item can still set it if this function has already returned
    // when the item runs.
    auto later = std::make_shared<std::atomic<bool>>(false);
    DispatchQueue::global(QualityOfService::UserInteractive).async([later] { *later = true; });
    // A use_count of 1 means only the capture holds the session, so the start's own work has
    // ended.
    ASSERT_TRUE(
        MainQueue::runUntil([&] { return later->load() && capture.captureSession.use_count() == 1; }));
}

MediaTime t(std::int64_t value, std::int64_t timescale) {
    return MediaTime::make(value, timescale);
}
} // namespace

// A frame passes when it is the first, when its time is invalid, when it directly follows an
// invalid one, or when it lies at least 1/fps after the last kept time.
TEST(VideoCaptureThrottle, KeepsAtMostFpsFramesASecondOfPresentationTime) {
    struct Frame {
        MediaTime timestamp;
        bool hasFrame = true;
    };
    struct Case {
        const char *name;
        std::int64_t fps;
        std::vector<Frame> frames;
        std::vector<int> kept; // indexes into frames
    };
    std::vector<Frame> thirtyASecond;
    for (int n = 0; n <= 30; ++n)
        thirtyASecond.push_back({t(n, 30)});
    // At fps 5 the gap is 0.2 s: after 0/600, 199/1000 is dropped and 120/600 kept, and at 30 a
    // second every sixth frame is 6/30 later. In the equal-and-earlier row, 1/1 is kept; the
    // second 1/1, 29/30 and 0/1 are dropped; 6/5 is 0.2 s past 1/1 and kept. In the invalid row,
    // 2/30 is only 1/30 past the kept 1/30, while 7/30 is 6/30 past it.
    const std::vector<Case> cases = {
        {"every sixth of 30 a second at fps 5", 5, thirtyASecond, {0, 6, 12, 18, 24, 30}},
        {"the first frame passes whatever its time", 5, {{t(-7, 1)}, {t(-7, 1)}}, {0}},
        {"a huge first time passes", 5, {{t(INT64_MAX, 1)}}, {0}},
        {"equal and earlier times are dropped",
         5,
         {{t(1, 1)}, {t(1, 1)}, {t(29, 30)}, {t(0, 1)}, {t(6, 5)}},
         {0, 4}},
        {"exactly 1/fps passes across timescales", 5, {{t(0, 600)}, {t(199, 1000)}, {t(120, 600)}}, {0, 2}},
        {"an invalid time passes, and the next one too",
         5,
         {{t(0, 30)}, {MediaTime::invalid()}, {t(1, 30)}, {t(2, 30)}, {t(7, 30)}},
         {0, 1, 2, 4}},
        {"a kept frame without a picture still arrives",
         5,
         {{t(0, 30), false}, {t(1, 30), false}, {t(6, 30), false}},
         {0, 2}},
        {"fps 1", 1, {{t(0, 1)}, {t(999, 1000)}, {t(1, 1)}}, {0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VideoCapture capture;
        auto recorder = std::make_shared<RecordingDelegate>();
        capture.delegate = recorder;
        capture.fps = c.fps;
        for (const Frame &frame : c.frames) {
            // The picture stays empty unless the row has one, so the delegate's optional frame
            // mirrors hasFrame.
            SampleBuffer sample{frame.timestamp, std::nullopt};
            if (frame.hasFrame)
                sample.imageBuffer = PixelBuffer();
            // The handler is called directly on this thread with the capture's own output, so each
            // delivery is made before the call returns.
            capture.captureOutputDidOutputSampleBuffer(*capture.videoOutput, sample);
        }
        std::vector<Delivered> expected;
        for (int index : c.kept)
            expected.push_back({c.frames[index].timestamp, c.frames[index].hasFrame});
        EXPECT_EQ(recorder->delivered, expected);
    }
}

// The first frame is kept and sets lastTimestamp although no delegate takes it. At fps 5, 3/30 is
// only 0.1 s later, so it is dropped and the time stays 0/30.
TEST(VideoCaptureThrottle, KeptFrameUpdatesTheLastTimeEvenWithoutADelegate) {
    VideoCapture capture;
    capture.fps = 5;
    capture.captureOutputDidOutputSampleBuffer(*capture.videoOutput, {t(0, 30), PixelBuffer()});
    EXPECT_EQ(capture.lastTimestamp, t(0, 30));
    auto recorder = std::make_shared<RecordingDelegate>();
    capture.delegate = recorder;
    capture.captureOutputDidOutputSampleBuffer(*capture.videoOutput, {t(3, 30), PixelBuffer()});
    EXPECT_TRUE(recorder->delivered.empty());
    EXPECT_EQ(capture.lastTimestamp, t(0, 30));
}

// The request is clamped to 1 below and to the smaller of the camera maximum and 10 above. With
// maximum 16, 12 gives 10; with maximum 2, 3 gives 2; zero and negative requests give 1.
TEST(VideoCaptureZoom, ClampsToOneAndTheSmallerOfTheCameraMaximumAndTen) {
    struct Case {
        double maximum;
        double requested;
        double applied;
    };
    const Case cases[] = {
        {16, 0.5, 1}, {16, 12, 10}, {16, 3, 3},    {16, 10, 10},
        {16, -2, 1},  {2, 3, 2},    {2, 1.5, 1.5}, {2, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.maximum << ", requested " << c.requested);
        VideoCapture capture;
        FakeCameraDevice::Options options;
        options.maxZoomFactor = c.maximum;
        auto device = std::make_shared<FakeCameraDevice>(options);
        capture.captureDevice = device;
        capture.applyZoom(c.requested);
        EXPECT_EQ(capture.currentZoomFactor, c.applied);
        EXPECT_EQ(device->videoZoomFactor(), c.applied);
    }
}

// lockCount counts configuration locks. 1.0 equals the starting factor, so nothing locks, and the
// second 3 matches the stored 3. Both calls with 12 lock, making 3 in all.
TEST(VideoCaptureZoom, TheCurrentValueTouchesNothingAndAClampedOneIsAppliedAgain) {
    VideoCapture capture;
    FakeCameraDevice::Options options;
    options.maxZoomFactor = 16;
    auto device = std::make_shared<FakeCameraDevice>(options);
    capture.captureDevice = device;

    capture.applyZoom(1.0); // the initial factor
    EXPECT_EQ(device->lockCount(), 0);
    capture.applyZoom(3);
    capture.applyZoom(3);
    EXPECT_EQ(device->lockCount(), 1);
    capture.applyZoom(12); // stored as 10, so 12 never equals it
    capture.applyZoom(12);
    EXPECT_EQ(device->lockCount(), 3);
    EXPECT_EQ(device->videoZoomFactor(), 10);
    EXPECT_FALSE(device->lockForConfiguration()) << "the lock was given back";
}

// A refused lock prints its error with a newline. currentZoomFactor still records 2 while the
// device stays at 1, so after a failure the two disagree.
TEST(VideoCaptureZoom, RefusedLockPrintsWhyAndKeepsTheCameraZoom) {
    VideoCapture capture;
    FakeCameraDevice::Options options;
    options.lockError = QStringLiteral("The camera is in use by another program.");
    auto device = std::make_shared<FakeCameraDevice>(options);
    capture.captureDevice = device;

    testing::internal::CaptureStdout();
    capture.applyZoom(2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "The camera is in use by another program.\n");
    EXPECT_EQ(capture.currentZoomFactor, 2);
    EXPECT_EQ(device->videoZoomFactor(), 1);
}

// With no captureDevice the request is dropped and the factor keeps its starting 1.
TEST(VideoCaptureZoom, WithoutACameraNothingChanges) {
    VideoCapture capture;
    capture.applyZoom(2);
    EXPECT_EQ(capture.currentZoomFactor, 1);
}

// A missing file, /dev/null and a text file without frames each leave the capture with no camera.
// The one error line is printed, the completion is never called, and neither device nor preview is
// set.
TEST(VideoCaptureConfigure, UnusableCameraSettingPrintsTheLineAndNeverCompletes) {
    const QString text = QDir(TestEnvironment::root()).filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here\n");
    file.close();
    for (const QString &setting : {QDir(TestEnvironment::root()).filePath(QStringLiteral("missing.webm")),
                                   QStringLiteral("/dev/null"), text}) {
        SCOPED_TRACE(setting.toStdString());
        // The camera setting comes from the environment, so it is set before each capture is made
        // and removed after the loop so later tests do not see it.
        qputenv("LUMQUIST_CAMERA", setting.toUtf8());
        VideoCapture capture;
        int completions = 0;
        testing::internal::CaptureStdout();
        capture.configureSession(SessionPreset::Vga640x480, [&](bool) { ++completions; });
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: no video devices available\n");
        EXPECT_EQ(completions, 0);
        EXPECT_FALSE(capture.captureDevice);
        EXPECT_FALSE(capture.previewLayer);

        // A start on the unconfigured session does no harm.
        capture.startSession();
        // Without this wait the check below could run before the start's queued work and pass
        // whatever that work did.
        startHasRun(capture);
        EXPECT_FALSE(capture.captureSession->isRunning());
        capture.stopSession();
    }
    qunsetenv("LUMQUIST_CAMERA");
}

// A camera that will not open is still kept in captureDevice, but the printed line takes the place
// of the completion and no preview is made.
TEST(VideoCaptureConfigure, CameraThatCannotOpenPrintsTheLineAndNeverCompletes) {
    FakeCameraDevice::Options options;
    options.openError = QStringLiteral("busy");
    auto device = std::make_shared<FakeCameraDevice>(options);
    VideoCapture capture([device] { return device; });
    int completions = 0;
    testing::internal::CaptureStdout();
    capture.configureSession(SessionPreset::Vga640x480, [&](bool) { ++completions; });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: could not create AVCaptureDeviceInput\n");
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(capture.captureDevice, device);
    EXPECT_FALSE(capture.previewLayer);
}

// The file holds 10 frames a second, so at fps 5 every other frame passes: 0/30, 6/30 and 12/30,
// each 0.2 s apart. The completion runs once, with true, before configureSession returns.
TEST(VideoCaptureConfigure, FileCameraDeliversFiveFramesASecondToTheDelegate) {
    auto device = FileCameraDevice::create(QStringLiteral(LUMQUIST_TEST_DATA "/rgb-10fps.mp4"),
                                           FileCameraDevice::Pacing::WhenTaken);
    ASSERT_TRUE(device);
    VideoCapture capture([device] { return device; });
    auto recorder = std::make_shared<RecordingDelegate>();
    capture.delegate = recorder;
    capture.fps = 5;
    std::vector<bool> completions;
    capture.configureSession(SessionPreset::Vga640x480, [&](bool done) { completions.push_back(done); });
    EXPECT_EQ(completions, std::vector<bool>{true});
    ASSERT_TRUE(capture.previewLayer);
    EXPECT_EQ(capture.captureDevice, device);
    EXPECT_EQ(capture.videoOutput->videoSettings(), PixelFormatType::BGRA32);
    EXPECT_TRUE(capture.videoOutput->alwaysDiscardsLateVideoFrames());

    capture.startSession();
    // Frames arrive from the session's own threads, so the delegate is read through snapshot and
    // the wait is bounded at 20 seconds.
    EXPECT_TRUE(
        MainQueue::runUntil([&] { return recorder->snapshot().size() >= 3; }, std::chrono::seconds(20)));
    capture.stopSession();
    EXPECT_FALSE(capture.captureSession->isRunning());
    const std::vector<Delivered> delivered = recorder->snapshot();
    ASSERT_GE(delivered.size(), 3u);
    EXPECT_EQ(delivered[0], (Delivered{t(0, 30), true}));
    EXPECT_EQ(delivered[1], (Delivered{t(6, 30), true}));
    EXPECT_EQ(delivered[2], (Delivered{t(12, 30), true}));
}

// The capture is destroyed while its session runs and frames still arrive, and the delegate must
// receive no frame afterwards.
TEST(VideoCaptureLifetime, ReleasedWhileRunningDeliversNothingMore) {
    auto device = std::make_shared<FakeCameraDevice>(FakeCameraDevice::Options{});
    auto recorder = std::make_shared<RecordingDelegate>();
    auto capture = std::make_unique<VideoCapture>([device] { return device; });
    capture->delegate = recorder;
    capture->fps = 30;
    capture->configureSession(SessionPreset::Vga640x480, [](bool) {});
    capture->startSession();
    ASSERT_TRUE(MainQueue::runUntil([&] { return recorder->snapshot().size() >= 3; }));

    // No stop first. Going, it lets go of its output and drains its camera queue: once gone, no
    // frame is left anywhere to reach the delegate.
    capture.reset();
    // The count is taken right after the reset; after the main queue drains, it must not have
    // moved.
    const std::size_t delivered = recorder->snapshot().size();
    ASSERT_TRUE(MainQueue::runUntilIdle());
    EXPECT_EQ(recorder->snapshot().size(), delivered);
}

// The stop must return while the second open is still blocked in whileOpening. Once the open ends,
// the session must stay stopped.
TEST(VideoCaptureLifetime, AStopDoesNotWaitForACameraStillOpening) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> opens{0};
    std::atomic<bool> opening{false};
    std::atomic<bool> opened{false};
    FakeCameraDevice::Options options;
    options.whileOpening = [&] {
        // The first open, in the configuration, is quick; the next, for a second start, is slow.
        if (++opens == 1)
            return;
        opening = true;
        // Let go by the test once the stop has returned; the bound only keeps a stop that waits
        // from hanging the test, which then fails below.
        released.wait_for(std::chrono::seconds(20));
        opened = true;
    };
    auto device = std::make_shared<FakeCameraDevice>(options);
    VideoCapture capture([device] { return device; });
    capture.configureSession(SessionPreset::Vga640x480, [](bool) {});
    capture.startSession();
    // Waiting for the session to run, and then for the start's work to end, keeps the first start
    // clear of the stop that follows.
    ASSERT_TRUE(MainQueue::runUntil([&] { return capture.captureSession->isRunning(); }));
    startHasRun(capture);
    capture.stopSession();
    capture.startSession();
    // Waits until the slow open has begun, so the stop below lands during it.
    ASSERT_TRUE(MainQueue::runUntil([&] { return opening.load(); }));

    capture.stopSession();
    EXPECT_FALSE(opened) << "the stop waited for the camera to open";
    // Lets the blocked open finish; startHasRun then waits for the start that was held up.
    release.set_value();
    startHasRun(capture);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(capture.captureSession->isRunning()) << "the stop that came during the open wins";
}

// Each trial stops at once after a start. The start's work runs later on a global queue, yet it
// must leave the session stopped.
TEST(VideoCaptureLifetime, AStopRightAfterAStartWins) {
    auto device = std::make_shared<FakeCameraDevice>(FakeCameraDevice::Options{});
    VideoCapture capture([device] { return device; });
    capture.configureSession(SessionPreset::Vga640x480, [](bool) {});
    for (int trial = 0; trial < 5; ++trial) {
        capture.startSession();
        capture.stopSession();
        startHasRun(capture);
        EXPECT_FALSE(capture.captureSession->isRunning()) << "trial " << trial;
        capture.stopSession();
    }
    // And a start after a stop runs.
    capture.startSession();
    // The stops in the trials must not keep a later start from running.
    EXPECT_TRUE(MainQueue::runUntil([&] { return capture.captureSession->isRunning(); }));
    capture.stopSession();
}
