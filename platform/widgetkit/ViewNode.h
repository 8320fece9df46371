/*
 * Defines the closed set of node kinds a View can hold, gathered in ViewNode's single variant.
 * Leaf kinds carry only their own data. Each modifier kind wraps one content View together with
 * the one setting it applies, so a tree is built by nesting modifiers around leaves. Every kind
 * defaults its equality to a member-by-member comparison, so two trees built from the same data
 * compare equal.
 */
#pragma once

#include "View.h"

#include <variant>

// What a View holds: one of the kinds below. Private to the view library (View.cpp and the
// layout); callers build views through View.h.
namespace widgetkit {

struct EmptyNode {
    bool operator==(const EmptyNode &) const = default;
};

struct TextNode {
    QString content;
    bool localized = false;
    bool operator==(const TextNode &) const = default;
};

struct ImageNode {
    QString name;
    bool resizable = false;
    bool operator==(const ImageNode &) const = default;
};

struct DividerNode {
    bool operator==(const DividerNode &) const = default;
};

struct SpacerNode {
    // Unset when no minimum was given; the spacer then keeps at least defaultSpacing.
    std::optional<double> minLength;
    bool operator==(const SpacerNode &) const = default;
};

struct ColorNode {
    QColor color;
    bool operator==(const ColorNode &) const = default;
};

struct ShapeNode {
    double inset = 0;
    // Either a solid colour or a gradient spread over the shape's bounds.
    std::variant<QColor, LinearGradient> fill;
    FillStyle style;
    bool operator==(const ShapeNode &) const = default;
};

// One StackNode serves all three stack kinds, and its axis tells which one it is.
enum class Axis { horizontal, vertical, depth };

struct StackNode {
    Axis axis = Axis::vertical;
    Alignment alignment;
    // Unset means the stack puts defaultSpacing between its children.
    std::optional<double> spacing;
    std::vector<View> children;
    bool operator==(const StackNode &) const = default;
};

struct LinkNode {
    QUrl url;
    View label;
    bool operator==(const LinkNode &) const = default;
};

struct FixedFrameNode {
    View content;
    Frame frame;
    bool operator==(const FixedFrameNode &) const = default;
};

struct FlexibleFrameNode {
    View content;
    FlexibleFrame frame;
    bool operator==(const FlexibleFrameNode &) const = default;
};

struct PaddingNode {
    View content;
    EdgeInsets insets;
    bool operator==(const PaddingNode &) const = default;
};

struct BackgroundNode {
    View content;
    View background;
    Alignment alignment;
    bool operator==(const BackgroundNode &) const = default;
};

struct ShadowNode {
    View content;
    Shadow shadow;
    bool operator==(const ShadowNode &) const = default;
};

struct ContainerBackgroundNode {
    View content;
    View background;
    bool operator==(const ContainerBackgroundNode &) const = default;
};

struct WidgetURLNode {
    View content;
    QUrl url;
    bool operator==(const WidgetURLNode &) const = default;
};

// A text setting passed down to the texts inside; each modifier sets exactly one of them.
struct EnvironmentNode {
    struct LineLimit {
        std::optional<int> lines;
        bool operator==(const LineLimit &) const = default;
    };
    View content;
    // A LineLimit whose lines is unset is still a setting, distinct from having no environment
    // node at all.
    std::variant<Font, QColor, LineLimit> setting;
    bool operator==(const EnvironmentNode &) const = default;
};

struct ViewNode {
    // A default-constructed ViewNode holds EmptyNode, because it is the first alternative.
    std::variant<EmptyNode, TextNode, ImageNode, DividerNode, SpacerNode, ColorNode, ShapeNode, StackNode,
                 LinkNode, FixedFrameNode, FlexibleFrameNode, PaddingNode, BackgroundNode, ShadowNode,
                 ContainerBackgroundNode, WidgetURLNode, EnvironmentNode>
        kind;
    // Two nodes are equal only when they hold the same alternative with equal members.
    bool operator==(const ViewNode &) const = default;
};

} // namespace widgetkit
