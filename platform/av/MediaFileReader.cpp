/*
 * Opens a media file and turns its video stream into fixed-size BGRA frames with presentation
 * times. open() refuses oversized pictures from the image header, the probed streams and the codec
 * parameters. It then opens a single-threaded decoder for the best video stream, capped at the
 * same pixel limit. next() pumps that decoder: it takes frames while it has them, otherwise reads
 * packets and feeds only the chosen stream's, and sends a null packet at the end of the file to
 * drain it. Each frame goes through Impl::convert, which scales it into a centred, black-padded
 * picture and derives its time. Impl owns the libav objects through unique_ptrs, so each early
 * return in open() frees whatever was already made.
 */
#include "MediaFileReader.h"

#include "AvLogging.h"

#include <QImageReader>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {
// Deleters that let unique_ptr free each libav object with its own free call; those taking a
// pointer-to-pointer null only their local copy.
struct FormatCloser {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

// Turns a negative libav error code into its message text; the zero-filled buffer stays terminated
// whatever is written.
QString describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}
} // namespace

// Decoding state shared by open(), next() and convert(); frame and packet are allocated here, and
// open() checks them for null.
class MediaFileReader::Impl {
public:
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
    std::unique_ptr<SwsContext, ScalerFreer> scaler;
    // -1 until open() picks the video stream; packets of every other stream are dropped.
    int streamIndex = -1;
    AVRational timeBase{0, 1};
    // Subtracted from each timestamp so the first frame's time is near zero; a missing start time
    // counts as 0.
    std::int64_t startTime = 0;
    // Frames converted so far, counting only those convert() returns; it gives the time of frames
    // without a stored timestamp.
    std::int64_t framesRead = 0;
    // Set once the null packet has been sent; after that, EAGAIN from the decoder means nothing
    // more will come.
    bool draining = false;

    std::optional<Frame> convert();
};

MediaFileReader::MediaFileReader(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
MediaFileReader::~MediaFileReader() = default;

namespace {
// Multiplies in qint64 so two int dimensions cannot overflow: 10000×10000 is 100,000,000, above
// 64,000,000, and is refused. A size of 0 (unknown) always passes.
bool tooLarge(qint64 width, qint64 height, QString &error) {
    if (width * height <= MediaFileReader::kMaximumPixels)
        return false;
    error = QStringLiteral("the picture is %1×%2 pixels, more than the %3 million a camera file may have")
                .arg(width)
                .arg(height)
                .arg(MediaFileReader::kMaximumPixels / 1'000'000);
    return true;
}
} // namespace

std::unique_ptr<MediaFileReader> MediaFileReader::open(const QString &path, QString &error) {
    // Sets libav's process-wide log level once, even if readers open on several threads at the
    // same time.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });

    // An image's header tells its size without decoding it.
    if (const QSize size = QImageReader(path).size();
        size.isValid() && tooLarge(size.width(), size.height(), error))
        return nullptr;
    auto d = std::make_unique<Impl>();
    if (!d->frame || !d->packet) {
        error = QStringLiteral("out of memory");
        return nullptr;
    }
    AVFormatContext *format = nullptr;
    // avformat_open_input frees the context itself on failure, so it goes into d->format only
    // after success.
    if (int code = avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr); code < 0) {
        error = describe(code);
        return nullptr;
    }
    d->format.reset(format);
    // Probing may decode a picture: not one beyond the limit.
    std::vector<AVDictionary *> probeOptions(format->nb_streams, nullptr);
    for (AVDictionary *&options : probeOptions)
        av_dict_set_int(&options, "max_pixels", kMaximumPixels, 0);
    const int probed = avformat_find_stream_info(format, probeOptions.data());
    for (AVDictionary *&options : probeOptions)
        av_dict_free(&options);
    if (probed < 0) {
        error = describe(probed);
        return nullptr;
    }
    const AVCodec *decoder = nullptr;
    // Also yields the decoder to open the stream with; both must be present.
    d->streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d->streamIndex < 0 || !decoder) {
        error = QStringLiteral("no video stream");
        return nullptr;
    }
    const AVStream *stream = format->streams[d->streamIndex];
    // Checks the chosen stream's codec parameters; an image's header check above may not apply to
    // containers.
    if (tooLarge(stream->codecpar->width, stream->codecpar->height, error))
        return nullptr;
    d->timeBase = stream->time_base;
    d->startTime = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    d->codec.reset(avcodec_alloc_context3(decoder));
    if (!d->codec) {
        error = QStringLiteral("out of memory");
        return nullptr;
    }
    if (int code = avcodec_parameters_to_context(d->codec.get(), stream->codecpar); code < 0) {
        error = describe(code);
        return nullptr;
    }
    // Small frames: one decoding thread leaves the cores to recognition.
    d->codec->thread_count = 1;
    // Makes the decoder refuse frames over the limit, even if the stream changes size after
    // probing.
    d->codec->max_pixels = kMaximumPixels;
    if (int code = avcodec_open2(d->codec.get(), decoder, nullptr); code < 0) {
        error = describe(code);
        return nullptr;
    }
    return std::unique_ptr<MediaFileReader>(new MediaFileReader(std::move(d)));
}

