#include "ApertiumBlocks.h"

namespace {

// Whether the blank at `at` follows a sentence end, closing quotes and brackets included.
bool followsSentenceEnd(const QString &text, qsizetype at) {
    static const QString closing = QStringLiteral("\"')]}»”’");
    static const QString ends = QStringLiteral(".!?…");
    while (at > 0 && closing.contains(text.at(at - 1)))
        --at;
    return at > 0 && ends.contains(text.at(at - 1));
}

qsizetype blankEnd(const QString &text, qsizetype from) {
    while (from < text.size() && text.at(from).isSpace())
        ++from;
    return from;
}

// Where a block that starts at `begin` and may not reach past `limit` ends.
qsizetype cut(const QString &text, qsizetype begin, qsizetype limit) {
    qsizetype atBlank = -1;
    for (qsizetype at = limit; at > begin; --at) {
        if (!text.at(at).isSpace() || text.at(at - 1).isSpace())
            continue;
        if (followsSentenceEnd(text, at))
            return at;
        if (atBlank < 0)
            atBlank = at;
    }
    if (atBlank >= 0)
        return atBlank;
    // No blank: a word that long is cut, but a character stays whole.
    return text.at(limit - 1).isHighSurrogate() && limit - 1 > begin ? limit - 1 : limit;
}

} // namespace

QList<ApertiumBlocks::Piece> ApertiumBlocks::split(const QString &text, qsizetype longest) {
    QList<Piece> pieces;
    qsizetype at = blankEnd(text, 0);
    QString blank = text.left(at);
    while (at < text.size()) {
        // The paragraph ends at a blank that holds a blank line, or at the text's last blank.
        qsizetype end = at;
        qsizetype next = text.size();
        for (qsizetype i = at; i < text.size();) {
            if (!text.at(i).isSpace()) {
                end = ++i;
                continue;
            }
            const qsizetype after = blankEnd(text, i);
            if (after == text.size() || QStringView(text).mid(i, after - i).count(u'\n') >= 2) {
                next = after;
                break;
            }
            i = after;
        }
        while (end - at > longest) {
            const qsizetype blockEnd = cut(text, at, at + longest);
            pieces.append({blank, text.mid(at, blockEnd - at)});
            at = blankEnd(text, blockEnd);
            blank = text.mid(blockEnd, at - blockEnd);
        }
        pieces.append({blank, text.mid(at, end - at)});
        blank = text.mid(end, next - end);
        at = next;
    }
    if (!blank.isEmpty())
        pieces.append({blank, {}});
    return pieces;
}

QString ApertiumBlocks::join(const QList<Piece> &pieces) {
    QString text;
    for (const Piece &piece : pieces)
        text += piece.blank + piece.block;
    return text;
}
