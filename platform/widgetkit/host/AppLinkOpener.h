#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace widgetkit {

// Opens a widget's link in the app: hands it to the running app over its single-instance socket,
// or starts the app with the link as its one argument (never through a shell). Only links of the
// app's own scheme are opened. Nothing waits: the attempt goes on in the event loop.
class AppLinkOpener : public QObject {
    Q_OBJECT
public:
    static constexpr const char *appScheme = "lumquist";

    explicit AppLinkOpener(QString appProgram, QObject *parent = nullptr);

    // The app next to the host, else "lumquist" on the PATH.
    static QString defaultAppProgram();

    // False at once when the URL is not the app's; otherwise the attempt begins, and `finished`
    // tells how it ended.
    bool open(const QUrl &url);

    const QString appProgram;

signals:
    // Whether the running app took the URL or the app was started with it.
    void finished(const QUrl &url, bool opened);

private:
    void startApp(const QUrl &url);
};

} // namespace widgetkit
