/*
 * Tests the file-backed camera device by feeding it through a capture session to a frame recorder
 * and checking the frames that arrive. Rig builds the chain device, input, session, video output,
 * then a recorder called on its own serial queue; run starts the session, waits for frames and
 * stops it. The tests check 640x480 BGRA frames with timestamps in ticks of 1/30 s, looping video,
 * letterboxed still images, centre zoom, rejection of non-pictures, the environment's choice of
 * default camera and the refusal of an oversized PNG.
 */
#include "CameraDevice.h"
#include "CaptureDeviceInput.h"
#include "CaptureSession.h"
#include "DispatchQueue.h"
#include "FileCameraDevice.h"
#include "FrameRecorder.h"
#include "TestEnvironment.h"
#include "VideoDataOutput.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Test data lives in the directory given at build time by LUMQUIST_TEST_DATA.
QString fixture(const char *name) {
    return QStringLiteral(LUMQUIST_TEST_DATA "/") + QString::fromUtf8(name);
}

// A session reading the device, delivering to a recorder on a queue of its own.
struct Rig {
    explicit Rig(std::shared_ptr<CameraDevice> device) {
        QString error;
        // A null input fails the test with the reason; the rig is still assembled.
        auto input = CaptureDeviceInput::create(std::move(device), error);
        EXPECT_TRUE(input) << error.toStdString();
        // Inputs and outputs are added between beginConfiguration and commitConfiguration, so the
        // session takes them as one change.
        session->beginConfiguration();
        session->addInput(input);
        // Frames go to the recorder on the rig's own queue, off the test thread.
        output->setSampleBufferDelegate(&recorder, &queue);
        session->addOutput(output);
        session->commitConfiguration();
    }
    ~Rig() {
        // The session is stopped before the delegate is cleared, so no new frame is sent to a
        // recorder being taken down.
        session->stopRunning();
        output->setSampleBufferDelegate(nullptr, nullptr);
    }
    std::vector<SampleBuffer> run(std::size_t count) {
        session->startRunning();
        // waitFor can yield more than count frames, so tests use greater-or-equal on the size;
        // frames from earlier runs stay in the recorder.
        auto frames = recorder.waitFor(count);
        session->stopRunning();
        return frames;
    }

    // Members are destroyed in reverse order, so the recorder, declared first, outlives the queue
    // that delivers to it.
    FrameRecorder recorder;
    DispatchQueue queue{QStringLiteral("test.camera")};
    std::shared_ptr<VideoDataOutput> output = std::make_shared<VideoDataOutput>();
    std::shared_ptr<CaptureSession> session = std::make_shared<CaptureSession>();
};

enum class Colour { Red, Green, Blue, Black };

// Buckets a pixel into one of four pure colors, with margins for compression and scaling error.
Colour colourAt(const SampleBuffer &sample, int x, int y) {
    const QRgb pixel = sample.imageBuffer->toImage().pixel(x, y);
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 160 && g < 90 && b < 90)
        return Colour::Red;
    if (g > 160 && r < 90 && b < 90)
        return Colour::Green;
    if (b > 160 && r < 90 && g < 90)
        return Colour::Blue;
    if (r < 30 && g < 30 && b < 30)
        return Colour::Black;
    // Any other color records a non-fatal failure and returns Black, so the calling comparison
    // still runs.
    ADD_FAILURE() << "unexpected colour " << r << "," << g << "," << b;
    return Colour::Black;
}

QString writeImage(const QImage &image, const char *name) {
    // Written under the test environment's root; save picks the format from the file extension.
    const QString path = QDir(TestEnvironment::root()).filePath(QString::fromUtf8(name));
    EXPECT_TRUE(image.save(path));
    return path;
}
} // namespace

