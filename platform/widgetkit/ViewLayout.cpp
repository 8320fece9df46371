/*
 * Lays out a View tree inside a widget container, then draws it, hit-tests it and lists its
 * placements. The ViewLayout constructor offers the root the container's size minus its content
 * margins. Layouter::measure answers the size a view takes for a proposal, caching answers by
 * node, proposal and environment id. Layouter::place then walks the tree again, building
 * PlacedView values that carry frames, text lines, shape paths and images, and sets aside the
 * first container background it meets. Stacks share their length through distribute both when
 * measuring and when placing, so the two passes agree. draw paints that background first and then
 * the tree, while render does the same into an image and cuts the corners.
 */
#include "ViewLayout.h"

#include "ImageAssets.h"
#include "ShadowPainter.h"
#include "TextLines.h"
#include "ViewNode.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace widgetkit {

namespace {

// Merges lambdas into one callable with all their call operators, which lets std::visit dispatch
// on each variant alternative.
template <class... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
// Spelled out for compilers without deduction for aggregates.
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

// The size a parent offers a child: an absent length asks for the child's ideal length; `infinity`
// asks how far it could grow.
struct Proposal {
    std::optional<double> width;
    std::optional<double> height;

    // Any axis other than horizontal counts as vertical here, so a depth stack reads height as its
    // length along.
    std::optional<double> along(Axis axis) const { return axis == Axis::horizontal ? width : height; }
    std::optional<double> across(Axis axis) const { return axis == Axis::horizontal ? height : width; }
    // Builds a proposal from lengths along and across an axis, e.g. vertical with along 100 and
    // across 40 gives width 40 and height 100.
    static Proposal on(Axis axis, std::optional<double> along, std::optional<double> across) {
        return axis == Axis::horizontal ? Proposal{along, across} : Proposal{across, along};
    }
};

double alongOf(QSizeF size, Axis axis) {
    return axis == Axis::horizontal ? size.width() : size.height();
}
double acrossOf(QSizeF size, Axis axis) {
    return axis == Axis::horizontal ? size.height() : size.width();
}

// What a view inherits from the views around it.
struct Environment {
    // The font texts get when no enclosing view sets one.
    Font font;
    // The colour texts get when no enclosing view sets one.
    QColor color = SystemColor::label();
    // Absent means texts may take as many lines as the height allows.
    std::optional<int> lineLimit;
    // The axis of the nearest stack: dividers and spacers lie along it.
    Axis stackAxis = Axis::depth;
    // Tells environments apart in the layout's cache of sizes: the same for every environment
    // derived by the same view from the same parent environment.
    int id = 0;
};

// The offset of a length within a space, e.g. space 100 and length 40 give 30 when centred and 60
// when trailing. It goes negative when the length exceeds the space.
double offsetFor(HorizontalAlignment alignment, double space, double length) {
    switch (alignment) {
    case HorizontalAlignment::leading:
        return 0;
    case HorizontalAlignment::center:
        return (space - length) / 2;
    case HorizontalAlignment::trailing:
        return space - length;
    }
    return 0;
}

double offsetFor(VerticalAlignment alignment, double space, double length) {
    switch (alignment) {
    case VerticalAlignment::top:
        return 0;
    case VerticalAlignment::center:
        return (space - length) / 2;
    case VerticalAlignment::bottom:
        return space - length;
    }
    return 0;
}

// The frame of a child of `size` inside `bounds`, placed by the alignment.
QRectF aligned(const QRectF &bounds, QSizeF size, Alignment alignment) {
    return {bounds.x() + offsetFor(alignment.horizontal, bounds.width(), size.width()),
            bounds.y() + offsetFor(alignment.vertical, bounds.height(), size.height()), size.width(),
            size.height()};
}

// An absent length stays absent, and the result is never below 0, e.g. 10 inset by 16 gives 0.
std::optional<double> inset(std::optional<double> length, double amount) {
    if (!length)
        return std::nullopt;
    return std::max(0.0, *length - amount);
}

// The maximum is applied before the minimum, so the minimum wins when the two cross, e.g. value 50
// with minimum 80 and maximum 60 gives 80.
double clampTo(double value, std::optional<double> minimum, std::optional<double> maximum) {
    if (maximum)
        value = std::min(value, *maximum);
    if (minimum)
        value = std::max(value, *minimum);
    return value;
}

// One dimension of a flexible frame: what the child is offered, and the frame's own length once
// the child has answered.
std::optional<double> flexibleProposal(std::optional<double> proposed, std::optional<double> minimum,
                                       std::optional<double> ideal, std::optional<double> maximum) {
    // The proposal is used if there is one, otherwise the ideal. The result is clamped to the
    // bounds, e.g. 300 offered with maximum 200 offers 200. With neither a proposal nor an ideal,
    // the child is asked for its own ideal.
    const std::optional<double> wanted = proposed ? proposed : ideal;
    if (!wanted)
        return std::nullopt;
    return clampTo(*wanted, minimum, maximum);
}

// The child's length is raised to the minimum, or to the space offered if smaller, and pushed
// toward the space up to the maximum. For example, child 40, offered 100, minimum 60 and maximum
// infinity give 60 and then 100, while with only minimum 60 the answer stays 60.
double flexibleLength(double child, std::optional<double> offered, std::optional<double> minimum,
                      std::optional<double> maximum) {
    const double space = offered ? *offered : child;
    double length = child;
    if (minimum)
        length = std::max(*minimum, std::min(length, space));
    if (maximum)
        length = std::min(*maximum, std::max(length, space));
    return length;
}

// What frames and padding offer their content, the same when measuring and when placing.
Proposal offeredInside(const Frame &frame, const Proposal &proposal) {
    // A fixed frame offers its own set lengths and passes the rest of the proposal through.
    return {frame.width ? frame.width : proposal.width, frame.height ? frame.height : proposal.height};
}

Proposal offeredInside(const FlexibleFrame &f, const Proposal &proposal) {
    return {flexibleProposal(proposal.width, f.minWidth, f.idealWidth, f.maxWidth),
            flexibleProposal(proposal.height, f.minHeight, f.idealHeight, f.maxHeight)};
}

Proposal offeredInside(const EdgeInsets &e, const Proposal &proposal) {
    // Padding offers what is left after the insets in each dimension. An absent length stays
    // absent.
    return {inset(proposal.width, e.leading + e.trailing), inset(proposal.height, e.top + e.bottom)};
}

// Both frame node kinds are reported as ViewKind::frame.
ViewKind kindOf(const ViewNode &node) {
    return std::visit(Overloaded{
                          [](const EmptyNode &) { return ViewKind::empty; },
                          [](const TextNode &) { return ViewKind::text; },
                          [](const ImageNode &) { return ViewKind::image; },
                          [](const DividerNode &) { return ViewKind::divider; },
                          [](const SpacerNode &) { return ViewKind::spacer; },
                          [](const ColorNode &) { return ViewKind::color; },
                          [](const ShapeNode &) { return ViewKind::shape; },
                          [](const StackNode &stack) {
                              return stack.axis == Axis::depth      ? ViewKind::zstack
                                     : stack.axis == Axis::vertical ? ViewKind::vstack
                                                                    : ViewKind::hstack;
                          },
                          [](const LinkNode &) { return ViewKind::link; },
                          [](const FixedFrameNode &) { return ViewKind::frame; },
                          [](const FlexibleFrameNode &) { return ViewKind::frame; },
                          [](const PaddingNode &) { return ViewKind::padding; },
                          [](const BackgroundNode &) { return ViewKind::background; },
                          [](const ShadowNode &) { return ViewKind::shadow; },
                          [](const ContainerBackgroundNode &) { return ViewKind::containerBackground; },
                          [](const WidgetURLNode &) { return ViewKind::widgetURL; },
                          [](const EnvironmentNode &) { return ViewKind::environment; },
                      },
                      node.kind);
}

// Only EmptyNode counts, and stacks neither space nor share length with such children.
bool isEmpty(const View &view) {
    return std::holds_alternative<EmptyNode>(view.node().kind);
}

} // namespace

