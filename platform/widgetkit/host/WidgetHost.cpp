/*
 * Keeps one WidgetWindow per placed widget, created from the stored list at start or by place().
 * The list is written back after every placement, move, removal or configuration change.
 * placedWindows owns each window, and show() wires the window's clicks, moves and context menu
 * back to the host. Reload requests from the listener pass through a zero-interval single-shot
 * timer, so a burst of them makes each window reload once, from the event loop.
 */
#include "WidgetHost.h"

#include "WidgetPlacement.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QUuid>

Q_LOGGING_CATEGORY(lcWidgetHost, "lumquist.widgets.host")

namespace widgetkit {

// configuration is kept by reference, so the caller's configuration must outlive the host. The
// intent definition is loaded once and may be absent.
WidgetHost::WidgetHost(const WidgetConfiguration &configuration, WidgetHostSettings settings,
                       AutostartEntry autostart, QObject *parent)
    : QObject(parent), configuration(configuration), settings(std::move(settings)),
      autostart(std::move(autostart)),
      intentDefinition(
          IntentDefinition::load(configuration.intentDefinitionPath, configuration.intentClassName)) {
    connect(&reloadListener, &TimelineReloadListener::reloadRequested, this, &WidgetHost::reloadAllTimelines);
    // Single-shot with interval 0: the timeout runs on a later pass of the event loop, after every
    // request made so far.
    pendingReload.setSingleShot(true);
    pendingReload.setInterval(0);
    connect(&pendingReload, &QTimer::timeout, this, [this] {
        for (const auto &window : placedWindows)
            window->reloadTimeline();
    });
}

WidgetHost::~WidgetHost() = default;

void WidgetHost::start() {
    reloadListener.listen();
    const QList<PlacedWidget> placed = settings.placedWidgets();
    // Widgets of a family the configuration no longer offers are not shown. The next save writes
    // only shown windows, so it leaves them out.
    for (const PlacedWidget &widget : placed)
        if (configuration.families.contains(widget.family))
            show(widget);
}

void WidgetHost::placeFirstWidget() {
    // Example: with the families small, medium and large, 3 / 2 gives index 1, which is medium.
    if (placedWindows.empty() && !configuration.families.isEmpty())
        place(configuration.families.at(configuration.families.size() / 2));
}

WidgetWindow *WidgetHost::place(WidgetFamily family) {
    PlacedWidget widget;
    widget.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    widget.family = family;
    widget.position = freePosition(widgetFamily::displaySize(family).toSize());
    // Each parameter starts at its default, so a fresh widget's configuration holds every
    // parameter of the definition.
    if (intentDefinition)
        for (const IntentDefinition::Parameter &parameter : intentDefinition->parameters)
            widget.configuration.insert(parameter.name, parameter.defaultValue);
    WidgetWindow *window = show(widget);
    save();
    return window;
}

WidgetWindow *WidgetHost::show(const PlacedWidget &placed) {
    auto window = std::make_unique<WidgetWindow>(configuration, placed);
    if (placed.position) {
        // Its screen may be gone since (a monitor unplugged): brought back onto one there is.
        std::vector<ScreenArea> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens.push_back({screen->geometry(), screen->availableGeometry()});
        window->move(visibleWidgetPlace(QRect(*placed.position, window->size()), screens, placementGap));
    }
    WidgetWindow *shown = window.get();
    connect(shown, &WidgetWindow::urlClicked, this, [this](const QUrl &url) {
        if (urlOpener)
            urlOpener(url);
    });
    connect(shown, &WidgetWindow::moved, this, &WidgetHost::save);
    connect(shown, &WidgetWindow::contextMenuRequested, this,
            [this, shown](const QPoint &at) { contextMenu(shown)->exec(at); });
    placedWindows.push_back(std::move(window));
    shown->reloadTimeline();
    shown->show();
    return shown;
}

void WidgetHost::remove(WidgetWindow *window) {
    const auto found = std::find_if(placedWindows.begin(), placedWindows.end(),
                                    [window](const auto &placed) { return placed.get() == window; });
    if (found == placedWindows.end())
        return;
    // Removed from a menu of its own: the window goes once that menu has returned.
    found->release()->deleteLater();
    // release() left a null pointer in the slot, so erasing it deletes nothing a second time.
    placedWindows.erase(found);
    save();
    // Emitted only when this removal empties the list, not when start() found nothing to show.
    if (placedWindows.empty())
        emit lastWidgetRemoved();
}

void WidgetHost::reloadAllTimelines() {
    // Requests that come while one is waiting are answered by it.
    if (!pendingReload.isActive())
        pendingReload.start();
}

std::optional<QPoint> WidgetHost::freePosition(QSize size) const {
    // The first on the main screen, with the margin that later ones keep.
    if (placedWindows.empty()) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::nullopt;
        return freeWidgetPlace(screen->availableGeometry(), {}, size, placementGap);
    }
    std::vector<QRect> taken;
    for (const auto &window : placedWindows)
        taken.push_back(window->geometry());
    // The search uses the screen of the most recently placed window, not the primary screen.
    const WidgetWindow &last = *placedWindows.back();
    // When no free place is found there, the new window goes 32 points right of and below the last
    // one, which is twice the 16-point gap.
    if (const QScreen *screen = last.screen())
        if (const auto free = freeWidgetPlace(screen->availableGeometry(), taken, size, placementGap))
            return *free;
    // The screen is full: not exactly over the last one, where it would hide it.
    return last.pos() + QPoint(2 * placementGap, 2 * placementGap);
}

