#include "AppDirectories.h"

#include <QDir>
#include <QtGlobal>

#include <unistd.h>

namespace {

QString resolve(const char *override, const char *xdgVariable, const QString &homeFallback) {
    if (const QString dir = qEnvironmentVariable(override); !dir.isEmpty())
        return dir;
    QString base = qEnvironmentVariable(xdgVariable);
    if (base.isEmpty() || QDir::isRelativePath(base)) // the XDG rules ignore relative paths
        base = homeFallback;
    return base + QStringLiteral("/lumquist");
}

} // namespace

QString AppDirectories::data() {
    return resolve("LUMQUIST_DATA_DIR", "XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString AppDirectories::state() {
    return resolve("LUMQUIST_STATE_DIR", "XDG_STATE_HOME",
                   QDir::homePath() + QStringLiteral("/.local/state"));
}

QString AppDirectories::runtime() {
    // Without a runtime directory, a private folder in the temporary directory, one per user.
    return resolve("LUMQUIST_RUNTIME_DIR", "XDG_RUNTIME_DIR",
                   QDir::tempPath() + QStringLiteral("/lumquist-%1").arg(::getuid()));
}
