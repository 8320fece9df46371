#include "PixelBuffer.h"

#include <QtEndian>

// QImage::Format_RGB32 keeps each pixel as 0xffRRGGBB in a 32-bit word: B, G, R, A bytes in memory
// on a little-endian machine.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA frames are laid out for little-endian machines");

PixelBuffer::PixelBuffer(int width, int height) : m_image(width, height, QImage::Format_RGB32) {
    m_image.fill(Qt::black);
}

PixelBuffer::PixelBuffer(const QImage &image)
    : m_image(image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32)) {}
