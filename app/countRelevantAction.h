#pragma once

#include "Preferences.h"

#include <QString>

#include <memory>

// What one run of the app has counted so far.
struct RelevantActionRun {
    bool counted = false;
    bool answeredTrue = false;

    // The run of this process.
    static std::shared_ptr<RelevantActionRun> ofThisProcess();
};

// Counts the runs of the app in which the text-options screen shows (one count per run) and
// answers true once: at the first call in the run whose count makes 2. Main thread only.
bool countRelevantAction(RelevantActionRun &run, Preferences &store, const QString &key);
// Over the run of this process.
bool countRelevantAction(Preferences &store, const QString &key);

// The key of the standard store under which the text-options screen's runs are counted.
inline const QString relevantActionCountKey = QStringLiteral("RELEVANT_ACTION_COUNT_VAR3");
