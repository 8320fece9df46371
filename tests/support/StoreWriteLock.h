#pragma once

#include <QString>

struct sqlite3;

// Another program's connection to a preferences store's file, holding the store's write lock from
// its creation until it is released or destroyed (its open transaction is then rolled back).
class StoreWriteLock {
public:
    explicit StoreWriteLock(const QString &path);
    ~StoreWriteLock();
    StoreWriteLock(const StoreWriteLock &) = delete;
    StoreWriteLock &operator=(const StoreWriteLock &) = delete;

    void release();

private:
    sqlite3 *db = nullptr;
};
