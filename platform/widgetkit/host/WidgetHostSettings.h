#pragma once

#include "PlacedWidget.h"

#include <QList>
#include <QString>

namespace widgetkit {

// The host's own settings, an INI file: the placed widgets, and the platform version the views
// draw for ("platformVersion", 17.0 unless changed).
class WidgetHostSettings {
public:
    // More than fit on any desktop; a file that claims more is read only this far.
    static constexpr int maxPlacedWidgets = 64;

    explicit WidgetHostSettings(QString path);

    // $XDG_CONFIG_HOME/lumquist/widgets.conf
    static QString defaultPath();

    // At most maxPlacedWidgets.
    QList<PlacedWidget> placedWidgets() const;
    void setPlacedWidgets(const QList<PlacedWidget> &widgets);

    QString platformVersion() const;

    const QString path;
};

} // namespace widgetkit
