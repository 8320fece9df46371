#include "ScanStore.h"

#include "DispatchQueue.h"
#include "Persistence.h"
#include "WidgetPersistence.h"

ScanStore::ScanStore(std::shared_ptr<Preferences> userDefaults)
    : store(userDefaults
                ? std::move(userDefaults)
                : std::shared_ptr<Preferences>(std::shared_ptr<Preferences>(), &Preferences::standard())) {}

ScanStore::~ScanStore() {
    closing = true; // nobody is left to hear
    queue.reset();
}

void ScanStore::save(const PersistedScan &scan, std::optional<Date> replacing, Done done) {
    if (!queue)
        queue = std::make_unique<DispatchQueue>(QStringLiteral("saved scans"));
    queue->async([this, scan, replacing, done = std::move(done)] {
        Persistence persistence(*store);
        QList<PersistedScan> scans = persistence.scans();
        if (replacing)
            scans.removeIf([&](const PersistedScan &stored) { return stored.date == *replacing; });
        scans.prepend(scan);
        const Preferences::WriteResult result = persistence.setScans(scans);
        if (result.written())
            WidgetPersistence::shared().saveScans(scans); // the screen's own mirror write, with its reload
        if (!closing)
            DispatchQueue::main().async([done, result] { done(result); });
    });
}
