#pragma once

#include "AutostartEntry.h"
#include "IntentDefinition.h"
#include "TimelineReloadListener.h"
#include "WidgetConfiguration.h"
#include "WidgetHostSettings.h"
#include "WidgetWindow.h"

#include <QMenu>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace widgetkit {

// The desktop's widgets: one window per widget the user placed, kept in the host's settings with
// its family, configuration and position. Every widget asks for a timeline when it appears, and
// all ask again when the app signals a reload. A clicked URL goes to the URL opener.
class WidgetHost : public QObject {
    Q_OBJECT
public:
    WidgetHost(const WidgetConfiguration &configuration, WidgetHostSettings settings,
               AutostartEntry autostart, QObject *parent = nullptr);
    ~WidgetHost() override;

    // Shows the placed widgets and listens for the app's reload requests.
    void start();
    // With no widget placed, places one of the widget's middle family, so that a first start
    // shows something.
    void placeFirstWidget();

    // A new widget, where it covers no other while the screen has room.
    WidgetWindow *place(WidgetFamily family);
    void remove(WidgetWindow *window);
    // Every widget asks for a new timeline, once for all the requests made before it does.
    void reloadAllTimelines();

    std::vector<WidgetWindow *> windows() const;
    const WidgetConfiguration &widget() const { return configuration; }
    const AutostartEntry &autostartEntry() const { return autostart; }

    // The menu of a widget's window: its configuration's choices, placing more widgets, "Start at
    // login" and removing it.
    std::unique_ptr<QMenu> contextMenu(WidgetWindow *window);

    // Replaces what opens a clicked URL (tests watch it).
    void setURLOpener(std::function<void(const QUrl &)> opener);

signals:
    // The last widget was removed.
    void lastWidgetRemoved();

private:
    static constexpr int placementGap = 16;

    WidgetWindow *show(const PlacedWidget &placed);
    // Where a new widget goes; none when no screen is known.
    std::optional<QPoint> freePosition(QSize size) const;
    void save();

    const WidgetConfiguration &configuration;
    WidgetHostSettings settings;
    AutostartEntry autostart;
    std::optional<IntentDefinition> intentDefinition;
    TimelineReloadListener reloadListener;
    std::vector<std::unique_ptr<WidgetWindow>> placedWindows;
    std::function<void(const QUrl &)> urlOpener;
    QTimer pendingReload;
};

} // namespace widgetkit
