#include "WidgetWindow.h"

#include "DesktopCompositor.h"
#include "DesktopWidgetHints.h"
#include "PlatformVersion.h"
#include "TimelineSchedule.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace widgetkit {

namespace {

// Timers are looked at again at least this often, so that a machine waking from sleep catches up.
constexpr int longestWaitMs = 60'000;

TimelineProviderContext contextFor(WidgetFamily family) {
    return {family, widgetFamily::displaySize(family), false};
}

} // namespace

// Where a provider's answer goes, from whatever thread it comes: the window while it lives. The
// window clears it under the same lock before it dies, so it is alive while an answer is posted.
struct WidgetWindow::Inbox {
    std::mutex mutex;
    WidgetWindow *window = nullptr;
};

WidgetWindow::WidgetWindow(const WidgetConfiguration &configuration, PlacedWidget placed, bool composited,
                           QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::Tool),
      configuration(configuration), placed(std::move(placed)), inbox(std::make_shared<Inbox>()),
      composited(composited) {
    inbox->window = this;
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(configuration.displayName.key);
    setFixedSize(widgetFamily::displaySize(this->placed.family).toSize());
    // As desktop widgets are: in no taskbar or pager, and on every workspace.
    DesktopWidgetHints::apply(*this);
    if (!composited) {
        // The transparent corners would show black: the window is cut to the rounded shape.
        QPainterPath outline;
        const double radius = widgetFamily::cornerRadius(this->placed.family);
        outline.addRoundedRect(QRectF(rect()), radius, radius);
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }
    if (this->placed.position)
        move(*this->placed.position);
    nextChange.setSingleShot(true);
    connect(&nextChange, &QTimer::timeout, this, &WidgetWindow::nextChangeDue);
}

WidgetWindow::~WidgetWindow() {
    std::lock_guard lock(inbox->mutex);
    inbox->window = nullptr;
}

void WidgetWindow::setConfiguration(const QVariantHash &parameters) {
    placed.configuration = parameters;
    reloadTimeline();
}

ViewLayout WidgetWindow::layoutFor(const WidgetConfiguration &configuration, const AnyTimelineEntry &entry,
                                   WidgetFamily family) {
    WidgetContainer container;
    container.size = widgetFamily::displaySize(family);
    container.cornerRadius = widgetFamily::cornerRadius(family);
    container.assetPrefix = configuration.assetPrefix;
    container.contentMargins = widgetFamily::contentMargins(family, PlatformVersion::running());
    return ViewLayout(configuration.content(entry, family), container);
}

void WidgetWindow::reloadTimeline() {
    configuration.timeline(
        placed.configuration, contextFor(placed.family),
        [inbox = inbox](Timeline<AnyTimelineEntry> timeline) {
            std::unique_lock lock(inbox->mutex);
            WidgetWindow *window = inbox->window;
            if (!window)
                return;
            if (window->thread() == QThread::currentThread()) {
                // Only this thread deletes the window, and it is busy here.
                lock.unlock();
                window->takeTimeline(std::move(timeline));
                return;
            }
            // Taken in the window's thread, and only while the window exists: Qt drops what was
            // posted to it when it is deleted.
            QMetaObject::invokeMethod(
                window,
                [window = QPointer<WidgetWindow>(window), timeline = std::move(timeline)]() mutable {
                    if (window)
                        window->takeTimeline(std::move(timeline));
                },
                Qt::QueuedConnection);
        });
}

void WidgetWindow::takeTimeline(Timeline<AnyTimelineEntry> timeline) {
    currentTimeline = std::move(timeline);
    showCurrentEntry();
}

void WidgetWindow::showCurrentEntry() {
    const TimelineSchedule schedule = TimelineSchedule::at(currentTimeline, Date::now());
    shownEntry = schedule.currentEntry;
    if (schedule.currentEntry)
        currentLayout =
            layoutFor(configuration, currentTimeline.entries[*schedule.currentEntry], placed.family);
    else
        currentLayout =
            layoutFor(configuration, configuration.placeholder(contextFor(placed.family)), placed.family);
    update();
    scheduleNextChange();
}

void WidgetWindow::scheduleNextChange() {
    const TimelineSchedule schedule = TimelineSchedule::at(currentTimeline, Date::now());
    if (!schedule.nextChange) {
        nextChange.stop();
        return;
    }
    const double seconds =
        schedule.nextChange->timeIntervalSinceReferenceDate - Date::now().timeIntervalSinceReferenceDate;
    nextChange.start(std::clamp(int(std::ceil(seconds * 1000)), 0, longestWaitMs));
}

void WidgetWindow::nextChangeDue() {
    const TimelineSchedule schedule = TimelineSchedule::at(currentTimeline, Date::now());
    const bool due = schedule.nextChange && schedule.nextChange->timeIntervalSinceReferenceDate <=
                                                Date::now().timeIntervalSinceReferenceDate;
    if (due && schedule.reloadAtNextChange) {
        // The last entry has its turn before the timeline is replaced.
        if (schedule.currentEntry != shownEntry)
            showCurrentEntry();
        reloadTimeline();
    } else if (due || !currentLayout)
        showCurrentEntry();
    else
        scheduleNextChange();
}

std::optional<QUrl> WidgetWindow::urlAt(QPointF point) const {
    if (!currentLayout)
        return std::nullopt;
    if (auto link = currentLayout->linkAt(point))
        return link;
    return currentLayout->widgetURL();
}

void WidgetWindow::paint(QPainter &painter, const ViewLayout &layout) {
    // Like a tile of the home screen: the background colour, rounded, under whatever the widget
    // draws, so that a widget without a background of its own stays readable on any wallpaper.
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = layout.container().cornerRadius;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), layout.container().size), radius, radius);
    painter.setClipPath(outline);
    painter.fillPath(outline, SystemColor::background());
    layout.draw(painter);
}

void WidgetWindow::paintEvent(QPaintEvent *) {
    if (!currentLayout)
        return;
    QPainter painter(this);
    if (!composited) {
        // The desktop shows each pixel without its transparency: a half-covered pixel at the
        // rounded edge would show dark. Within the cut shape everything is opaque.
        painter.fillRect(rect(), SystemColor::background());
    }
    paint(painter, *currentLayout);
}

void WidgetWindow::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressedAt = event->position().toPoint();
    dragging = false;
}

void WidgetWindow::mouseMoveEvent(QMouseEvent *event) {
    if (!pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint offset = event->position().toPoint() - *pressedAt;
    if (!dragging && offset.manhattanLength() < 4)
        return;
    dragging = true;
    move(pos() + offset);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressedAt)
        return QWidget::mouseReleaseEvent(event);
    const bool wasDragged = dragging;
    pressedAt.reset();
    dragging = false;
    if (wasDragged) {
        placed.position = pos();
        emit moved(pos());
    } else if (const auto url = urlAt(event->position())) {
        emit urlClicked(*url);
    }
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent *event) {
    emit contextMenuRequested(event->globalPos());
}

} // namespace widgetkit
