/*
 * Opens the file through SQLite and starts an IMMEDIATE transaction, which takes the database's
 * write lock at once. Closing the connection ends it, and release can be repeated because db
 * becomes null.
 */
#include "StoreWriteLock.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

StoreWriteLock::StoreWriteLock(const QString &path) {
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK)
        << path.toStdString();
    EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
}

StoreWriteLock::~StoreWriteLock() {
    release();
}

void StoreWriteLock::release() {
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}
