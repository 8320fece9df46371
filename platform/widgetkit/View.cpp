/*
 * Builds View values. Each building block or modifier wraps its arguments, along with the view it
 * modifies, in a new ViewNode that is held const through a shared_ptr, so views share subtrees
 * instead of copying them. Every empty view points at one static node, and equality tries pointer
 * identity before comparing node contents. ContainerRelativeShape only accumulates an inset until
 * one of its fill calls turns it into a shape view.
 */
#include "View.h"

#include "ViewNode.h"

namespace widgetkit {

namespace {

// Moves the node kind into a fresh const ViewNode, which the returned View shares with every copy
// of it.
template <typename Kind> View make(Kind kind) {
    return View(std::make_shared<const ViewNode>(ViewNode{std::move(kind)}));
}

// One shared empty node: most trees hold many empty views (absent backgrounds, placeholders).
const std::shared_ptr<const ViewNode> &emptyNode() {
    // A function-local static is created once, on first use, even when threads race to it.
    static const auto node = std::make_shared<const ViewNode>(ViewNode{EmptyNode{}});
    return node;
}

} // namespace

View::View() : node_(emptyNode()) {}

View::View(std::shared_ptr<const ViewNode> node) : node_(std::move(node)) {}

bool View::operator==(const View &other) const {
    // Views sharing a node are equal at once. Otherwise ViewNode's operator== compares the two
    // trees by content.
    return node_ == other.node_ || *node_ == *other.node_;
}

View View::frame(const Frame &frame) const {
    return make(FixedFrameNode{*this, frame});
}

View View::frame(const FlexibleFrame &frame) const {
    return make(FlexibleFrameNode{*this, frame});
}

View View::padding(double length) const {
    // The same length is applied on all four edges.
    return padding(EdgeInsets::all(length));
}

View View::padding(const EdgeInsets &insets) const {
    return make(PaddingNode{*this, insets});
}

View View::background(const View &background, Alignment alignment) const {
    return make(BackgroundNode{*this, background, alignment});
}

View View::shadow(const Shadow &shadow) const {
    return make(ShadowNode{*this, shadow});
}

View View::shadow(const QColor &color, double radius, double x, double y) const {
    return shadow(Shadow{color, radius, x, y});
}

View View::containerBackground(const View &background) const {
    return make(ContainerBackgroundNode{*this, background});
}

View View::widgetURL(const QUrl &url) const {
    return make(WidgetURLNode{*this, url});
}

View View::font(const Font &font) const {
    // Each text setting gets its own EnvironmentNode, and the variant alternative is chosen by the
    // argument's type, so font(...).foregroundColor(...) nests two nodes.
    return make(EnvironmentNode{*this, font});
}

View View::foregroundColor(const QColor &color) const {
    return make(EnvironmentNode{*this, color});
}

View View::lineLimit(std::optional<int> lines) const {
    return make(EnvironmentNode{*this, EnvironmentNode::LineLimit{lines}});
}

View EmptyView() {
    return View();
}

View Text(const QString &verbatim) {
    return make(TextNode{verbatim, false});
}

View Text(const LocalizedStringKey &key) {
    return make(TextNode{key.key, true});
}

View Image(const QString &assetName, bool resizable) {
    return make(ImageNode{assetName, resizable});
}

View Divider() {
    return make(DividerNode{});
}

View Spacer(std::optional<double> minLength) {
    return make(SpacerNode{minLength});
}

View ColorView(const QColor &color) {
    return make(ColorNode{color});
}

View ZStack(std::vector<View> children, Alignment alignment) {
    // A ZStack lies on the depth axis and takes no spacing.
    return make(StackNode{Axis::depth, alignment, std::nullopt, std::move(children)});
}

View VStack(std::vector<View> children, HorizontalAlignment alignment, std::optional<double> spacing) {
    // Only the horizontal part of the alignment comes from the caller. The vertical part is fixed
    // at centre.
    return make(
        StackNode{Axis::vertical, {alignment, VerticalAlignment::center}, spacing, std::move(children)});
}

View HStack(std::vector<View> children, VerticalAlignment alignment, std::optional<double> spacing) {
    // Only the vertical part of the alignment comes from the caller. The horizontal part is fixed
    // at centre.
    return make(
        StackNode{Axis::horizontal, {HorizontalAlignment::center, alignment}, spacing, std::move(children)});
}

View Link(const QUrl &destination, const View &label) {
    return make(LinkNode{destination, label});
}

ContainerRelativeShape ContainerRelativeShape::inset(double amount) const {
    ContainerRelativeShape shape = *this;
    // Insets add up, e.g. inset(4).inset(2) gives 6.
    shape.insetAmount += amount;
    return shape;
}

View ContainerRelativeShape::fill(const QColor &color, const FillStyle &style) const {
    // The fill takes the inset accumulated so far. The rounded outline itself is worked out at
    // layout time.
    return make(ShapeNode{insetAmount, color, style});
}

View ContainerRelativeShape::fill(const LinearGradient &gradient, const FillStyle &style) const {
    return make(ShapeNode{insetAmount, gradient, style});
}

} // namespace widgetkit
