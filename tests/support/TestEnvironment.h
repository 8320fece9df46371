#pragma once

#include <QString>
#include <QStringList>

// The folders this test process keeps its data, state and sockets in: fresh for every process (a
// death test's child works in its parent's).
class TestEnvironment {
public:
    static void setUp();
    static QString root();
    static QString helperPath();

    // Runs the test helper program with the arguments, in this process's folders or with its data
    // in `dataDir`; answers its standard output, and fails the test when the helper fails.
    static QByteArray runHelper(const QStringList &arguments, const QString &dataDir = QString());
};
