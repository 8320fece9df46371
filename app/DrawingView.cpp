#include "DrawingView.h"

#include "Console.h"
#include "Text.h"
#include "removePunctuation.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor blockColor = QColor::fromRgbF(0, 0.4f, 0.3f, 0.12f);
const QColor lineColor = QColor::fromRgbF(0.7f, 0, 0.3f, 0.18f);
const QColor elementColor = QColor::fromRgbF(0.3f, 0, 0.9f, 0.23f);

// Fills only, as a closed four-point path with the non-zero rule.
void fillBox(QPainter &painter, const QRectF &box, const QColor &color) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.bottomRight());
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    painter.fillPath(path, color);
}

// Containment with touching edges allowed, also for boxes without area.
bool containsRect(const QRectF &outer, const QRectF &inner) {
    const QRectF a = outer.normalized();
    const QRectF b = inner.normalized();
    return b.left() >= a.left() && b.right() <= a.right() && b.top() >= a.top() && b.bottom() <= a.bottom();
}

// The search words: lower-cased, split on spaces only, without the listed punctuation.
QStringList searchWords(const QString &highlightText) {
    QStringList words = Text::lowercased(highlightText).split(u' ', Qt::SkipEmptyParts);
    for (QString &word : words)
        word = removePunctuation(word);
    return words;
}

// Whole-text equality: a word never matches part of an element.
bool matches(const QStringList &words, const QString &elementText) {
    const QString normalized = removePunctuation(Text::lowercased(elementText));
    return std::ranges::any_of(words,
                               [&](const QString &word) { return Text::canonicallyEqual(word, normalized); });
}

struct TextAttributes {
    QFont font;
    QColor foreground;
    QColor background;
};

// One line of text with its top-left corner at the point, over its background when it has one.
void drawText(QPainter &painter, const QString &text, QPointF topLeft, const TextAttributes &attributes) {
    const QFontMetricsF metrics(attributes.font, painter.device());
    if (attributes.background.alpha() > 0)
        painter.fillRect(QRectF(topLeft, QSizeF(metrics.horizontalAdvance(text), metrics.height())),
                         attributes.background);
    painter.setFont(attributes.font);
    painter.setPen(attributes.foreground);
    painter.drawText(topLeft + QPointF(0, metrics.ascent()), text);
}

} // namespace

DrawingView::DrawingView(QWidget *parent) : QWidget(parent) {}

void DrawingView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!painter.isActive())
        return;
    const qreal ratio = devicePixelRatioF();
    if (needsDraw || drawing.size() != size() * ratio || drawing.devicePixelRatio() != ratio) {
        drawing = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        drawing.setDevicePixelRatio(ratio);
        draw();
        needsDraw = false;
    }
    // What lies beneath a widget that does not fill its background is repainted before this runs,
    // so the dirty area starts out clear.
    painter.drawImage(QPointF(0, 0), drawing);
}

void DrawingView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    needsDraw = true;
}

void DrawingView::draw() {
    drawing.fill(Qt::transparent);
    if (!result)
        return;
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal sx = width() / recognizedImageSize.width();
    const qreal sy = height() / recognizedImageSize.height();
    // The image is stretched over the whole view: each axis has its own scale.
    const auto scaled = [sx, sy](const QRectF &frame) {
        return QRectF(frame.x() * sx, frame.y() * sy, frame.width() * sx, frame.height() * sy);
    };

    // Sizes are in the view's units, like the boxes.
    TextAttributes attributes{QFontDatabase::systemFont(QFontDatabase::GeneralFont), Qt::green,
                              Qt::transparent};
    attributes.font.setPixelSize(10);
    const QStringList words = searchWords(searchText);

    Console::print(QString::number(result->blocks.size()));
    drawnTexts.clear();
    for (const RecognizedText::Block &block : result->blocks) {
        fillBox(painter, scaled(block.frame), blockColor);
        for (const RecognizedText::Line &line : block.lines) {
            fillBox(painter, scaled(line.frame), lineColor);
            bool drewElement = false;
            for (const RecognizedText::Element &element : line.elements) {
                const QRectF box = scaled(element.frame);
                if (constraint && !containsRect(*constraint, box))
                    continue;
                fillBox(painter, box, elementColor);
                const bool highlighted = matches(words, element.text);
                attributes.foreground = highlighted ? Qt::black : Qt::green;
                attributes.background = highlighted ? Qt::yellow : Qt::transparent;
                drawText(painter, element.text, box.topLeft(), attributes);
                drawnTexts.append(element.text);
                drewElement = true;
            }
            if (drewElement)
                drawnTexts.append(QStringLiteral("\n"));
        }
    }
    Console::print(QStringLiteral("All Text: ") + drawnTexts.join(u' '));
}
