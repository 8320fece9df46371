#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// What a text recognizer read in one image. Frames are in the image's pixels, origin top left.
// Blocks, their lines and the lines' elements (words) are in reading order.
struct RecognizedText {
    struct Element {
        QRectF frame;
        QString text;
    };
    struct Line {
        QRectF frame;
        QString text;
        QList<Element> elements;
    };
    struct Block {
        QRectF frame;
        QList<Line> lines;
    };

    QList<Block> blocks;
};
