#pragma once

#include "Date.h"
#include "PersistedScan.h"
#include "Preferences.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DispatchQueue;

// Where the screens save and delete scans: the app store through Persistence (the standard
// preferences unless a test hands another) and the widget mirror. Each change reads, changes and
// writes the list as one item on a serial queue of its own, so that a store held by another program
// for its busy timeout never holds up the window, and changes land in the order they were asked for.
// A change still under way when the store is destroyed (the app quits) finishes first.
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
    // Removes every stored scan dated as `scan` is, from the list as it is stored by then (which may
    // have changed since the caller read it), and writes the list back; a scan no longer stored is
    // gone already and nothing is written. `done` as for save. Main thread.
    void remove(const PersistedScan &scan, Done done);

    Preferences &userDefaults() const { return *store; }

    // Whether the user has been told that this store keeps nothing beyond this run. Main thread.
    bool toldKeptOnlyThisRun = false;

private:
    // Runs `edit` on the stored list in the queue and writes the list back when `edit` changed it.
    void change(std::function<bool(QList<PersistedScan> &scans)> edit, Done done);

    const std::shared_ptr<Preferences> store;
    std::atomic<bool> closing{false};
    std::unique_ptr<DispatchQueue> queue; // last: drained and joined before the rest goes
};
