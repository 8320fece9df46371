#include "ApertiumFormat.h"

QString ApertiumFormat::escape(const QString &text) {
    static const QString reserved = QStringLiteral("[]\\^$@*/<>{}#");
    QString stream;
    stream.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        if (c == u'~') {
            stream += QStringLiteral("[~]");
            continue;
        }
        if (c == QChar(0)) {
            stream += u' '; // the stream's block separator; in the text, a separator too
            continue;
        }
        if (reserved.contains(c))
            stream += u'\\';
        stream += c;
    }
    return stream;
}

QString ApertiumFormat::unescape(const QString &stream) {
    QString text;
    text.reserve(stream.size());
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const QChar c = stream.at(i);
        if (c == u'\\' && i + 1 < stream.size())
            text += stream.at(++i);
        else if (c != u'[' && c != u']')
            text += c;
    }
    return text;
}

QString ApertiumFormat::block(const QString &text) {
    return escape(text) + QStringLiteral(".[]");
}

QString ApertiumFormat::text(const QString &translatedBlock) {
    QString stream = translatedBlock;
    const qsizetype end = stream.lastIndexOf(QStringLiteral(".[]"));
    // The full stop is the closing one unless a backslash escapes it, and a backslash before it may
    // itself be escaped: only an odd run of them escapes the stop.
    qsizetype backslashes = 0;
    while (end - backslashes > 0 && stream.at(end - backslashes - 1) == u'\\')
        ++backslashes;
    if (end >= 0 && backslashes % 2 == 0)
        stream.remove(end, 3);
    return unescape(stream);
}
