/*
 * Rewrites the style sheets of a widget and all its descendants, replacing each brandColor name,
 * with its optional opacity, by the colour as an rgba() value.
 */
#include "BrandColor.h"

#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

namespace {

QString styleSheetColor(const QColor &color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

void applyBrandColor(QWidget &view) {
    // Matches whole words only; the number in parentheses is group 1. Example: brandColor(0.4)
    // gives rgba(63, 133, 244, 102), and brandColor(2) is clamped to opacity 1, alpha 255.
    static const QRegularExpression name(QStringLiteral(R"(\bbrandColor\b(?:\(\s*([0-9]*\.?[0-9]+)\s*\))?)"));
    QList<QWidget *> widgets = view.findChildren<QWidget *>();
    widgets.prepend(&view);
    for (QWidget *widget : widgets) {
        const QString sheet = widget->styleSheet();
        // A cheap substring test skips widgets whose sheet never names the colour, so their sheets
        // are left untouched.
        if (!sheet.contains(QLatin1String("brandColor")))
            continue;
        QString colored;
        qsizetype done = 0;
        for (const QRegularExpressionMatch &match : name.globalMatch(sheet)) {
            const float alpha =
                match.hasCaptured(1) ? std::clamp(match.captured(1).toFloat(), 0.0f, 1.0f) : 1.0f;
            colored += QStringView(sheet).mid(done, match.capturedStart() - done);
            colored += styleSheetColor(brandColor(alpha));
            done = match.capturedEnd();
        }
        colored += QStringView(sheet).mid(done);
        widget->setStyleSheet(colored);
    }
}