std::vector<WidgetWindow *> WidgetHost::windows() const {
    std::vector<WidgetWindow *> shown;
    for (const auto &window : placedWindows)
        shown.push_back(window.get());
    return shown;
}

void WidgetHost::setURLOpener(std::function<void(const QUrl &)> opener) {
    urlOpener = std::move(opener);
}

std::unique_ptr<QMenu> WidgetHost::contextMenu(WidgetWindow *window) {
    auto menu = std::make_unique<QMenu>();
    // A QPointer is used, so an action triggered after its window was deleted does nothing.
    QPointer<WidgetWindow> target(window);
    if (intentDefinition) {
        for (const IntentDefinition::Parameter &parameter : intentDefinition->parameters) {
            if (!parameter.configurable || parameter.values.isEmpty())
                continue;
            QMenu *choices = menu->addMenu(parameter.displayName);
            // The group makes the choices exclusive, and it is deleted with its submenu.
            auto *group = new QActionGroup(choices);
            // A parameter with no stored value reads as 0, which no action represents, so in that
            // case none is checked.
            const qint64 current = window->placedWidget().configuration.value(parameter.name).toLongLong();
            for (const IntentDefinition::EnumValue &value : parameter.values) {
                if (value.rawValue == 0)
                    continue; // "nothing chosen" is not a choice
                QAction *action = choices->addAction(value.displayName);
                action->setCheckable(true);
                action->setChecked(value.rawValue == current);
                group->addAction(action);
                connect(action, &QAction::triggered, this,
                        [this, target, name = parameter.name, raw = value.rawValue] {
                            if (!target)
                                return;
                            // The window's current values are read when the action is triggered,
                            // so changes made since the menu opened are kept.
                            QVariantHash parameters = target->placedWidget().configuration;
                            parameters.insert(name, raw);
                            target->setConfiguration(parameters);
                            save();
                        });
            }
        }
    }
    QMenu *add = menu->addMenu(tr("Add Widget"));
    // The submenu is disabled once maxPlacedWidgets windows are placed.
    add->setEnabled(placedWindows.size() < std::size_t(WidgetHostSettings::maxPlacedWidgets));
    for (const WidgetFamily family : configuration.families) {
        const QString name = widgetFamily::name(family);
        // Capitalises the family name, so "small" is shown as "Small".
        QAction *action = add->addAction(name.left(1).toUpper() + name.mid(1));
        connect(action, &QAction::triggered, this, [this, family] { place(family); });
    }
    menu->addSeparator();
    QAction *login = menu->addAction(tr("Start at login"));
    login->setCheckable(true);
    login->setChecked(autostart.isEnabled());
    // This uses toggled, not triggered: it passes the new checked state, which goes straight to
    // the entry file.
    connect(login, &QAction::toggled, this, [this](bool enabled) {
        if (!autostart.setEnabled(enabled))
            qCWarning(lcWidgetHost) << "cannot change the autostart entry" << autostart.path;
    });
    QAction *removal = menu->addAction(tr("Remove Widget"));
    connect(removal, &QAction::triggered, this, [this, target] {
        if (target)
            remove(target);
    });
    return menu;
}

void WidgetHost::save() {
    // Windows are written in placement order, so start() shows them again in the same order.
    QList<PlacedWidget> placed;
    for (const auto &window : placedWindows) {
        PlacedWidget widget = window->placedWidget();
        placed.append(widget);
    }
    settings.setPlacedWidgets(placed);
}

} // namespace widgetkit
