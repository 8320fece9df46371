#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> &folder() {
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
QString &rootPath() {
    static QString path;
    return path;
}
} // namespace

void TestEnvironment::setUp() {
    // A death test's child is this program run again for the one test: it inherits the folders of
    // its parent and works there, so that the parent sees what the child left.
    if (const QString inherited = qEnvironmentVariable("LUMQUIST_TEST_ROOT"); !inherited.isEmpty()) {
        rootPath() = inherited;
        return;
    }
    // Short paths: the runtime folder holds sockets, whose paths have a small limit.
    folder() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lq-XXXXXX"));
    rootPath() = folder()->path();
    const QByteArray root = rootPath().toUtf8();
    qputenv("LUMQUIST_TEST_ROOT", root);
    qputenv("LUMQUIST_DATA_DIR", root + "/data");
    qputenv("LUMQUIST_STATE_DIR", root + "/state");
    qputenv("LUMQUIST_RUNTIME_DIR", root + "/run");
    // Nothing from the developer's own setup.
    qunsetenv("LUMQUIST_REMOTE_CONFIG_URL");
}

QString TestEnvironment::root() {
    return rootPath();
}

QString TestEnvironment::helperPath() {
    return QStringLiteral(LUMQUIST_TEST_HELPER);
}

QByteArray TestEnvironment::runHelper(const QStringList &arguments, const QString &dataDir) {
    QProcess process;
    if (!dataDir.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMQUIST_DATA_DIR"), dataDir);
        process.setProcessEnvironment(environment);
    }
    process.setProgram(helperPath());
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the helper did not finish: " << arguments.join(u' ').toStdString();
        return {};
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString();
    return process.readAllStandardOutput();
}
