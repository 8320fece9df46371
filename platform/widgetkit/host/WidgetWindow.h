#pragma once

#include "DesktopCompositor.h"
#include "PlacedWidget.h"
#include "Timeline.h"
#include "ViewLayout.h"
#include "WidgetConfiguration.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace widgetkit {

// One placed widget on the desktop: a small frameless window below the others, showing the view
// of its timeline's current entry. It asks for a new timeline when told to and when the policy
// says, rebuilds its view when an entry falls due, answers a click with the link under it (or the
// widget's own URL), and can be dragged to another place.
class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    // `composited`: whether the desktop shows the window's transparent parts as such; without a
    // compositor the window is cut to its rounded shape and drawn opaque within it.
    WidgetWindow(const WidgetConfiguration &configuration, PlacedWidget placed,
                 bool composited = DesktopCompositor::isRunning(), QWidget *parent = nullptr);
    ~WidgetWindow() override;

    const PlacedWidget &placedWidget() const { return placed; }
    void setConfiguration(const QVariantHash &configuration);

    // Asks the provider for a new timeline and shows its current entry.
    void reloadTimeline();

    const Timeline<AnyTimelineEntry> &timeline() const { return currentTimeline; }
    // The view now shown, laid out.
    const ViewLayout *layout() const { return currentLayout ? &*currentLayout : nullptr; }
    // What a click at a point of the widget opens: the link under it, else the widget's URL.
    std::optional<QUrl> urlAt(QPointF point) const;

    // Draws the view for an entry of the configuration, as this window would.
    static ViewLayout layoutFor(const WidgetConfiguration &configuration, const AnyTimelineEntry &entry,
                                WidgetFamily family);

    // Draws a laid-out view as a widget window shows it, with the painter's origin at its corner.
    static void paint(QPainter &painter, const ViewLayout &layout);

signals:
    void urlClicked(const QUrl &url);
    // The user dragged the window and let go.
    void moved(const QPoint &position);
    void contextMenuRequested(const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void takeTimeline(Timeline<AnyTimelineEntry> timeline);
    void showCurrentEntry();
    void scheduleNextChange();
    void nextChangeDue();

    struct Inbox;

    const WidgetConfiguration &configuration;
    PlacedWidget placed;
    std::shared_ptr<Inbox> inbox;
    Timeline<AnyTimelineEntry> currentTimeline;
    std::optional<ViewLayout> currentLayout;
    std::optional<std::size_t> shownEntry;
    QTimer nextChange;
    std::optional<QPoint> pressedAt;
    bool dragging = false;
    bool composited;
};

} // namespace widgetkit
