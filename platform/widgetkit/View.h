#pragma once

#include "ViewTypes.h"

#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace widgetkit {

struct ViewNode;

// A fixed frame: the given width and height replace what the content would take; an absent one
// leaves that dimension to the content. The content sits in the frame by the alignment.
struct Frame {
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;
    Alignment alignment = Alignment::center();

    bool operator==(const Frame &) const = default;
};

// A flexible frame: the space offered is clamped between the minimum and the maximum (either may be
// `infinity`); with no space offered the ideal length is taken. The content sits in the frame by
// the alignment.
struct FlexibleFrame {
    std::optional<double> minWidth = std::nullopt;
    std::optional<double> idealWidth = std::nullopt;
    std::optional<double> maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt;
    std::optional<double> idealHeight = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
    Alignment alignment = Alignment::center();

    bool operator==(const FlexibleFrame &) const = default;
};

// A declarative view: an immutable value describing what to show. Modifiers return a new view
// that wraps this one; nothing is ever changed in place, so views are cheap to copy and share
// their parts. Two views are equal when they were built the same way from equal data.
class View {
public:
    // An empty view: takes no space and draws nothing.
    View();

    bool operator==(const View &other) const;

    // Layout modifiers.
    View frame(const Frame &frame) const;
    View frame(const FlexibleFrame &frame) const;
    View padding(double length = defaultPadding) const;
    View padding(const EdgeInsets &insets) const;

    // Drawing modifiers. A background is offered the size of this view and drawn behind it.
    View background(const View &background, Alignment alignment = Alignment::center()) const;
    View shadow(const Shadow &shadow) const;
    View shadow(const QColor &color, double radius, double x = 0, double y = 0) const;

    // The background of the whole widget: drawn behind everything, filling the widget's container
    // whatever the size of this view.
    View containerBackground(const View &background) const;

    // The URL the widget opens when a click lands on no link.
    View widgetURL(const QUrl &url) const;

    // Text settings inherited by every text inside this view that sets none of its own.
    View font(const Font &font) const;
    View foregroundColor(const QColor &color) const;
    View lineLimit(std::optional<int> lines) const;

    const ViewNode &node() const { return *node_; }
    explicit View(std::shared_ptr<const ViewNode> node);

private:
    std::shared_ptr<const ViewNode> node_;
};

// Building blocks.
View EmptyView();

// A plain text, shown as written.
View Text(const QString &verbatim);
// A localisable text: its translation in the current language, or the key where none exists.
View Text(const LocalizedStringKey &key);

// An image asset by name, found under the asset prefix of the container it is drawn in. A
// resizable image stretches to the space offered; otherwise it keeps its own size.
View Image(const QString &assetName, bool resizable = false);

// A thin line across the stack it stands in (horizontal in a vertical stack and outside stacks,
// vertical in a horizontal one).
View Divider();

// Flexible empty space along the axis of the stack it stands in, at least minLength long.
View Spacer(std::optional<double> minLength = std::nullopt);

// A colour filling the space offered.
View ColorView(const QColor &color);

// Children one over the other, first at the back, aligned within the largest.
View ZStack(std::vector<View> children, Alignment alignment = Alignment::center());
// Children top to bottom, aligned horizontally, `spacing` apart (the default spacing without one).
View VStack(std::vector<View> children, HorizontalAlignment alignment = HorizontalAlignment::center,
            std::optional<double> spacing = std::nullopt);
// Children leading to trailing, aligned vertically, `spacing` apart (the default spacing without
// one).
View HStack(std::vector<View> children, VerticalAlignment alignment = VerticalAlignment::center,
            std::optional<double> spacing = std::nullopt);

// A link: its label, which opens the URL when clicked.
View Link(const QUrl &destination, const View &label);

// The shape of the widget's container: a rounded rectangle filling the space offered, whose
// corners follow the container's corners (an inset shape gets correspondingly smaller corners).
class ContainerRelativeShape {
public:
    ContainerRelativeShape inset(double amount) const;
    View fill(const QColor &color, const FillStyle &style = {}) const;
    View fill(const LinearGradient &gradient, const FillStyle &style = {}) const;

private:
    double insetAmount = 0;
};

} // namespace widgetkit