// A view with its frame, and what drawing it needs, worked out during layout.
struct PlacedView {
    // Points into the View tree that ViewLayout::Private keeps alive for as long as the placement
    // exists.
    const ViewNode *node = nullptr;
    ViewKind kind = ViewKind::empty;
    QRectF frame;
    // Children in the order they are drawn, back to front.
    std::vector<PlacedView> children;
    // Texts: the font, colour and the lines as shown.
    QFont font;
    QColor color;
    TextLines text;
    // Shapes: the outline to fill.
    QPainterPath path;
    // Images: the picture, and where it was found.
    QImage image;
    QString assetPrefix;
};

namespace {

class Layouter {
public:
    // Keeps a reference, so the container must outlive the layouter, as ViewLayout's own copy
    // does.
    explicit Layouter(const WidgetContainer &container) : container(container) {}

    QSizeF measure(const View &view, const Proposal &proposal, const Environment &environment);
    PlacedView place(const View &view, const QRectF &frame, const Proposal &proposal,
                     const Environment &environment);

    // Set by the first container background that place() meets. Later ones are not drawn.
    std::optional<PlacedView> containerBackground;

private:
    const TextLines &textLines(const TextNode &node, const Proposal &proposal,
                               const Environment &environment);
    // Each child's size in a stack, with the size it was offered.
    struct Share {
        QSizeF size;
        Proposal offered;
    };
    std::vector<Share> distribute(const StackNode &stack, const Proposal &proposal,
                                  const Environment &environment);
    QSizeF measureUncached(const View &view, const Proposal &proposal, const Environment &environment);
    QSizeF measureImage(const ImageNode &node, const Proposal &proposal);
    QSizeF measureStack(const StackNode &node, const Proposal &proposal, const Environment &environment);
    void placeStack(PlacedView &placed, const StackNode &node, const Proposal &proposal,
                    const Environment &environment);
    QPainterPath shapePath(const ShapeNode &node, const QRectF &frame) const;
    Environment inner(const EnvironmentNode &node, const Environment &environment);
    Environment inStack(const StackNode &node, const Environment &environment);
    int derivedId(const Environment &parent, const void *origin);
    // Images are found under the container's asset prefix.
    QImage asset(const QString &name) { return ImageAssets::shared().image(container.assetPrefix, name); }
    QRectF containerRect() const { return {QPointF(0, 0), container.size}; }

