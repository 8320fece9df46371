/*
 * Tests how Persistence keeps the scan list in the app store under one key, as an object holding a
 * "scans" array, and mirrors it to the widget's store as a bare array. Fixture tests start with
 * the key removed from both stores and a TimelineReloadListener counting the reload requests that
 * reads and saves send. Other tests run a helper program on a data folder of its own, to cover a
 * group store that cannot be opened, read-only files, a disk that cannot grow and a change still
 * waiting on the store's write lock when the app quits. Those tests compare the lines the helper
 * prints.
 */
#include "AppDirectories.h"
#include "MainQueue.h"
#include "PersistedScans.h"
#include "Persistence.h"
#include "StoreWriteLock.h"
#include "TestEnvironment.h"
#include "TimelineReloadListener.h"
#include "WidgetPersistence.h"
#include "WidgetScansReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The same key in the app store and in the widget mirror.
const QString key = QStringLiteral("PersistedScans");

// Clears both stores and counts reload requests, so each test sees only its own writes and
// reloads.
class PersistenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mirror() dereferences this store, so a missing one must stop the test here.
        ASSERT_TRUE(WidgetPersistence::shared().userDefaults);
        // Removing the key from both stores stops one test's scans from leaking into the next.
        Preferences::standard().removeObjectForKey(key);
        mirror().removeObjectForKey(key);
        // If the listener cannot listen, no reload would ever be counted and reloadArrives could
        // never pass.
        ASSERT_TRUE(listener.listen());
        // Every request adds one; a test sets `reloads` back to zero to count from a later point.
        QObject::connect(&listener, &TimelineReloadListener::reloadRequested, [this] { ++reloads; });
    }

    static Preferences &mirror() { return *WidgetPersistence::shared().userDefaults; }
    static std::optional<QByteArray> mirrored() { return mirror().dataForKey(key); }
    // True once at least one request has been counted while the main queue runs.
    bool reloadArrives() {
        return MainQueue::runUntil([&] { return reloads > 0; });
    }

    TimelineReloadListener listener;
    int reloads = 0;
};

// Fractional dates check that a round trip keeps the full value, e.g. 692345678.123456 decodes
// equal, not rounded.
const QList<PersistedScan> twoScans{
    {QStringLiteral("Newer"), QStringLiteral("second\n"), Date(692345678.123456)},
    {QStringLiteral("Older"), QStringLiteral("first\n"), Date(692000000.5)},
};

} // namespace

TEST_F(PersistenceTest, ReadingAnEmptyStoreMirrorsAnEmptyArrayAndReloads) {
    // A read of a missing key still writes the mirror and asks for a reload.
    EXPECT_TRUE(Persistence().scans().isEmpty());
    EXPECT_EQ(mirrored(), QByteArray("[]"));
    EXPECT_TRUE(reloadArrives());
}

TEST_F(PersistenceTest, WriteThenReadGivesTheListBackAndMirrorsIt) {
    Persistence().setScans(twoScans);
    EXPECT_EQ(PersistedScans::decode(*Preferences::standard().dataForKey(key))->scans, twoScans);
    EXPECT_EQ(PersistedScan::decodeArray(*mirrored()), twoScans);
    EXPECT_TRUE(reloadArrives());

    // With the mirror emptied, the mirror's contents on the next lines can only come from the read
    // itself.
    mirror().removeObjectForKey(key);
    EXPECT_EQ(Persistence().scans(), twoScans);
    EXPECT_EQ(WidgetPersistence::shared().loadScans(), twoScans) << "every read rewrites the mirror";

    Persistence().setScans({});
    // An empty list is still stored in the object form, not removed.
    EXPECT_EQ(Preferences::standard().dataForKey(key), QByteArray(R"({"scans":[]})"));
    EXPECT_EQ(mirrored(), QByteArray("[]"));
}

