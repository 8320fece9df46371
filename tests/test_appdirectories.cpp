/*
 * Tests that AppDirectories::runtime() falls back to a per-user folder under TMPDIR when neither
 * LUMQUIST_RUNTIME_DIR nor XDG_RUNTIME_DIR is set. Each case plants something at that path first,
 * then checks whether the path was adopted. Whatever is returned must be a real directory owned by
 * the effective user with mode 0700. When the planted path is refused, a different folder must be
 * used, the log must name both folders, and a second call must agree. ScopedVariable restores the
 * environment after each case.
 */
#include "AppDirectories.h"
#include "CapturedLog.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

// Sets a variable (or unsets it, for a null value) for one scope.
class ScopedVariable {
public:
    // Records the old value and whether the variable was set at all, so the destructor can tell an
    // unset variable from one set to an empty value.
    ScopedVariable(const char *name, const QByteArray &value)
        : name(name), old(qgetenv(name)), had(qEnvironmentVariableIsSet(name)) {
        // A null QByteArray (as from QByteArray()) unsets the variable; an empty but non-null one
        // would set it to an empty string.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable() {
        // A variable that was unset before is removed again rather than left empty.
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
    // A copy would restore the same variable a second time from its own destructor.
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    // Not owned; every caller here passes a string literal, which outlives the object.
    const char *name;
    const QByteArray old;
    const bool had;
};

// lstat reports a symbolic link's own mode, not its target's. The mask keeps the permission,
// setuid, setgid and sticky bits, so results compare directly with 0700. A failed lstat is
// reported and then gives a zeroed mode.
mode_t modeOf(const QString &path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Like modeOf, uses lstat so a link's own owner is read; gives 0 if lstat fails.
uid_t ownerOf(const QString &path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_uid;
}

// A fixed uid different from the test user's, used to make a folder belong to somebody else.
constexpr uid_t anotherUser = 65534;

} // namespace

TEST(AppDirectories, TheRuntimeFolderIsPrivateAndOnlyOneOfOurOwnIsUsed) {
    // Without a runtime directory from the session, a folder in the temporary directory that
    // anybody could have made first.
    struct Case {
        const char *name;
        std::function<void(const QString &folder)> plant; // what lies at the folder's path
        bool used;                                        // taken as the runtime folder
    };
    // Target of the symbolic-link case, removed before every case so each one starts without it.
    const QString elsewhere = TestEnvironment::root() + QStringLiteral("/elsewhere");
    const std::vector<Case> cases = {
        {"nothing there: made private", [](const QString &) {}, true},
        {"ours with mode 0755: made private",
         [](const QString &folder) {
             ASSERT_TRUE(QDir().mkpath(folder));
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
         },
         true},
        {"another user's",
         [](const QString &folder) {
             ASSERT_TRUE(QDir().mkpath(folder));
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
             ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), anotherUser, anotherUser), 0);
         },
         false},
        {"a symbolic link to a private folder of ours",
         [&](const QString &folder) {
             ASSERT_TRUE(QDir().mkpath(elsewhere));
             ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
             ASSERT_TRUE(QFile::link(elsewhere, folder));
         },
         false},
        {"a file",
         [](const QString &folder) {
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A temporary directory of its own each time: a refusal is said once for each folder.
        const QTemporaryDir tempDir(TestEnvironment::root() + QStringLiteral("/tmp-XXXXXX"));
        ASSERT_TRUE(tempDir.isValid());
        const QString temp = tempDir.path();
        // Drops the link target an earlier case may have left behind.
        QDir(elsewhere).removeRecursively();
        const ScopedVariable tmpdir("TMPDIR", QFile::encodeName(temp));
        // Both runtime variables are unset, so only TMPDIR decides where the folder goes.
        const ScopedVariable ours("LUMQUIST_RUNTIME_DIR", QByteArray());
        const ScopedVariable session("XDG_RUNTIME_DIR", QByteArray());
        // The per-user path under TMPDIR; for uid 1000 it is temp + "/lumquist-1000".
        const QString folder = temp + QStringLiteral("/lumquist-%1").arg(::getuid());
        c.plant(folder);

        // Must exist before runtime() runs so the refusal message lands in it.
        const CapturedLog log;
        const QString runtime = AppDirectories::runtime();
        ASSERT_FALSE(runtime.isEmpty());
        // An adopted per-user folder is used through its "lumquist" subfolder.
        EXPECT_EQ(runtime == folder + QStringLiteral("/lumquist"), c.used) << runtime.toStdString();
        if (c.used) {
            // Covers the case planted with 0755, which must have been tightened to 0700.
            EXPECT_EQ(modeOf(folder), 0700u);
        }
        EXPECT_TRUE(QFileInfo(runtime).isDir());
        EXPECT_FALSE(QFileInfo(runtime).isSymLink());
        // Compared with the effective uid, while the folder name above uses the real uid.
        EXPECT_EQ(ownerOf(runtime), ::geteuid());
        EXPECT_EQ(modeOf(runtime), 0700u);
        if (!c.used) {
            // A fallback nested inside a refused path would still live under a folder somebody
            // else may control.
            EXPECT_FALSE(runtime.startsWith(folder)) << "a folder inside the refused one";
            const QStringList lines = log.lines();
            EXPECT_TRUE(std::any_of(
                lines.begin(), lines.end(),
                [&](const QString &line) { return line.contains(folder) && line.contains(runtime); }))
                << "the console says which folder was refused and which is used: "
                << lines.join(u'\n').toStdString();
            // The fallback is found again rather than a new one made on each call.
            EXPECT_EQ(AppDirectories::runtime(), runtime) << "the same folder every time";
        }
        // Refusing a folder must not take it over or change its owner.
        if (c.name == std::string("another user's")) {
            EXPECT_EQ(ownerOf(folder), anotherUser) << "another user's folder is left alone";
        }
    }
}