    const WidgetContainer &container;
    TextLinesCache texts;
    // Stacks ask their children for sizes several times over, and nested stacks multiply that:
    // every size is worked out once. Keys: the view, the offered size (-1 for none), the
    // environment.
    std::map<std::tuple<const ViewNode *, double, double, int>, QSizeF> sizes;
    // Maps a parent environment id and the node deriving from it to the derived id, so the same
    // derivation gets the same id on every pass.
    std::map<std::pair<int, const void *>, int> environments;
};

int Layouter::derivedId(const Environment &parent, const void *origin) {
    // A new pair gets the next number, counting from 1 because the root environment is 0. A pair
    // already seen keeps its id.
    const auto [it, added] = environments.try_emplace({parent.id, origin}, int(environments.size()) + 1);
    return it->second;
}

Environment Layouter::inStack(const StackNode &node, const Environment &environment) {
    Environment result = environment;
    result.stackAxis = node.axis;
    result.id = derivedId(environment, &node);
    return result;
}

Environment Layouter::inner(const EnvironmentNode &node, const Environment &environment) {
    Environment result = environment;
    result.id = derivedId(environment, &node);
    // Only the one setting the node carries is changed. Everything else is inherited.
    std::visit(Overloaded{
                   [&](const Font &font) { result.font = font; },
                   [&](const QColor &color) { result.color = color; },
                   [&](const EnvironmentNode::LineLimit &limit) { result.lineLimit = limit.lines; },
               },
               node.setting);
    return result;
}

const TextLines &Layouter::textLines(const TextNode &node, const Proposal &proposal,
                                     const Environment &environment) {
    // An absent proposal is treated as infinite: the text does not wrap and its height sets no
    // line cap.
    return texts.lines(node.content, node.localized, environment.font, environment.lineLimit,
                       proposal.width.value_or(infinity), proposal.height.value_or(infinity));
}

// How a stack shares the length it is offered: the least flexible children are asked first, each
// offered an equal share of what is left, so that what they do not take goes to the more flexible
// ones.
std::vector<Layouter::Share> Layouter::distribute(const StackNode &stack, const Proposal &proposal,
                                                  const Environment &environment) {
    const Environment childEnvironment = inStack(stack, environment);
    // Children not asked below, such as empty ones in a linear stack, keep a size of 0×0 and the
    // stack's whole proposal.
    std::vector<Share> shares(stack.children.size(), Share{QSizeF(0, 0), proposal});
    const auto offer = [&](size_t i, const Proposal &offered) {
        shares[i] = {measure(stack.children[i], offered, childEnvironment), offered};
    };
    if (stack.axis == Axis::depth) {
        // A depth stack offers every child the whole proposal.
        for (size_t i = 0; i < stack.children.size(); ++i)
            offer(i, proposal);
        return shares;
    }

    const Axis axis = stack.axis;
    std::vector<size_t> shown;
    for (size_t i = 0; i < stack.children.size(); ++i)
        if (!isEmpty(stack.children[i]))
            shown.push_back(i);
    const std::optional<double> along = proposal.along(axis);
    const std::optional<double> across = proposal.across(axis);
    // With no length along the axis, every shown child is asked for its ideal size.
    if (!along) {
        for (size_t i : shown)
            offer(i, proposal);
        return shares;
    }

    const double spacing = stack.spacing.value_or(defaultSpacing);
    // Spacing goes only between shown children, e.g. 3 shown with spacing 8 and 100 offered leave
    // 84.
    double remaining = *along - spacing * double(shown.empty() ? 0 : shown.size() - 1);
    std::vector<std::pair<double, size_t>> flexibility;
    for (size_t i : shown) {
        // Each child's flexibility is how much its length grows from an offer of 0 to an offer of
        // infinity.
        const double least =
            alongOf(measure(stack.children[i], Proposal::on(axis, 0.0, across), childEnvironment), axis);
        const double most =
            alongOf(measure(stack.children[i], Proposal::on(axis, infinity, across), childEnvironment), axis);
        flexibility.emplace_back(most - least, i);
    }
    // The sort is stable, so children with equal flexibility are asked in stack order.
    std::stable_sort(flexibility.begin(), flexibility.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    size_t left = flexibility.size();
    for (const auto &[flex, i] : flexibility) {
        // Each child gets an equal share of what is left, never below 0. For example, with 84 left
        // and three children, the stiffest is offered 28; if it takes 20, the next two are offered
        // 32 each.
        const double share = std::max(0.0, remaining / double(left--));
        offer(i, Proposal::on(axis, share, across));
        remaining -= alongOf(shares[i].size, axis);
    }
    return shares;
}

QSizeF Layouter::measure(const View &view, const Proposal &proposal, const Environment &environment) {
    // The key uses -1 for an absent length. Since the node is keyed by address, a subtree reused
    // in several places shares its cached sizes.
    const std::tuple key{&view.node(), proposal.width.value_or(-1), proposal.height.value_or(-1),
                         environment.id};
    if (auto found = sizes.find(key); found != sizes.end())
        return found->second;
    const QSizeF size = measureUncached(view, proposal, environment);
    sizes.emplace(key, size);
    return size;
}

QSizeF Layouter::measureUncached(const View &view, const Proposal &proposal, const Environment &environment) {
    const auto orDefault = [&](double fallback) {
        return QSizeF(proposal.width.value_or(fallback), proposal.height.value_or(fallback));
    };
    return std::visit(
        Overloaded{
            [&](const EmptyNode &) { return QSizeF(0, 0); },
            [&](const TextNode &node) { return textLines(node, proposal, environment).size; },
            [&](const ImageNode &node) { return measureImage(node, proposal); },
            [&](const DividerNode &) {
                // A divider is 1 unit thick across the stack's axis and takes the proposal along
                // it, or 0 when there is none. Outside stacks it lies horizontally.
                if (environment.stackAxis == Axis::horizontal)
                    return QSizeF(1, proposal.height.value_or(0));
                return QSizeF(proposal.width.value_or(0), 1);
            },
            [&](const SpacerNode &node) {
                // A spacer takes at least its minimum length, or the default spacing, along the
                // stack and nothing across it. Outside a stack it takes the proposal, or 0 where
                // none is offered.
                const double least = node.minLength.value_or(defaultSpacing);
                switch (environment.stackAxis) {
                case Axis::horizontal:
                    return QSizeF(std::max(least, proposal.width.value_or(least)), 0);
                case Axis::vertical:
                    return QSizeF(0, std::max(least, proposal.height.value_or(least)));
                case Axis::depth:
                    break;
                }
                return orDefault(0);
            },
            [&](const ColorNode &) { return orDefault(10); },
            [&](const ShapeNode &) { return orDefault(10); },
            [&](const StackNode &node) { return measureStack(node, proposal, environment); },
            [&](const LinkNode &node) { return measure(node.label, proposal, environment); },
            [&](const FixedFrameNode &node) {
                const QSizeF child = measure(node.content, offeredInside(node.frame, proposal), environment);
                // The frame's set lengths replace the child's, and unset ones follow the child.
                return QSizeF(node.frame.width.value_or(child.width()),
                              node.frame.height.value_or(child.height()));
            },
            [&](const FlexibleFrameNode &node) {
                const FlexibleFrame &f = node.frame;
                const Proposal inner = offeredInside(f, proposal);
                const QSizeF child = measure(node.content, inner, environment);
                return QSizeF(flexibleLength(child.width(), inner.width, f.minWidth, f.maxWidth),
                              flexibleLength(child.height(), inner.height, f.minHeight, f.maxHeight));
            },
            [&](const PaddingNode &node) {
                const EdgeInsets &e = node.insets;
                // The insets are added back to whatever the content took.
                return measure(node.content, offeredInside(e, proposal), environment) +
                       QSizeF(e.leading + e.trailing, e.top + e.bottom);
            },
            [&](const BackgroundNode &node) { return measure(node.content, proposal, environment); },
            [&](const ShadowNode &node) { return measure(node.content, proposal, environment); },
            [&](const ContainerBackgroundNode &node) { return measure(node.content, proposal, environment); },
            [&](const WidgetURLNode &node) { return measure(node.content, proposal, environment); },
            [&](const EnvironmentNode &node) {
                return measure(node.content, proposal, inner(node, environment));
            },
        },
        view.node().kind);
}

QSizeF Layouter::measureImage(const ImageNode &node, const Proposal &proposal) {
    const QImage image = asset(node.name);
    // A missing asset measures 0×0. A found one measures in device-independent units, so a 2×
    // image of 80 pixels measures 40.
    const QSizeF natural = image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
    if (!node.resizable)
        return natural;
    // A resizable image takes the proposal in each offered dimension and its natural size in the
    // others.
    return QSizeF(proposal.width.value_or(natural.width()), proposal.height.value_or(natural.height()));
}

QSizeF Layouter::measureStack(const StackNode &node, const Proposal &proposal,
                              const Environment &environment) {
    const std::vector<Share> shares = distribute(node, proposal, environment);
    if (node.axis == Axis::depth) {
        // A depth stack is as wide as its widest child and as tall as its tallest.
        QSizeF size(0, 0);
        for (const Share &child : shares)
            size = size.expandedTo(child.size);
        return size;
    }
    double along = 0;
    double across = 0;
    int shown = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        if (isEmpty(node.children[i]))
            continue;
        ++shown;
        along += alongOf(shares[i].size, node.axis);
        across = std::max(across, acrossOf(shares[i].size, node.axis));
    }
    if (shown > 1)
        along += node.spacing.value_or(defaultSpacing) * (shown - 1);
    // Lengths are summed along the axis, the largest is taken across it, and the pair is turned
    // back into width and height.
    return node.axis == Axis::horizontal ? QSizeF(along, across) : QSizeF(across, along);
}

// A shape's corners follow the container's where it reaches the container's edge.
QPainterPath Layouter::shapePath(const ShapeNode &node, const QRectF &frame) const {
    // The inset shrinks the frame on every side.
    const QRectF shape = frame.adjusted(node.inset, node.inset, -node.inset, -node.inset);
    const QRectF outer = containerRect();
    // The distance is to the nearest container edge and counts as 0 when the shape overhangs one.
    const double distance =
        std::max(0.0, std::min({shape.left() - outer.left(), shape.top() - outer.top(),
                                outer.right() - shape.right(), outer.bottom() - shape.bottom()}));
    // The corner radius shrinks by that distance, e.g. container radius 20 with the shape 6 from
    // an edge gives 14, and 25 away gives square corners.
    const double radius = std::max(0.0, container.cornerRadius - distance);
    QPainterPath path;
    path.setFillRule(node.style.eoFill ? Qt::OddEvenFill : Qt::WindingFill);
    path.addRoundedRect(shape, radius, radius);
    return path;
}

void Layouter::placeStack(PlacedView &placed, const StackNode &node, const Proposal &proposal,
                          const Environment &environment) {
    const QRectF &frame = placed.frame;
    const Environment childEnvironment = inStack(node, environment);
    // This repeats the measuring pass with the same inputs, so the sizes come from the cache and
    // match what was measured.
    const std::vector<Share> shares = distribute(node, proposal, environment);
    const double spacing = node.spacing.value_or(defaultSpacing);
    double along = 0;
    // Empty children still get a frame at the current position but do not move it forward.
    for (size_t i = 0; i < node.children.size(); ++i) {
        const View &content = node.children[i];
        const QSizeF size = shares[i].size;
        QRectF bounds;
        switch (node.axis) {
        case Axis::depth:
            bounds = aligned(frame, size, node.alignment);
            break;
        case Axis::vertical:
            bounds = QRectF(frame.x() + offsetFor(node.alignment.horizontal, frame.width(), size.width()),
                            frame.y() + along, size.width(), size.height());
            break;
        case Axis::horizontal:
            bounds = QRectF(frame.x() + along,
                            frame.y() + offsetFor(node.alignment.vertical, frame.height(), size.height()),
                            size.width(), size.height());
            break;
        }
        // Each child is placed with the very proposal it was measured with, so texts break the
        // same way in both passes.
        placed.children.push_back(place(content, bounds, shares[i].offered, childEnvironment));
        if (node.axis != Axis::depth && !isEmpty(content))
            along += alongOf(size, node.axis) + spacing;
    }
}

PlacedView Layouter::place(const View &view, const QRectF &frame, const Proposal &proposal,
                           const Environment &environment) {
    PlacedView placed;
    placed.node = &view.node();
    placed.kind = kindOf(view.node());
    placed.frame = frame;
    // A child placed inside `bounds` by the alignment, offered `inner`.
    const auto child = [&](const View &content, const QRectF &bounds, const Proposal &inner,
                           Alignment alignment, const Environment &childEnvironment) {
        // The child is sized first for the inner proposal, then aligned within the bounds at that
        // size.
        const QSizeF size = measure(content, inner, childEnvironment);
        placed.children.push_back(place(content, aligned(bounds, size, alignment), inner, childEnvironment));
    };
    std::visit(
        Overloaded{
            [&](const EmptyNode &) {},
            [&](const TextNode &node) {
                // The lines are copied into the placement, so drawing does not depend on the
                // layouter's cache.
                placed.text = textLines(node, proposal, environment);
                placed.font = TextLinesCache::qfont(environment.font);
                placed.color = environment.color;
            },
            [&](const ImageNode &node) {
                placed.image = asset(node.name);
                placed.assetPrefix = container.assetPrefix;
            },
            [&](const DividerNode &) {},
            [&](const SpacerNode &) {},
            [&](const ColorNode &) {},
            [&](const ShapeNode &node) { placed.path = shapePath(node, frame); },
            [&](const StackNode &node) { placeStack(placed, node, proposal, environment); },
            [&](const LinkNode &node) {
                // A link's label takes the link's whole frame.
                placed.children.push_back(place(node.label, frame, proposal, environment));
            },
            [&](const FixedFrameNode &node) {
                child(node.content, frame, offeredInside(node.frame, proposal), node.frame.alignment,
                      environment);
            },
            [&](const FlexibleFrameNode &node) {
                child(node.content, frame, offeredInside(node.frame, proposal), node.frame.alignment,
                      environment);
            },
            [&](const PaddingNode &node) {
                const EdgeInsets &e = node.insets;
                const QRectF bounds = frame.adjusted(e.leading, e.top, -e.trailing, -e.bottom);
                // The content sits at the top-leading corner of the inset frame, which matches its
                // size when it took the whole inner proposal.
                child(node.content, bounds, offeredInside(e, proposal), Alignment::topLeading(), environment);
            },
            [&](const BackgroundNode &node) {
                // The background is offered exactly the content's frame and placed first, so it is
                // drawn behind the content.
                child(node.background, frame, Proposal{frame.width(), frame.height()}, node.alignment,
                      environment);
                placed.children.push_back(place(node.content, frame, proposal, environment));
            },
            [&](const ShadowNode &node) {
                placed.children.push_back(place(node.content, frame, proposal, environment));
            },
            [&](const ContainerBackgroundNode &node) {
                // Only the first container background reached in placement order is kept. The
                // content is placed either way.
                if (!containerBackground) {
                    const QRectF whole = containerRect();
                    const Proposal offered{whole.width(), whole.height()};
                    const QSizeF size = measure(node.background, offered, environment);
                    // The background is centred in the whole container, margins included, not in
                    // the content area.
                    containerBackground = place(node.background, aligned(whole, size, Alignment::center()),
                                                offered, environment);
                }
                placed.children.push_back(place(node.content, frame, proposal, environment));
            },
            [&](const WidgetURLNode &node) {
                placed.children.push_back(place(node.content, frame, proposal, environment));
            },
            [&](const EnvironmentNode &node) {
                placed.children.push_back(place(node.content, frame, proposal, inner(node, environment)));
            },
        },
        view.node().kind);
    return placed;
}

void collect(const PlacedView &placed, std::vector<Placement> &into) {
    // A placement carries the shown text lines, which are empty for views other than text, and the
    // URL of a link or widget URL node.
    Placement placement{placed.kind, placed.frame, placed.text.shown, {}};
    if (const auto *link = std::get_if<LinkNode>(&placed.node->kind))
        placement.url = link->url;
    else if (const auto *url = std::get_if<WidgetURLNode>(&placed.node->kind))
        placement.url = url->url;
    into.push_back(std::move(placement));
    // Parents are listed before their children, in drawing order.
    for (const PlacedView &child : placed.children)
        collect(child, into);
}

void drawPlaced(QPainter &painter, const PlacedView &placed);

void drawChildren(QPainter &painter, const PlacedView &placed) {
    for (const PlacedView &child : placed.children)
        drawPlaced(painter, child);
}

// Each view draws itself and then its children, so later children cover earlier ones.
void drawPlaced(QPainter &painter, const PlacedView &placed) {
    std::visit(
        Overloaded{
            [&](const TextNode &) {
                painter.setFont(placed.font);
                painter.setPen(placed.color);
                for (const TextLines::Line &line : placed.text.lines)
                    painter.drawText(placed.frame.topLeft() + line.baseline, line.text);
            },
            [&](const ImageNode &node) {
                if (placed.image.isNull())
                    return;
                // Scaled once to the pixels it covers, then drawn without resampling.
                const QRectF pixels = painter.deviceTransform().mapRect(placed.frame);
                const QImage scaled =
                    ImageAssets::shared().scaled(placed.assetPrefix, node.name, pixels.size().toSize());
                if (scaled.isNull())
                    return;
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(placed.frame, scaled);
            },
            [&](const DividerNode &) { painter.fillRect(placed.frame, SystemColor::separator()); },
            [&](const ColorNode &node) { painter.fillRect(placed.frame, node.color); },
            [&](const ShapeNode &node) {
                // Saving and restoring keeps the brush, pen and antialiasing hint from reaching
                // views drawn later.
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing, node.style.antialiased);
                painter.setPen(Qt::NoPen);
                std::visit(Overloaded{
                               [&](const QColor &color) { painter.setBrush(color); },
                               [&](const LinearGradient &gradient) {
                                   const QRectF box = placed.path.boundingRect();
                                   // Unit points are relative to the path's bounding box, e.g.
                                   // (0.5, 1) is the middle of its bottom edge.
                                   const auto at = [&](UnitPoint p) {
                                       return QPointF(box.x() + p.x * box.width(),
                                                      box.y() + p.y * box.height());
                                   };
                                   QLinearGradient fill(at(gradient.startPoint), at(gradient.endPoint));
                                   const qsizetype count = gradient.colors.size();
                                   // Colours are spread evenly over the gradient, e.g. three
                                   // colours sit at 0, 0.5 and 1. A single colour sits at 0.
                                   for (qsizetype i = 0; i < count; ++i)
                                       fill.setColorAt(count == 1 ? 0 : double(i) / double(count - 1),
                                                       gradient.colors[i]);
                                   painter.setBrush(fill);
                               },
                           },
                           node.fill);
                painter.drawPath(placed.path);
                painter.restore();
            },
            [&](const ShadowNode &node) {
                // The children are painted into the shadow's layer only to cast the shadow. They
                // are drawn for real over it by drawChildren below.
                ShadowPainter::paint(painter, placed.frame, node.shadow,
                                     [&](QPainter &layer) { drawChildren(layer, placed); });
            },
            [&](const auto &) {},
        },
        placed.node->kind);
    drawChildren(painter, placed);
}

