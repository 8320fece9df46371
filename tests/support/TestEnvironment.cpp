#include "TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> &folder() {
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void TestEnvironment::setUp() {
    // Short paths: the runtime folder holds sockets, whose paths have a small limit.
    folder() = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/lq-XXXXXX"));
    const QByteArray root = folder()->path().toUtf8();
    qputenv("LUMQUIST_DATA_DIR", root + "/data");
    qputenv("LUMQUIST_STATE_DIR", root + "/state");
    qputenv("LUMQUIST_RUNTIME_DIR", root + "/run");
}

QString TestEnvironment::root() { return folder()->path(); }

QString TestEnvironment::helperPath() { return QStringLiteral(LUMQUIST_TEST_HELPER); }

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
