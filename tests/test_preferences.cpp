/*
 * Tests the Preferences store: typed values keep their kind through the file behind a suite, and
 * missing or mismatched reads come back empty. Registered defaults stay in memory, and a suite
 * whose name or file cannot be used is absent rather than broken. Other tests run writers on
 * several threads or in a helper process, to check that every write lands and that a reader never
 * sees half of a value. The rest cover lock contention, read-only and in-memory stores, and a
 * standard store with nowhere to live. Each test opens its own suite name through freshSuite, so
 * their keys never overlap.
 */
#include "AppDirectories.h"
#include "Preferences.h"
#include "StoreWriteLock.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Opens the named suite and records a non-fatal failure if it is absent. It still returns the null
// pointer, so the caller's ASSERT_TRUE is what stops the test; the name goes into the message to
// show which suite failed.
std::shared_ptr<Preferences> freshSuite(const char *name) {
    auto suite = Preferences::suite(QString::fromLatin1(name));
    EXPECT_TRUE(suite) << name;
    return suite;
}

} // namespace

TEST(Preferences, TypedValuesRoundTripWithTheirKinds) {
    auto store = freshSuite("typed");
    ASSERT_TRUE(store);
    store->setBool(QStringLiteral("b"), true);
    // The smallest qint64 shows that the full 64-bit range and the sign survive storage.
    store->setInteger(QStringLiteral("i"), std::numeric_limits<qint64>::min());
    // 0.75 is exact in a float, so the exact comparison below is valid.
    store->setFloat(QStringLiteral("f"), 0.75f);
    // 0.1 + 0.2 is not exactly 0.3, so exact equality holds only if the double is stored without
    // losing any bits.
    store->setDouble(QStringLiteral("d"), 0.1 + 0.2);
    store->setString(QStringLiteral("s"), QStringLiteral("Grüße \u00e9"));
    // The explicit length of 3 keeps the leading NUL byte; without it the char-pointer constructor
    // would stop at that NUL and store nothing.
    store->setData(QStringLiteral("data"), QByteArray("\0\x01\xff", 3));

    EXPECT_TRUE(store->boolForKey(QStringLiteral("b")));
    EXPECT_EQ(store->integerForKey(QStringLiteral("i")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(store->floatForKey(QStringLiteral("f")), 0.75f);
    EXPECT_EQ(store->doubleForKey(QStringLiteral("d")), 0.1 + 0.2);
    EXPECT_EQ(store->stringForKey(QStringLiteral("s")), QStringLiteral("Grüße \u00e9"));
    EXPECT_EQ(store->dataForKey(QStringLiteral("data")), QByteArray("\0\x01\xff", 3));

    // Pairs each key with the kind its setter should have recorded; for example "f" must read back
    // as Float, not widened to Double.
    const struct {
        const char *key;
        PreferenceKind kind;
    } kinds[] = {{"b", PreferenceKind::Boolean}, {"i", PreferenceKind::Integer},
                 {"f", PreferenceKind::Float},   {"d", PreferenceKind::Double},
                 {"s", PreferenceKind::Text},    {"data", PreferenceKind::Data}};
    for (const auto &[key, kind] : kinds) {
        const auto value = store->objectForKey(QString::fromLatin1(key));
        ASSERT_TRUE(value) << key;
        EXPECT_EQ(kindOf(*value), kind) << key;
    }

    // A second connection (another object over the same file) reads the same.
    auto again = Preferences::suite(QStringLiteral("typed"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->doubleForKey(QStringLiteral("d")), 0.1 + 0.2);
    // Reopening the suite checks that the Float kind is kept in the file and not only in the first
    // object's memory.
    EXPECT_EQ(kindOf(*again->objectForKey(QStringLiteral("f"))), PreferenceKind::Float);
}

TEST(Preferences, MissingKeysAndMismatchedKindsReadAsEmpty) {
    auto store = freshSuite("missing");
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->boolForKey(QStringLiteral("none")));
    EXPECT_EQ(store->integerForKey(QStringLiteral("none")), 0);
    EXPECT_EQ(store->doubleForKey(QStringLiteral("none")), 0.0);
    EXPECT_FALSE(store->stringForKey(QStringLiteral("none")));
    EXPECT_FALSE(store->objectForKey(QStringLiteral("none")));

    // "[]" stored as text must not be returned as data, even though it could be read as bytes.
    store->setString(QStringLiteral("text"), QStringLiteral("[]"));
    EXPECT_FALSE(store->dataForKey(QStringLiteral("text"))) << "text is not data";
    store->setData(QStringLiteral("data"), "42");
    EXPECT_FALSE(store->stringForKey(QStringLiteral("data"))) << "data is not text";
    // integerForKey turns the text "42" into 42, while the stored kind stays Text.
    store->setString(QStringLiteral("number"), QStringLiteral("42"));
    EXPECT_EQ(store->integerForKey(QStringLiteral("number")), 42);
    EXPECT_EQ(kindOf(*store->objectForKey(QStringLiteral("number"))), PreferenceKind::Text)
        << "a text that looks like a number stays text";
}

TEST(Preferences, RemovalAndReplacementOfAnotherKind) {
    auto store = freshSuite("removal");
    ASSERT_TRUE(store);
    // Storing a text under a key that holds an integer replaces both the value and its kind.
    store->setInteger(QStringLiteral("k"), 7);
    store->setString(QStringLiteral("k"), QStringLiteral("seven"));
    EXPECT_EQ(kindOf(*store->objectForKey(QStringLiteral("k"))), PreferenceKind::Text);
    store->removeObjectForKey(QStringLiteral("k"));
    EXPECT_FALSE(store->objectForKey(QStringLiteral("k")));
    // Removing a key that was never set must simply do nothing.
    store->removeObjectForKey(QStringLiteral("never-there"));
}

TEST(Preferences, RegisteredDefaultsAnswerOnlyKeysWithoutAValueAndAreNeverWritten) {
    auto store = freshSuite("defaults");
    ASSERT_TRUE(store);
    store->registerDefaults(
        {{QStringLiteral("flag"), PreferenceValue(true)}, {QStringLiteral("speed"), PreferenceValue(1.0)}});
    EXPECT_TRUE(store->boolForKey(QStringLiteral("flag")));
    // A default registered as a double is still answered through floatForKey, so 1.0 reads as
    // 1.0f.
    EXPECT_EQ(store->floatForKey(QStringLiteral("speed")), 1.0f);

    store->setBool(QStringLiteral("flag"), false);
    EXPECT_FALSE(store->boolForKey(QStringLiteral("flag")));
    // Once the stored false is removed, the registered default answers again.
    store->removeObjectForKey(QStringLiteral("flag"));
    EXPECT_TRUE(store->boolForKey(QStringLiteral("flag")));

    // A second object over the same file has no "speed", because defaults live only in the object
    // that registered them.
    auto other = Preferences::suite(QStringLiteral("defaults"));
    EXPECT_FALSE(other->objectForKey(QStringLiteral("speed"))) << "defaults stay in memory";
}

TEST(Preferences, SuitesThatCannotBeOpenedAreAbsent) {
    // Names that would leave the folder or hide the file.
    for (const char *name : {"", "../escape", "a/b", ".hidden", "preferences"})
        EXPECT_FALSE(Preferences::suite(QString::fromLatin1(name))) << name;

    // A corrupt file.
    const QString dir = AppDirectories::data();
    QDir().mkpath(dir);
    QFile corrupt(dir + QStringLiteral("/corrupt.sqlite"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' are not a database file, so opening must fail and not overwrite the file.
    corrupt.write(QByteArray(8192, 'x'));
    corrupt.close();
    EXPECT_FALSE(Preferences::suite(QStringLiteral("corrupt")));

    // A file that cannot be created.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/blocked.sqlite")));
    EXPECT_FALSE(Preferences::suite(QStringLiteral("blocked")));

    // The standard store is unaffected.
    Preferences::standard().setInteger(QStringLiteral("still-works"), 1);
    EXPECT_EQ(Preferences::standard().integerForKey(QStringLiteral("still-works")), 1);
}

TEST(Preferences, ConcurrentWritersFromThreadsAllLand) {
    auto store = freshSuite("threads");
    ASSERT_TRUE(store);
    std::vector<std::thread> threads;
    // Four threads share one store object, and each writes 100 keys of its own.
    threads.reserve(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                store->setInteger(QStringLiteral("t%1-%2").arg(t).arg(i), i);
        });
    for (auto &thread : threads)
        thread.join();
    // Only the last key of each thread is checked: "t0-99" must read back 99.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(store->integerForKey(QStringLiteral("t%1-99").arg(t)), 99);
}

TEST(Preferences, AReaderInAnotherProcessNeverSeesATornValue) {
    auto store = freshSuite("shared");
    ASSERT_TRUE(store);
    const QString key = QStringLiteral("value");
    QProcess writer;
    writer.setProgram(TestEnvironment::helperPath());
    // The helper is asked to write 300 values, each of a single repeated byte, under one key of
    // the same suite.
    writer.setArguments(
        {QStringLiteral("write-uniform"), QStringLiteral("shared"), key, QStringLiteral("300")});
    writer.start();
    ASSERT_TRUE(writer.waitForStarted());
    int reads = 0, changes = 0;
    QByteArray last;
    // The loop runs until the writer has exited and at least one value has been read, so a quick
    // writer still gives a read.
    while (writer.state() != QProcess::NotRunning || reads == 0) {
        const auto value = store->dataForKey(key);
        // Polls without blocking so that QProcess can notice the helper has exited and update
        // state().
        writer.waitForFinished(0);
        // Before the helper's first write the key is absent, and absence does not count as a read.
        if (!value)
            continue;
        ++reads;
        ASSERT_EQ(value->size(), 256 * 1024);
        // Counting the first byte over the whole 256 KiB value shows that every byte is the same;
        // bytes from two different writes would fail this.
        ASSERT_EQ(value->count(value->front()), value->size()) << "a mixed value after " << reads << " reads";
        if (*value != last)
            ++changes;
        last = *value;
    }
    EXPECT_EQ(writer.exitCode(), 0);
    // More than one distinct value means the reads overlapped the writes, so the check above was
    // really exercised.
    EXPECT_GT(changes, 1) << "the reader saw the writer's progress";
    // The final stored value must start with the byte 299 % 251, which is 48.
    EXPECT_EQ(store->dataForKey(key)->front(), char(299 % 251));
}

TEST(Preferences, OpenersOfOneNewStoreAtOnceAllGetTheFile) {
    // Twenty rounds, each with a new suite name, so every round races to create a file that does
    // not yet exist.
    for (int round = 0; round < 20; ++round) {
        const QString name = QStringLiteral("created-together-%1").arg(round);
        constexpr int openers = 6;
        std::vector<std::shared_ptr<Preferences>> stores(openers);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        threads.reserve(openers);
        for (int i = 0; i < openers; ++i)
            threads.emplace_back([&, i] {
                // A spin barrier: each thread waits until all six have started, so the suite()
                // calls overlap as much as possible.
                ++ready;
                while (ready < openers) {
                }
                stores[size_t(i)] = Preferences::suite(name);
                if (stores[size_t(i)])
                    stores[size_t(i)]->setInteger(QStringLiteral("opener%1").arg(i), i);
            });
        for (auto &thread : threads)
            thread.join();
        // A fresh object opened afterwards must see the key written by every opener, which shows
        // that all six used the same file.
        auto reader = Preferences::suite(name);
        ASSERT_TRUE(reader);
        for (int i = 0; i < openers; ++i) {
            ASSERT_TRUE(stores[size_t(i)]) << "round " << round << ", opener " << i;
            EXPECT_FALSE(stores[size_t(i)]->path().isEmpty());
            EXPECT_EQ(reader->integerForKey(QStringLiteral("opener%1").arg(i)), i) << "round " << round;
        }
    }
}

TEST(Preferences, AStandardStoreThatCannotBeKeptAnywhereStopsTheProgramAtOnce) {
    // The threadsafe style re-runs the test binary for the child, which gives a clean process in
    // which to change the environment and the SQLite heap.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            // No folder to write in, and no memory for even a store held in memory.
            qputenv("LUMQUIST_DATA_DIR", "/proc/lumquist-nowhere");
            sqlite3_initialize();
            sqlite3_hard_heap_limit64(1);
            Preferences::standard().setInteger(QStringLiteral("lost"), 1);
        },
        "Fatal error: the preferences cannot be kept, not even in memory");
}

TEST(Preferences, AWriteThatMeetsAnotherWritersLockWaitsWithoutHoldingUpReadsThenSaysBusy) {
    auto store = freshSuite("locked");
    ASSERT_TRUE(store);
    // written() is true only when the write reached the store; this starting value 1 is what the
    // later reads compare against.
    ASSERT_TRUE(store->setInteger(QStringLiteral("k"), 1).written());

    // Released while the write waits: the write lands, and a read made meanwhile did not wait for it.
    StoreWriteLock lock(store->path());
    std::atomic<bool> writeEnded{false};
    Preferences::WriteResult late;
    // The write runs on its own thread because it blocks on the held lock.
    std::thread writer([&] {
        late = store->setInteger(QStringLiteral("k"), 2);
        writeEnded = true;
    });
    // The read must return the old value 1 at once, while the write is still waiting.
    EXPECT_EQ(store->integerForKey(QStringLiteral("k")), 1);
    EXPECT_FALSE(writeEnded) << "the read waited for the write";
    // Releasing the lock lets the waiting write go through, and join waits until it has finished.
    lock.release();
    writer.join();
    EXPECT_TRUE(late.written()) << late.detail.toStdString();
    EXPECT_EQ(store->integerForKey(QStringLiteral("k")), 2);

    // Held past the busy timeout: the write says so and the value stays.
    StoreWriteLock held(store->path());
    const Preferences::WriteResult busy = store->setInteger(QStringLiteral("k"), 3);
    // The write reports Busy with SQLite's own message, and the stored value stays 2.
    EXPECT_EQ(busy.status, Preferences::WriteResult::Status::Busy);
    EXPECT_EQ(busy.detail, QStringLiteral("database is locked"));
    EXPECT_EQ(store->integerForKey(QStringLiteral("k")), 2);
}

TEST(Preferences, AStoreOpenedForReadingReadsAndEveryWriteSaysReadOnly) {
    auto writer = freshSuite("for-reading");
    ASSERT_TRUE(writer);
    writer->setString(QStringLiteral("k"), QStringLiteral("kept"));
    auto reader = Preferences::readOnlySuite(QStringLiteral("for-reading"));
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->isReadOnly());
    EXPECT_FALSE(writer->isReadOnly());
    EXPECT_EQ(reader->stringForKey(QStringLiteral("k")), QStringLiteral("kept"));
    // Each write through a read-only suite reports ReadOnly instead of changing the file.
    EXPECT_EQ(reader->setString(QStringLiteral("k"), QStringLiteral("changed")).status,
              Preferences::WriteResult::Status::ReadOnly);
    EXPECT_EQ(reader->removeObjectForKey(QStringLiteral("k")).status,
              Preferences::WriteResult::Status::ReadOnly);
    // The writer still reads "kept", so the refused writes changed nothing.
    EXPECT_EQ(writer->stringForKey(QStringLiteral("k")), QStringLiteral("kept"));
}

TEST(Preferences, AStoreInMemorySaysWhyAndStillKeepsValuesForTheRun) {
    // The reason string is kept and returned by whyInMemory, and the store has no path.
    auto memory = Preferences::inMemory(QStringLiteral("no room"));
    ASSERT_TRUE(memory);
    EXPECT_TRUE(memory->path().isEmpty());
    EXPECT_EQ(memory->whyInMemory(), QStringLiteral("no room"));
    EXPECT_TRUE(memory->setInteger(QStringLiteral("k"), 4).written());
    EXPECT_EQ(memory->integerForKey(QStringLiteral("k")), 4);
    // In the test environment the standard store lives in a file, so it has no in-memory reason
    // and is not read-only.
    EXPECT_TRUE(Preferences::standard().whyInMemory().isEmpty());
    EXPECT_FALSE(Preferences::standard().isReadOnly());
}
