#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <limits>
#include <optional>

// The small value types that declarative views are built from: alignments, insets, fonts, fills.
// They are plain values compared member by member, so that two trees built from the same data are
// equal.
namespace widgetkit {

// An unbounded length, as in a frame whose maximum width is the whole space offered.
inline constexpr double infinity = std::numeric_limits<double>::infinity();

// The spacing a stack uses between its children when it is given none, and the length a spacer
// keeps at least.
inline constexpr double defaultSpacing = 8;

// The padding on every edge that `padding()` without a length adds.
inline constexpr double defaultPadding = 16;

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
    static constexpr Alignment trailing() {
        return {HorizontalAlignment::trailing, VerticalAlignment::center};
    }
    static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
    static constexpr Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
    static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
    static constexpr Alignment topTrailing() {
        return {HorizontalAlignment::trailing, VerticalAlignment::top};
    }
    static constexpr Alignment bottomLeading() {
        return {HorizontalAlignment::leading, VerticalAlignment::bottom};
    }
    static constexpr Alignment bottomTrailing() {
        return {HorizontalAlignment::trailing, VerticalAlignment::bottom};
    }

    bool operator==(const Alignment &) const = default;
};

// Insets of the four edges, in points. Layout runs left to right, so leading is left.
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    static constexpr EdgeInsets all(double length) { return {length, length, length, length}; }

    bool operator==(const EdgeInsets &) const = default;
};

// A point in a view's bounds as fractions of its width and height: (0, 0) is the top-leading
// corner, (1, 1) the bottom-trailing one.
struct UnitPoint {
    double x = 0.5;
    double y = 0.5;

    static constexpr UnitPoint topLeading() { return {0, 0}; }
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint topTrailing() { return {1, 0}; }
    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
    static constexpr UnitPoint bottomLeading() { return {0, 1}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    static constexpr UnitPoint bottomTrailing() { return {1, 1}; }

    bool operator==(const UnitPoint &) const = default;
};

// The system font at a size in layout units (pixels at a device pixel ratio of 1) and a weight, in
// its default design.
struct Font {
    enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

    double size = 17;
    Weight weight = Weight::regular;

    static constexpr Font system(double size, Weight weight = Weight::regular) { return {size, weight}; }

    bool operator==(const Font &) const = default;
};

// A gradient through its colours, evenly spread, along the line from startPoint to endPoint of the
// filled shape's bounds.
struct LinearGradient {
    QList<QColor> colors;
    UnitPoint startPoint = UnitPoint::top();
    UnitPoint endPoint = UnitPoint::bottom();

    bool operator==(const LinearGradient &) const = default;
};

// How a shape is filled: the non-zero rule unless eoFill, antialiased unless told otherwise.
struct FillStyle {
    bool eoFill = false;
    bool antialiased = true;

    bool operator==(const FillStyle &) const = default;
};

// A shadow cast by a view's drawn content: blurred by radius, moved by (x, y).
struct Shadow {
    QColor color = QColor(0, 0, 0, 85);
    double radius = 0;
    double x = 0;
    double y = 0;

    bool operator==(const Shadow &) const = default;
};

// A text that is a localisation key: it shows its translation, or the key as written where no
// translation exists.
struct LocalizedStringKey {
    QString key;

    explicit LocalizedStringKey(QString key) : key(std::move(key)) {}
    bool operator==(const LocalizedStringKey &) const = default;
};

// The system's named colours, in the light appearance.
namespace SystemColor {
QColor label();      // primary text
QColor gray();       // the standard gray
QColor background(); // the background of a card or screen
QColor separator();  // dividers
QColor clear();      // fully transparent
} // namespace SystemColor

} // namespace widgetkit