TEST_F(PersistenceTest, UndecodableDataReadsEmptyAndEmptiesTheMirror) {
    Persistence().setScans(twoScans);
    // The second scan lacks "contents", so the whole list fails to decode rather than one scan
    // being kept.
    const QByteArray bad = R"({"scans":[{"title":"a","contents":"b","date":1},{"title":"c","date":2}]})";
    Preferences::standard().setData(key, bad);
    EXPECT_TRUE(Persistence().scans().isEmpty());
    EXPECT_EQ(mirrored(), QByteArray("[]"));
    EXPECT_EQ(Preferences::standard().dataForKey(key), bad) << "a read never touches the stored data";

    // A string under the key, not data, also reads as no scans.
    Preferences::standard().setString(key, QStringLiteral("not data"));
    EXPECT_TRUE(Persistence().scans().isEmpty());
}

TEST_F(PersistenceTest, AWriteKeepsUnreadableDataAsideFirst) {
    const QByteArray bad = R"({"scans":[{"title":"lost?","contents":"no","date":1},{"title":"x"}]})";
    Preferences::standard().setData(key, bad);
    ::testing::internal::CaptureStdout();
    Persistence().setScans(twoScans);
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Persistence().scans(), twoScans);

    // The aside key is read from the console, between the first pair of double quotes of the
    // write's message.
    const auto asideKey = QString::fromStdString(console).section(u'"', 1, 1);
    EXPECT_TRUE(asideKey.startsWith(key + QStringLiteral(".unreadable."))) << console;
    EXPECT_EQ(Preferences::standard().dataForKey(asideKey), bad);

    // A later bad value is kept too, under another key: the first copy is never overwritten.
    Preferences::standard().setString(key, QStringLiteral("garbage"));
    ::testing::internal::CaptureStdout();
    Persistence().setScans(twoScans);
    const auto secondKey =
        QString::fromStdString(::testing::internal::GetCapturedStdout()).section(u'"', 1, 1);
    EXPECT_NE(secondKey, asideKey);
    EXPECT_EQ(Preferences::standard().stringForKey(secondKey), QStringLiteral("garbage"));
    EXPECT_EQ(Preferences::standard().dataForKey(asideKey), bad);

    // Readable data is replaced without a copy.
    ::testing::internal::CaptureStdout();
    Persistence().setScans({});
    // No console message, so no copy was set aside.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(PersistenceTest, AListThatCannotBeEncodedChangesNothing) {
    Persistence().setScans(twoScans);
    ASSERT_TRUE(reloadArrives());
    reloads = 0;
    const QByteArray before = *Preferences::standard().dataForKey(key);
    // An infinite date cannot be written as JSON, so this save and the NaN mirror save below both
    // fail.
    Persistence().setScans(
        {{QStringLiteral("x"), QStringLiteral("y"), Date(std::numeric_limits<double>::infinity())}});
    WidgetPersistence::shared().saveScans({{QStringLiteral("x"), QStringLiteral("y"), Date(std::nan(""))}});
    EXPECT_EQ(Preferences::standard().dataForKey(key), before);
    // The mirror still holds the last list that was written.
    EXPECT_EQ(PersistedScan::decodeArray(*mirrored()), twoScans);
    // A save that works asks for one reload, which arrives after any the failed ones sent.
    Persistence().setScans(twoScans);
    ASSERT_TRUE(reloadArrives());
    // Draining the queue lets any late reload request be counted before the count is checked.
    ASSERT_TRUE(MainQueue::runUntilIdle());
    EXPECT_EQ(reloads, 1);
}

