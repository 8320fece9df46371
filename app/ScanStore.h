#pragma once

#include "Date.h"
#include "PersistedScan.h"
#include "Preferences.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DispatchQueue;

// Where the text-options screen saves scans: the app store through Persistence (the standard
// preferences unless a test hands another) and the widget mirror. Each save reads, changes and
// writes the list as one item on a serial queue of its own, so that a store held by another program
// for its busy timeout never holds up the window, and saves land in the order they were asked for.
// A save still under way when the store is destroyed (the app quits) finishes first.
class ScanStore {
public:
    using Done = std::function<void(const Preferences::WriteResult &result)>;

    // Over the standard preferences when `userDefaults` is none.
    explicit ScanStore(std::shared_ptr<Preferences> userDefaults = nullptr);
    ~ScanStore();
    ScanStore(const ScanStore &) = delete;
    ScanStore &operator=(const ScanStore &) = delete;

    // Removes every stored scan dated `replacing`, puts `scan` first and writes the list back;
    // `done` hears on the main queue whether the app store took it, unless the store is destroyed
    // first. Main thread.
    void save(const PersistedScan &scan, std::optional<Date> replacing, Done done);

    Preferences &userDefaults() const { return *store; }

    // Whether the user has been told that this store keeps nothing beyond this run. Main thread.
    bool toldKeptOnlyThisRun = false;

private:
    const std::shared_ptr<Preferences> store;
    std::atomic<bool> closing{false};
    std::unique_ptr<DispatchQueue> queue; // last: drained and joined before the rest goes
};
