/*
 * Raises the stored count at most once per process, through the shared run record, and answers
 * true at most once per run.
 */
#include "countRelevantAction.h"

std::shared_ptr<RelevantActionRun> RelevantActionRun::ofThisProcess() {
    static const std::shared_ptr<RelevantActionRun> run = std::make_shared<RelevantActionRun>();
    return run;
}

bool countRelevantAction(RelevantActionRun &run, Preferences &store, const QString &key) {
    if (run.answeredTrue)
        return false;
    if (!run.counted) {
        store.setInteger(key, store.integerForKey(key) + 1);
        run.counted = true;
    }
    // Checked on every call. For example, a stored 1 raised to 2 in this run answers true; a count
    // of 3 or more never does.
    if (store.integerForKey(key) == 2) {
        run.answeredTrue = true;
        return true;
    }
    return false;
}

bool countRelevantAction(Preferences &store, const QString &key) {
    return countRelevantAction(*RelevantActionRun::ofThisProcess(), store, key);
}