TEST_F(PersistenceTest, TheWidgetReaderTakesOnlyABareArrayOfWholeScans) {
    const struct {
        std::optional<PreferenceValue> stored;
        // How many scans loadScans should return for that stored value.
        qsizetype count;
    } cases[] = {
        {std::nullopt, 0},
        {PreferenceValue(QStringLiteral("[]")), 0},
        {PreferenceValue(QByteArray("[]")), 0},
        {PreferenceValue(QByteArray(R"([{"title":"a","contents":"b","date":1},{"title":"c","contents":"d"},)"
                                    R"({"title":"e","contents":"f","date":3}])")),
         0},
        {PreferenceValue(QByteArray(R"({"scans":[{"title":"a","contents":"b","date":1}]})")), 0},
        {PreferenceValue(QByteArray(R"([{"title":"a","contents":"b","date":1.25,"x":0}])")), 1},
    };
    // A string "[]" reads as nothing, as do an array with one scan missing its date and the object
    // form; an extra field is ignored, so the last case gives one scan.
    for (const auto &c : cases) {
        if (c.stored)
            mirror().setObject(key, *c.stored);
        else
            mirror().removeObjectForKey(key);
        EXPECT_EQ(WidgetPersistence::shared().loadScans().size(), c.count);
    }
    // The last case stays stored, so its date 1.25 is checked as decoded.
    EXPECT_EQ(WidgetPersistence::shared().loadScans().front().date.timeIntervalSinceReferenceDate, 1.25);
}

TEST(PersistenceWithoutGroup, TheAppStoreWorksAndNoMirrorIsWritten) {
    // Make the group store impossible to open, in a process of its own.
    const QString data = TestEnvironment::root() + QStringLiteral("/without-group");
    // A directory where the group store's file would be makes opening that store fail.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/group.com.brindlework.lumquist.sqlite")));
    const QByteArray out = TestEnvironment::runHelper({QStringLiteral("without-group")}, data);
    EXPECT_EQ(out, QByteArray("false\n2\nA\nB\n"));
}