// Three frames of 0.1 s (red, green, blue): at 30 frames a second each shows for three ticks, then
// the video starts over; the presentation times run on through the loops.
TEST(FileCamera, PlaysVideosAtThirtyFramesASecondAndLoops) {
    for (const char *name : {"rgb-10fps.avi", "rgb-10fps.mp4"}) {
        SCOPED_TRACE(name);
        auto device = FileCameraDevice::create(fixture(name), FileCameraDevice::Pacing::WhenTaken);
        ASSERT_TRUE(device);
        Rig rig(device);
        const std::vector<SampleBuffer> frames = rig.run(20);
        ASSERT_GE(frames.size(), 20u);
        const Colour cycle[] = {Colour::Red, Colour::Green, Colour::Blue};
        for (std::size_t n = 0; n < 20; ++n) {
            SCOPED_TRACE(n);
            // Ticks count on with no gap, frame n at n/30 s, through every loop of the video.
            EXPECT_EQ(frames[n].presentationTimeStamp, MediaTime::make(std::int64_t(n), 30));
            ASSERT_TRUE(frames[n].imageBuffer);
            EXPECT_EQ(frames[n].imageBuffer->width(), 640);
            EXPECT_EQ(frames[n].imageBuffer->height(), 480);
            EXPECT_EQ(frames[n].imageBuffer->pixelFormatType(), PixelFormatType::BGRA32);
            // Each colour lasts three ticks and the cycle repeats every nine; for n=10, (10 % 9) /
            // 3 = 0 gives red, for n=14, 5 / 3 = 1 gives green.
            EXPECT_EQ(colourAt(frames[n], 320, 240), cycle[(n % 9) / 3]);
        }
    }
}

TEST(FileCamera, TimestampsGoOnAfterARestart) {
    auto device = FileCameraDevice::create(fixture("rgb-10fps.avi"), FileCameraDevice::Pacing::WhenTaken);
    ASSERT_TRUE(device);
    Rig rig(device);
    // The second run waits for the first run's frames plus four more, since the recorder keeps
    // them all.
    const std::size_t before = rig.run(4).size();
    const std::vector<SampleBuffer> frames = rig.run(before + 4);
    ASSERT_GE(frames.size(), before + 4);
    // Timestamps must keep rising across the stop and restart.
    for (std::size_t n = 1; n < frames.size(); ++n)
        EXPECT_GT(frames[n].presentationTimeStamp, frames[n - 1].presentationTimeStamp) << n;
}

TEST(FileCamera, StillImageIsFittedWithBarsAndRepeats) {
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    auto device = FileCameraDevice::create(writeImage(wide, "wide.png"), FileCameraDevice::Pacing::WhenTaken);
    ASSERT_TRUE(device);
    Rig rig(device);
    const std::vector<SampleBuffer> frames = rig.run(3);
    ASSERT_GE(frames.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
        // A still image is repeated as a new frame on every tick.
        EXPECT_EQ(frames[n].presentationTimeStamp, MediaTime::make(std::int64_t(n), 30));
        // 2:1 in 4:3: 640 x 320, with bars of 80 rows above and below.
        EXPECT_EQ(colourAt(frames[n], 320, 40), Colour::Black);
        // 640/200 = 3.2 scales 100 rows to 320, leaving (480-320)/2 = 80 rows of bar; 85 and 394
        // lie inside rows 80 to 399, 40 and 440 in the bars.
        EXPECT_EQ(colourAt(frames[n], 320, 85), Colour::Red);
        EXPECT_EQ(colourAt(frames[n], 320, 394), Colour::Red);
        EXPECT_EQ(colourAt(frames[n], 320, 440), Colour::Black);
    }
}

