/*
 * Applies saves and removals to the stored list of scans one at a time on a private serial queue.
 * Each change reads the list, edits it, writes it back only when the edit reports a change, and
 * posts the result to the main queue.
 */
#include "ScanStore.h"

#include "DispatchQueue.h"
#include "Persistence.h"
#include "WidgetPersistence.h"

ScanStore::ScanStore(std::shared_ptr<Preferences> userDefaults)
    : store(userDefaults
                ? std::move(userDefaults)
                : std::shared_ptr<Preferences>(std::shared_ptr<Preferences>(), &Preferences::standard())) {}

ScanStore::~ScanStore() {
    // Set before the queue is reset, so that a change finished while the queue drains posts no
    // reply.
    closing = true; // nobody is left to hear
    queue.reset();
}

void ScanStore::save(const PersistedScan &scan, std::optional<Date> replacing, Done done) {
    change(
        [scan, replacing](QList<PersistedScan> &scans) {
            if (replacing)
                scans.removeIf([&](const PersistedScan &stored) { return stored.date == *replacing; });
            scans.prepend(scan);
            return true;
        },
        std::move(done));
}

void ScanStore::remove(const PersistedScan &scan, Done done) {
    change(
        [date = scan.date](QList<PersistedScan> &scans) {
            // False when no scan matched, so the list is not written back.
            return scans.removeIf([&](const PersistedScan &stored) { return stored.date == date; }) > 0;
        },
        std::move(done));
}

void ScanStore::change(std::function<bool(QList<PersistedScan> &scans)> edit, Done done) {
    if (!queue)
        queue = std::make_unique<DispatchQueue>(QStringLiteral("saved scans"));
    queue->async([this, edit = std::move(edit), done = std::move(done)] {
        Persistence persistence(*store);
        QList<PersistedScan> scans = persistence.scans();
        // This default result stands when the edit reports no change.
        Preferences::WriteResult result;
        if (edit(scans)) {
            result = persistence.setScans(scans);
            if (result.written()) // the screen's own mirror write, with its reload
                WidgetPersistence::shared().saveScans(scans);
        }
        if (!closing)
            DispatchQueue::main().async([done, result] { done(result); });
    });
}