TEST(WidgetScansReader, ReadsWithoutCreatingTheStoreAndDecodesOnlyWhatChanged) {
    // A fresh name per run keeps runs from sharing a file.
    const QString name = QStringLiteral("widget-reader-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString file = AppDirectories::data() + QLatin1Char('/') + name + QStringLiteral(".sqlite");
    WidgetScansReader reader(name);
    EXPECT_TRUE(reader.loadScans().isEmpty());
    // loadScans on a store that does not exist must not create it.
    EXPECT_FALSE(QFileInfo::exists(file)) << "the widget created the store it only reads";

    const auto writer = Preferences::suite(name);
    ASSERT_TRUE(writer);
    writer->setData(key, *PersistedScan::encodeArray(twoScans));
    const QList<PersistedScan> first = reader.loadScans();
    EXPECT_EQ(first, twoScans);
    // The same data pointer means the cached list was returned, not a newly decoded one.
    EXPECT_EQ(reader.loadScans().constData(), first.constData()) << "decoded again though nothing changed";

    writer->setData(key, *PersistedScan::encodeArray(twoScans.first(1)));
    EXPECT_EQ(reader.loadScans(), twoScans.first(1));
    writer->removeObjectForKey(key);
    EXPECT_TRUE(reader.loadScans().isEmpty());
}

TEST_F(PersistenceTest, AListTheStoreRefusesIsReportedAndTheMirrorKeepsWhatTheStoreHolds) {
    Persistence().setScans(twoScans);
    const QByteArray before = *Preferences::standard().dataForKey(key);
    // Holding the store's write lock makes the next save fail as busy.
    StoreWriteLock lock(Preferences::standard().path());
    const Preferences::WriteResult result = Persistence().setScans(twoScans.first(1));
    // Released before the checks, so the later save can write.
    lock.release();
    EXPECT_EQ(result.status, Preferences::WriteResult::Status::Busy);
    EXPECT_EQ(Preferences::standard().dataForKey(key), before);
    EXPECT_EQ(PersistedScan::decodeArray(*mirrored()), twoScans);
    EXPECT_TRUE(Persistence().setScans(twoScans.first(1)).written());
    EXPECT_EQ(WidgetPersistence::shared().loadScans(), twoScans.first(1));
}

TEST(PersistenceOfAStoreThatCanOnlyBeRead, ListsItsScansAndEverySaveSaysSo) {
    // A folder and file that the app may only read (as another user when the tests run as root).
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString data = folder.filePath(QStringLiteral("data"));
    EXPECT_EQ(TestEnvironment::runHelper({"write-scans", "A", "B"}, data), "written\n");
    const QString file = data + QStringLiteral("/preferences.sqlite");
    ASSERT_TRUE(QFileInfo(file).isFile());
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // The folder keeps owner write, while its data folder and file do not.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readable | enterable | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(file, readable));
    ASSERT_TRUE(QFile::setPermissions(data, readable | enterable));

    const QByteArray out = TestEnvironment::runHelper({"as-another-user", "standard-store"}, data);
    // Gives the data folder owner write again so the temporary folder can delete the file in it.
    QFile::setPermissions(data, readable | enterable | QFile::WriteOwner);
    EXPECT_EQ(out, "true\nfalse\nA\nB\nread-only\nA\nB\n") << "opened for reading, listed, saves refused";
}

TEST(PersistenceOnAFullDisk, ASaveSaysItFailedAndBothStoresKeepTheStoredList) {
    // Files that may not grow (their size limit) fail as a full disk does, in SQLite's words an I/O
    // error rather than a full disk.
    const QString data = TestEnvironment::root() + QStringLiteral("/full-disk");
    // The helper saves once, fails a save that needs the file to grow, then lists both stores.
    EXPECT_EQ(TestEnvironment::runHelper({"save-on-full-disk"}, data),
              "written\nfailed: disk I/O error\nSmall\nSmall\n");
}

namespace {

// Runs the helper's `command` on the app store in `data`, which starts a change and quits at once
// while another program holds the store; the helper must end cleanly without answering.
void quitWhileTheStoreIsHeld(const QString &command, const QString &data) {
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMQUIST_DATA_DIR"), data);
    app.setProcessEnvironment(environment);
    // The helper's error output goes to the test's output, so only its standard output is read as
    // lines.
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TestEnvironment::helperPath(), {command});
    ASSERT_TRUE(app.waitForStarted());
    // Waits at most 30 s for each line; a timeout gives an empty array, which fails the comparison
    // it feeds.
    const auto readLine = [&] {
        while (!app.canReadLine())
            if (!app.waitForReadyRead(30000))
                return QByteArray();
        return app.readLine();
    };
    // The lock is only taken once the helper is running and ready.
    ASSERT_EQ(readLine(), "ready\n");
    {
        // The store is held by another program while the app changes it and quits.
        StoreWriteLock lock(data + QStringLiteral("/preferences.sqlite"));
        // A newline tells the helper to start its change and quit.
        app.write("\n");
        // The lock is released only after the helper reports quitting, so the change must wait on
        // the lock through the quit.
        ASSERT_EQ(readLine(), "quitting\n");
    }
    // Once the lock is gone the waiting change can land and the helper can finish.
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // Any output after "quitting" would mean the helper answered once it had quit.
    EXPECT_EQ(app.readAll(), "") << "nothing answered after quitting";
}

} // namespace

TEST(PersistenceAtQuit, ASaveUnderWayWhenTheAppQuitsLands) {
    const QString data = TestEnvironment::root() + QStringLiteral("/quit-while-saving");
    quitWhileTheStoreIsHeld(QStringLiteral("quit-while-saving"), data);
    // The third line the helper prints for the store must be the scan saved at quit.
    EXPECT_EQ(TestEnvironment::runHelper({"standard-store"}, data).split('\n').value(2), "Saved at quit");
}

TEST(PersistenceAtQuit, ADeletionUnderWayWhenTheAppQuitsLands) {
    const QString data = TestEnvironment::root() + QStringLiteral("/quit-while-deleting");
    // The store starts with two scans, the first of which the helper deletes at quit.
    EXPECT_EQ(TestEnvironment::runHelper({"write-scans", "Deleted", "Kept"}, data), "written\n");
    quitWhileTheStoreIsHeld(QStringLiteral("quit-while-deleting"), data);
    EXPECT_EQ(TestEnvironment::runHelper({"standard-store"}, data),
              "false\nfalse\nKept\nwritten\nNew\nKept\n");
}