TEST(FileCamera, ZoomCropsTheCentre) {
    // Blue with a red centre of half the width and height: at 2x only red is left.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 120; y < 360; ++y)
        for (int x = 160; x < 480; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    auto device =
        FileCameraDevice::create(writeImage(picture, "centre.png"), FileCameraDevice::Pacing::WhenTaken);
    ASSERT_TRUE(device);
    // The zoom is set between lock and unlock; the test expects the lock call to yield a false
    // value.
    ASSERT_FALSE(device->lockForConfiguration());
    device->setVideoZoomFactor(2.0);
    device->unlockForConfiguration();

    Rig rig(device);
    const std::vector<SampleBuffer> frames = rig.run(1);
    ASSERT_FALSE(frames.empty());
    // 2x keeps the centre 320x240 (x 160 to 480, y 120 to 360), which is exactly the red square,
    // and stretches it to 640x480, so even corners are red.
    for (const auto &[x, y] : {std::pair{3, 3}, {636, 3}, {320, 240}, {3, 476}, {636, 476}})
        EXPECT_EQ(colourAt(frames[0], x, y), Colour::Red) << x << "," << y;
}

TEST(FileCamera, RejectsFilesWithoutPictures) {
    const QString path = QDir(TestEnvironment::root()).filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture\n");
    file.close();
    // Neither the direct factory nor source-based selection makes a device from text.
    EXPECT_FALSE(FileCameraDevice::create(path));
    EXPECT_FALSE(CameraDevice::deviceForSource(path));
}

TEST(CameraChoice, TheEnvironmentChoosesTheDefaultCamera) {
    const QString mp4 = fixture("rgb-10fps.mp4");
    // The variable is unset before any assertion, so a failure cannot leave it set for later
    // tests.
    qputenv("LUMQUIST_CAMERA", mp4.toUtf8());
    auto fromEnvironment = std::dynamic_pointer_cast<FileCameraDevice>(CameraDevice::defaultDevice());
    qunsetenv("LUMQUIST_CAMERA");
    ASSERT_TRUE(fromEnvironment);
    EXPECT_EQ(fromEnvironment->path(), mp4);
}

TEST(CameraChoice, SampleVideoWhenNothingIsChosenOrPresent) {
    // QDir::System is needed to list device nodes; any video device would make the default camera
    // something other than the sample.
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        GTEST_SKIP() << "this machine has video devices";
    qunsetenv("LUMQUIST_CAMERA");
    auto device = std::dynamic_pointer_cast<FileCameraDevice>(CameraDevice::defaultDevice());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->path(), CameraDevice::sampleVideoPath());

    // The sample plays: text on a light page.
    auto playing = FileCameraDevice::create(device->path(), FileCameraDevice::Pacing::WhenTaken);
    ASSERT_TRUE(playing);
    Rig rig(playing);
    const std::vector<SampleBuffer> frames = rig.run(2);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[1].presentationTimeStamp, MediaTime::make(1, 30));
    // A light pixel near the bottom-right corner shows the sample frame decoded.
    EXPECT_GT(qGray(frames[1].imageBuffer->toImage().pixel(620, 470)), 200);
}

TEST(FileCamera, RealTimeFramesCarryTheirTicksOfThirtyASecond) {
    // Default pacing, not WhenTaken, so ticks follow real time and need only rise, not be
    // consecutive.
    auto device = FileCameraDevice::create(fixture("rgb-10fps.avi"));
    ASSERT_TRUE(device);
    Rig rig(device);
    const std::vector<SampleBuffer> frames = rig.run(3);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].presentationTimeStamp.timescale, 30);
    for (std::size_t n = 1; n < frames.size(); ++n) {
        EXPECT_EQ(frames[n].presentationTimeStamp.timescale, 30);
        EXPECT_GT(frames[n].presentationTimeStamp, frames[n - 1].presentationTimeStamp);
    }
}

namespace {
// The big-endian bytes of a PNG chunk with its checksum.
QByteArray pngChunk(const char *type, const QByteArray &data) {
    // The CRC-32 is taken over the chunk type and data, bit by bit with the reflected polynomial,
    // starting from and finished with all ones.
    QByteArray body = QByteArray(type, 4) + data;
    quint32 crc = 0xffffffffu;
    for (const char byte : body) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, as PNG needs for length and checksum.
    out << quint32(data.size());
    out.writeRawData(body.constData(), int(body.size()));
    out << crc;
    return chunk;
}

QStringList warningsDuring(const std::function<void()> &work) {
    // A static pointer, because the handler must be a captureless lambda to convert to a plain
    // QtMessageHandler function.
    static QStringList *seen = nullptr;
    QStringList lines;
    seen = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { seen->append(text); });
    work();
    // The previous handler is restored before returning, so later logging goes where it did
    // before.
    qInstallMessageHandler(previous);
    seen = nullptr;
    return lines;
}
} // namespace

TEST(FileCamera, APictureTooLargeToUseIsRefusedWithoutDecodingIt) {
    // The header of a 16000 x 16000 picture; its pixels would take a gigabyte.
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // IHDR fields: width, height, bit depth 8, colour type 2, then compression, filter and
    // interlace methods of 0.
    out << quint32(16000) << quint32(16000) << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    // qCompress prefixes a four-byte length; mid(4) drops it and leaves the zlib stream IDAT
    // holds.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
                           pngChunk("IDAT", qCompress(QByteArray(16001, '\0')).mid(4)) + pngChunk("IEND", {});
    const QString path = QDir(TestEnvironment::root()).filePath(QStringLiteral("huge.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();

    std::shared_ptr<FileCameraDevice> device;
    const QStringList warnings = warningsDuring([&] { device = FileCameraDevice::create(path); });
    EXPECT_FALSE(device);
    // The warning must name the size read from the header, in the 16000×16000 form.
    EXPECT_TRUE(warnings.join(u'\n').contains(QStringLiteral("16000×16000 pixels")))
        << warnings.join(u'\n').toStdString();
}
