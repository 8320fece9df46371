#pragma once

#include <QString>

namespace widgetkit {

// The XDG autostart entry that starts the widget host at login.
class AutostartEntry {
public:
    // `path` is the entry file; `program` the host to start.
    AutostartEntry(QString path, QString program);

    // $XDG_CONFIG_HOME/autostart/lumquist-widgets.desktop
    static QString defaultPath();

    bool isEnabled() const;
    // Writes or removes the entry; false when the file could not be written or removed.
    bool setEnabled(bool enabled);

    // The program as one argument of a desktop entry's Exec key: quoted, with the characters the
    // key reserves escaped, so that a path with spaces or quotes starts exactly that program.
    static QString execArgument(const QString &program);

    const QString path;
    const QString program;
};

} // namespace widgetkit
