#pragma once

#include <QList>
#include <QString>

// A text cut into the blocks the engine is given one at a time. A paragraph (what lies between
// blank lines: two line breaks, written "\n", "\r\n" or "\r", or a paragraph separator) goes whole,
// its single line breaks left in as the blanks they are to the engine, so that sentences flow across
// them. A paragraph longer than `longest` is cut after the last sentence end that fits (in a
// sentence that long, at its last blank that fits; in a word that long, between two user-perceived
// characters, a block holding at least one), so that each block translates well within the engine's
// time limit however long the text. The blanks around and between blocks are kept as they are.
class ApertiumBlocks {
public:
    struct Piece {
        QString blank; // before the block, kept as it is
        QString block; // starts and ends with no blank; empty only after the text's last blank
    };

    ApertiumBlocks() = delete;

    static QList<Piece> split(const QString &text, qsizetype longest);
    static QString join(const QList<Piece> &pieces);
};
