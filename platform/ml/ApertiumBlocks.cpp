#include "ApertiumBlocks.h"

#include <QTextBoundaryFinder>

#include <algorithm>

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

// Whether a blank holds a blank line: two line breaks ("\r\n" is one), or a paragraph separator.
bool endsParagraph(QStringView blank) {
    int lineBreaks = 0;
    for (qsizetype i = 0; i < blank.size(); ++i) {
        const QChar c = blank.at(i);
        if (c == QChar::ParagraphSeparator)
            return true;
        if (c == u'\r' && i + 1 < blank.size() && blank.at(i + 1) == u'\n')
            continue; // counted with its "\n"
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator)
            ++lineBreaks;
    }
    return lineBreaks >= 2;
}

// Where a block that starts at `begin` and may not reach past `limit` ends: never before the end of
// its first user-perceived character, and never between a character and its marks.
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
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(std::max(limit, begin));
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    if (characters.position() > begin)
        return characters.position();
    characters.setPosition(begin);
    return characters.toNextBoundary();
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
            if (after == text.size() || endsParagraph(QStringView(text).mid(i, after - i))) {
                next = after;
                break;
            }
            i = after;
        }
        for (;;) {
            // A block holds at least one character, however short the longest asked for.
            const qsizetype blockEnd =
                end - at > longest ? std::min(cut(text, at, at + std::max<qsizetype>(longest, 0)), end) : end;
            pieces.append({blank, text.mid(at, blockEnd - at)});
            if (blockEnd == end)
                break;
            at = blankEnd(text, blockEnd);
            blank = text.mid(blockEnd, at - blockEnd);
        }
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