void linksIn(const PlacedView &placed, QPointF point, std::optional<QUrl> &found) {
    // Every view is visited and a match overwrites earlier ones, so the innermost or last-placed
    // link containing the point wins.
    if (const auto *link = std::get_if<LinkNode>(&placed.node->kind); link && placed.frame.contains(point))
        found = link->url;
    for (const PlacedView &child : placed.children)
        linksIn(child, point, found);
}

// The first widget URL in pre-order wins, so an outer one takes precedence over inner ones.
std::optional<QUrl> widgetURLIn(const PlacedView &placed) {
    if (const auto *url = std::get_if<WidgetURLNode>(&placed.node->kind))
        return url->url;
    for (const PlacedView &child : placed.children)
        if (auto found = widgetURLIn(child))
            return found;
    return std::nullopt;
}

} // namespace

struct ViewLayout::Private {
    View view;
    WidgetContainer container;
    std::optional<PlacedView> containerBackground;
    PlacedView root;
};

ViewLayout::ViewLayout(const View &view, const WidgetContainer &container)
    : d(std::make_unique<Private>(Private{view, container, std::nullopt, {}})) {
    Layouter layouter(d->container);
    const EdgeInsets &margins = container.contentMargins;
    const QRectF area = QRectF(QPointF(0, 0), container.size)
                            .adjusted(margins.leading, margins.top, -margins.trailing, -margins.bottom);
    // Margins larger than the container offer 0 rather than a negative length.
    const Proposal offered{std::max(0.0, area.width()), std::max(0.0, area.height())};
    // The root environment has id 0 and default text settings.
    const Environment environment;
    const QSizeF size = layouter.measure(d->view, offered, environment);
    // The root is measured at the margin area's size and centred in that area.
    d->root = layouter.place(d->view, aligned(area, size, Alignment::center()), offered, environment);
    d->containerBackground = std::move(layouter.containerBackground);
}