// Asks the decoder first, because one packet may yield several frames that are still buffered;
// more input is read only when it answers EAGAIN. A frame that convert() rejects is skipped, and
// the loop tries again.
std::optional<MediaFileReader::Frame> MediaFileReader::next() {
    for (;;) {
        const int received = avcodec_receive_frame(d->codec.get(), d->frame.get());
        if (received == 0) {
            if (auto converted = d->convert())
                return converted;
            continue;
        }
        // AVERROR_EOF after draining, or any other decoder error, ends the stream.
        if (received != AVERROR(EAGAIN))
            return std::nullopt; // drained, or the decoder gave up
        if (d->draining)
            return std::nullopt;

        const int read = av_read_frame(d->format.get(), d->packet.get());
        // A read error other than end of file still drains, so frames already inside the decoder
        // are returned.
        if (read < 0) {
            if (read != AVERROR_EOF)
                qCWarning(lcAv) << "reading stopped early:" << describe(read);
            d->draining = true;
            avcodec_send_packet(d->codec.get(), nullptr);
            continue;
        }
        if (d->packet->stream_index == d->streamIndex) {
            // A rejected packet is logged and skipped; decoding goes on with the next one.
            if (int code = avcodec_send_packet(d->codec.get(), d->packet.get()); code < 0)
                qCWarning(lcAv) << "skipped a damaged packet:" << describe(code);
        }
        // Releases the packet's data so av_read_frame can refill the same packet.
        av_packet_unref(d->packet.get());
    }
}

// Scales the decoded frame into a kWidth×kHeight picture and times it; the frame is unreffed on
// every path that converts, ready for the next receive.
std::optional<MediaFileReader::Frame> MediaFileReader::Impl::convert() {
    const int width = frame->width;
    const int height = frame->height;
    if (width <= 0 || height <= 0)
        return std::nullopt;

    // Fit the whole picture into the frame, centred.
    const double scale = std::min(double(PixelBuffer::kWidth) / width, double(PixelBuffer::kHeight) / height);
    // A 1920×1080 frame gives scale min(640/1920, 480/1080) = 1/3, so the fit is 640×360, placed
    // 60 rows down with 60-row black bars above and below; clamping keeps each side between 1 and
    // the frame size.
    const int fitWidth = std::clamp(int(std::lround(width * scale)), 1, PixelBuffer::kWidth);
    const int fitHeight = std::clamp(int(std::lround(height * scale)), 1, PixelBuffer::kHeight);
    // Hands the old context over, since sws_getCachedContext may free it and return a new one when
    // size or format change; it reuses the context when nothing changed.
    scaler.reset(sws_getCachedContext(scaler.release(), width, height, AVPixelFormat(frame->format), fitWidth,
                                      fitHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) {
        qCWarning(lcAv) << "cannot convert frames of pixel format" << frame->format;
        av_frame_unref(frame.get());
        return std::nullopt;
    }
    // RGB32 holds B, G, R, A bytes on the little-endian machines PixelBuffer requires, which
    // matches the AV_PIX_FMT_BGRA output.
    QImage image(PixelBuffer::kWidth, PixelBuffer::kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    const int left = (PixelBuffer::kWidth - fitWidth) / 2;
    const int top = (PixelBuffer::kHeight - fitHeight) / 2;
    // Points the scaler at pixel (left, top), 4 bytes per pixel, and uses the image's stride, so
    // scaled rows land centred inside the black frame.
    uint8_t *target[4] = {image.bits() + qsizetype(top) * image.bytesPerLine() + qsizetype(left) * 4, nullptr,
                          nullptr, nullptr};
    const int targetStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, target, targetStride);

    // Read before the unref below clears the frame.
    std::int64_t timestamp = frame->best_effort_timestamp;
    av_frame_unref(frame.get());
    MediaTime time;
    if (timestamp == AV_NOPTS_VALUE) {
        // No stored time: count frames at the stream's rate, or 30 a second.
        const AVRational rate = format->streams[streamIndex]->avg_frame_rate;
        // At 25/1 frames a second, the eleventh frame (framesRead 10) gets 10·1/25 = 0.4 s; with
        // no usable rate it gets 10/30 s.
        time = rate.num > 0 && rate.den > 0 ? MediaTime::make(framesRead * rate.den, rate.num)
                                            : MediaTime::make(framesRead, 30);
    } else {
        // With a time base of 1/90000, timestamp 183000 and start 3000 give 180000/90000 = 2 s.
        time = MediaTime::make((timestamp - startTime) * timeBase.num, timeBase.den);
    }
    ++framesRead;
    return Frame{PixelBuffer(image), time};
}
