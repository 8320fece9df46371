/*
 * Turns a text into the lines it shows in a given width, using QTextLayout, and keeps each result
 * in a per-object cache. TextLinesCache::lines builds the QFont, works out the line cap from the
 * limit and the height, and translates the text when it is localised. It then hands the text to
 * breakIntoLines, which lays it out, trims trailing whitespace from each line, and ends the last
 * line with an ellipsis when text is left over. Each line gets a baseline, and the whole result
 * gets a size. Results stay in a std::map for the cache's lifetime, so a returned reference stays
 * valid while further entries are added.
 */
#include "TextLines.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace widgetkit {

namespace {

// Any value outside the enumeration falls through to QFont::Normal.
QFont::Weight qweight(Font::Weight weight) {
    switch (weight) {
    case Font::Weight::ultraLight:
        return QFont::ExtraLight;
    case Font::Weight::thin:
        return QFont::Thin;
    case Font::Weight::light:
        return QFont::Light;
    case Font::Weight::regular:
        return QFont::Normal;
    case Font::Weight::medium:
        return QFont::Medium;
    case Font::Weight::semibold:
        return QFont::DemiBold;
    case Font::Weight::bold:
        return QFont::Bold;
    case Font::Weight::heavy:
        return QFont::ExtraBold;
    case Font::Weight::black:
        return QFont::Black;
    }
    return QFont::Normal;
}

// Wide enough for any line when the width is unbounded (QTextLayout takes no infinity).
constexpr double unboundedWidth = 1e6;

// Strips spaces and line separators from the end so they add nothing to the measured width, e.g.
// "ab  " becomes "ab". A text of only whitespace becomes empty.
QString withoutTrailingSpace(QString text) {
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].isSpace() || text[end - 1] == QChar::LineSeparator))
        --end;
    text.truncate(end);
    return text;
}

TextLines breakIntoLines(QString text, const QFont &font, int maxLines, double width) {
    TextLines result;
    // An empty text gives no lines and a size of 0×0.
    if (text.isEmpty())
        return result;
    // Newlines become Unicode line separators, so the whole text stays one paragraph of one layout
    // while still breaking there.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const bool unbounded = std::isinf(width);
    // A negative width is laid out as 0, which breaks the text wherever it can.
    const double lineWidth = unbounded ? unboundedWidth : std::max(0.0, width);

    QTextLayout layout(text, font);
    QTextOption option;
    // With no width bound the text never wraps, so lines end only at line separators.
    option.setWrapMode(unbounded ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<std::pair<int, int>> ranges;
    bool truncated = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        ranges.emplace_back(line.textStart(), line.textLength());
        // Reaching the cap stops the layout. The result counts as truncated only if characters
        // remain past this line, e.g. a 100-character text whose second and last allowed line ends
        // at 60.
        if (int(ranges.size()) == maxLines) {
            truncated = line.textStart() + line.textLength() < text.size();
            break;
        }
    }
    layout.endLayout();

    const QFontMetricsF metrics(font);
    double widest = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        QString shown = withoutTrailingSpace(text.mid(ranges[i].first, ranges[i].second));
        if (truncated && i + 1 == ranges.size()) {
            // The last line is rebuilt from everything still unshown, with separators turned into
            // spaces so the leftover lines run on as one, then elided to the line width.
            QString rest = text.mid(ranges[i].first);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString ellipsis(QChar(0x2026));
            shown = metrics.elidedText(rest, Qt::ElideRight, lineWidth);
            if (!shown.endsWith(ellipsis)) // the rest fitted: the cut fell on a line break
                shown = withoutTrailingSpace(shown) + ellipsis;
        }
        widest = std::max(widest, metrics.horizontalAdvance(shown));
        // Baselines step by the line spacing from the first ascent, e.g. ascent 15 and spacing 20
        // put the third line's baseline at 55.
        result.lines.push_back({shown, QPointF(0, double(i) * metrics.lineSpacing() + metrics.ascent())});
        result.shown.append(shown);
    }
    // Whole points, so that measuring again in the width answered breaks the lines the same way.
    result.size = QSizeF(std::ceil(widest), double(ranges.size()) * metrics.lineSpacing());
    return result;
}

} // namespace

QFont TextLinesCache::qfont(const Font &font) {
    QFont result;
    // The layout size is rounded to whole pixels and kept at least 1, e.g. 13.6 gives 14 and 0.3
    // gives 1.
    result.setPixelSize(std::max(1, int(std::lround(font.size))));
    result.setWeight(qweight(font.weight));
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

const TextLines &TextLinesCache::lines(const QString &content, bool localized, const Font &font,
                                       std::optional<int> lineLimit, double width, double height) {
    const QFont qf = qfont(font);
    // A limit of 0 or less still shows one line. No limit means no cap from the limit.
    int maxLines = lineLimit ? std::max(1, *lineLimit) : INT_MAX;
    if (!std::isinf(height)) {
        const double lineSpacing = QFontMetricsF(qf).lineSpacing();
        // The height allows as many whole lines as fit, e.g. height 60 with spacing 20 gives 3.
        // The small epsilon keeps a quotient like 2.9999999 from dropping to 2, and at least one
        // line is always allowed.
        maxLines = std::min(maxLines, std::max(1, int(std::floor(height / lineSpacing + 1e-6))));
    }
    // The key holds the capped line count rather than the height, so heights that allow the same
    // number of lines share one entry. It holds the font's unrounded size.
    const Key key{content, localized, font.size, int(font.weight), maxLines, width};
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    // A localised text is looked up under the "Localizable" context with its UTF-8 key.
    const QString text =
        localized ? QCoreApplication::translate("Localizable", content.toUtf8().constData()) : content;
    // emplace returns the inserted entry, whose reference the map keeps valid across later
    // insertions.
    return cache.emplace(key, breakIntoLines(text, qf, maxLines, width)).first->second;
}

} // namespace widgetkit