ViewLayout::~ViewLayout() = default;
// A moved-from layout holds no Private, so only destruction or assignment is valid on it.
ViewLayout::ViewLayout(ViewLayout &&) noexcept = default;
ViewLayout &ViewLayout::operator=(ViewLayout &&) noexcept = default;

const WidgetContainer &ViewLayout::container() const {
    return d->container;
}

std::vector<Placement> ViewLayout::placements() const {
    std::vector<Placement> placements;
    // The container background comes first in the list, as it is drawn first.
    if (d->containerBackground)
        collect(*d->containerBackground, placements);
    collect(d->root, placements);
    return placements;
}

std::optional<QUrl> ViewLayout::linkAt(QPointF point) const {
    std::optional<QUrl> found;
    linksIn(d->root, point, found);
    return found;
}

std::optional<QUrl> ViewLayout::widgetURL() const {
    return widgetURLIn(d->root);
}

void ViewLayout::draw(QPainter &painter) const {
    if (d->containerBackground)
        drawPlaced(painter, *d->containerBackground);
    drawPlaced(painter, d->root);
}

QImage ViewLayout::render(qreal devicePixelRatio) const {
    // The image's pixel size is the container size times the ratio, e.g. 170×170 at 2 gives
    // 340×340.
    const QSize pixels = (d->container.size * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // The image starts transparent, so anything left undrawn shows through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    if (const double radius = d->container.cornerRadius; radius > 0) {
        // The widget's rounded corners, cut with antialiasing (a clip path would leave them jagged),
        // touching only the four corner squares.
        const QRectF whole(QPointF(0, 0), d->container.size);
        QPainterPath corners;
        corners.addRoundedRect(whole, radius, radius);
        // Each corner square is one unit larger than the radius rounded up, e.g. radius 20.5 gives
        // 22.
        const int side = int(std::ceil(radius)) + 1;
        const QRect bounds = whole.toAlignedRect();
        QRegion squares;
        // QRect::right() is the last column inside the rect, so right() - side + 1 makes each
        // square end flush with the edge.
        for (const QPoint &corner : {bounds.topLeft(), QPoint(bounds.right() - side + 1, bounds.top()),
                                     QPoint(bounds.left(), bounds.bottom() - side + 1),
                                     QPoint(bounds.right() - side + 1, bounds.bottom() - side + 1)})
            squares += QRect(corner, QSize(side, side));
        painter.setClipRegion(squares);
        // DestinationIn keeps what was drawn only where the rounded rectangle covers it, scaled by
        // its antialiased coverage, and clears the rest of each corner square.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(corners);
    }
    return image;
}

} // namespace widgetkit
