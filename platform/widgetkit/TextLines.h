#pragma once

#include "ViewTypes.h"

#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace widgetkit {

// A text broken into the lines it shows in a given width: wrapped at word boundaries (inside a
// word only where a word is wider than the line), at most as many lines as the limit and the
// height allow, the last shown line cut short with an ellipsis when text is left over.
struct TextLines {
    struct Line {
        QString text;
        QPointF baseline; // from the top-leading corner of the text's frame
    };
    std::vector<Line> lines;
    QStringList shown;
    QSizeF size{0, 0};
};

// Text lines worked out once per text, font, limit and space, for the many times a layout asks.
class TextLinesCache {
public:
    const TextLines &lines(const QString &content, bool localized, const Font &font,
                           std::optional<int> lineLimit, double width, double height);

    // The system font at this size and weight, without hinting, so that a text measures the same at
    // every device pixel ratio. The size is in layout units (pixels at a device pixel ratio of 1) and
    // is set as the font's pixel size, not as a typographic point size.
    static QFont qfont(const Font &font);

private:
    using Key = std::tuple<QString, bool, double, int, int, double>;
    std::map<Key, TextLines> cache;
};

} // namespace widgetkit
