/*
 * Keeps the host's placed widgets and platform version in an INI file, opening a fresh QSettings
 * on the path for every call so that each read sees what the last write synced. Widgets live in a
 * "widgets" array, one entry per widget holding its identifier, family name, configuration hash
 * and, when it has one, its position. setPlacedWidgets replaces the whole array and placedWidgets
 * reads it back.
 */
#include "WidgetHostSettings.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace widgetkit {

WidgetHostSettings::WidgetHostSettings(QString path) : path(std::move(path)) {}

QString WidgetHostSettings::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lumquist/widgets.conf");
}

QList<PlacedWidget> WidgetHostSettings::placedWidgets() const {
    QSettings settings(path, QSettings::IniFormat);
    QList<PlacedWidget> widgets;
    // The stored size is capped: a file claiming 100 entries is read at indices 0 to 63 only, and
    // skipped families can make the list shorter still.
    const int count = std::min(settings.beginReadArray(QStringLiteral("widgets")), maxPlacedWidgets);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const auto family = widgetFamily::fromName(settings.value(QStringLiteral("family")).toString());
        if (!family)
            continue; // a family this host does not know: left out rather than guessed
        PlacedWidget widget;
        widget.identifier = settings.value(QStringLiteral("identifier")).toString();
        widget.family = *family;
        widget.configuration = settings.value(QStringLiteral("configuration")).toHash();
        // Without the key the optional stays empty, so a widget saved without a place comes back
        // without one.
        if (settings.contains(QStringLiteral("position")))
            widget.position = settings.value(QStringLiteral("position")).toPoint();
        widgets.append(widget);
    }
    settings.endArray();
    return widgets;
}

void WidgetHostSettings::setPlacedWidgets(const QList<PlacedWidget> &widgets) {
    QSettings settings(path, QSettings::IniFormat);
    // Writing 2 widgets over a stored 5 would otherwise leave the old third to fifth entries
    // behind in the file.
    settings.remove(QStringLiteral("widgets"));
    settings.beginWriteArray(QStringLiteral("widgets"), int(widgets.size()));
    for (int i = 0; i < widgets.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("identifier"), widgets[i].identifier);
        settings.setValue(QStringLiteral("family"), widgetFamily::name(widgets[i].family));
        settings.setValue(QStringLiteral("configuration"), widgets[i].configuration);
        if (widgets[i].position)
            settings.setValue(QStringLiteral("position"), *widgets[i].position);
    }
    settings.endArray();
    settings.sync();
}

QString WidgetHostSettings::platformVersion() const {
    return QSettings(path, QSettings::IniFormat)
        .value(QStringLiteral("platformVersion"), QStringLiteral("17.0"))
        .toString();
}

} // namespace widgetkit
