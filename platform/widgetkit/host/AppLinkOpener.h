#pragma once

#include <QString>
#include <QUrl>

namespace widgetkit {

// Opens a widget's link in the app: hands it to the running app over its single-instance socket,
// or starts the app with the link as its one argument (never through a shell). Only links of the
// app's own scheme are opened.
class AppLinkOpener {
public:
    static constexpr const char *appScheme = "lumquist";

    explicit AppLinkOpener(QString appProgram);

    // The app next to the host, else the one in the build tree, else "lumquist" on the PATH.
    static QString defaultAppProgram();

    // False when the URL is not the app's or the app could not be reached or started.
    bool open(const QUrl &url) const;

    const QString appProgram;
};

} // namespace widgetkit
