#include "AppLinkOpener.h"

#include "ui/SingleInstance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcAppLink, "lumquist.widgets.link")

namespace widgetkit {

AppLinkOpener::AppLinkOpener(QString appProgram) : appProgram(std::move(appProgram)) {}

QString AppLinkOpener::defaultAppProgram() {
    const QString besideHost = QCoreApplication::applicationDirPath() + QStringLiteral("/lumquist");
    if (QFileInfo(besideHost).isExecutable())
        return besideHost;
#ifdef LUMQUIST_BUILD_TREE_APP
    if (QFileInfo(QStringLiteral(LUMQUIST_BUILD_TREE_APP)).isExecutable())
        return QStringLiteral(LUMQUIST_BUILD_TREE_APP);
#endif
    return QStringLiteral("lumquist");
}

bool AppLinkOpener::open(const QUrl &url) const {
    if (url.scheme() != QLatin1String(appScheme)) {
        qCWarning(lcAppLink) << "not a link of the app, not opened:" << url;
        return false;
    }
    if (ui::SingleInstance::forward(url))
        return true;
    const QString program =
        QFileInfo(appProgram).isAbsolute() ? appProgram : QStandardPaths::findExecutable(appProgram);
    if (program.isEmpty() || !QProcess::startDetached(program, {url.toString(QUrl::FullyEncoded)})) {
        qCWarning(lcAppLink) << "cannot start" << appProgram << "for" << url;
        return false;
    }
    return true;
}

} // namespace widgetkit
