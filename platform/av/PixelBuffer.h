#pragma once

#include <QImage>

#include <cstdint>

// The pixel formats a video output can be asked for; the camera delivers 32-bit BGRA only.
enum class PixelFormatType : std::uint32_t {
    BGRA32 = 0x42475241, // 'BGRA'
};

// One camera frame: 32-bit BGRA (blue, green, red, alpha bytes; alpha opaque), shared and cheap to
// copy. Converting to a QImage shares the bytes.
class PixelBuffer {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // A black frame of the given size.
    PixelBuffer(int width = kWidth, int height = kHeight);
    // Takes the picture as it is, converted to BGRA where it is not.
    explicit PixelBuffer(const QImage &image);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    qsizetype bytesPerRow() const { return m_image.bytesPerLine(); }
    PixelFormatType pixelFormatType() const { return PixelFormatType::BGRA32; }
    const uchar *constData() const { return m_image.constBits(); }

    QImage toImage() const { return m_image; }

private:
    QImage m_image;
};
