#pragma once

#include "ABExperiment.h"
#include "ABExperimentID.h"
#include "RemoteSettings.h"

#include <QString>
#include <QStringList>

// Remote experiments: which ones a run takes part in, and each one's variant. Keeps no state;
// every operation may be called from any thread.
class ABTests {
public:
    // Made on first use, from any thread.
    static ABTests &shared();

    // Records the experiments' identifiers, joined as "|a|b|", in the usage-analytics user property
    // "participating_tests", after writing "Compatible experiments: |a|b|" to the console. The
    // joined text may have at most 36 characters (as the user sees characters): a longer one is a
    // fault of the calling code and stops the program before anything is recorded.
    template <ABExperimentID... Experiments> void triggerExperiments() const {
        trigger(QStringList{QString(Experiments::identifier)...});
    }

    // The experiment's variant: the remote value of E::key read as E::Value, or E::defaultValue.
    template <ABExperiment E> typename E::Value getVariant() const {
        return RemoteSettings::shared().value(
            ScenarioParameter<typename E::Value>(QString(E::key), typename E::Value(E::defaultValue)));
    }

    // Writes this installation's auth token to the console, when the identity client answers
    // (on its own thread), after a forced refresh; or the error, if the request failed.
    void printTestDevice() const;

private:
    ABTests() = default;
    void trigger(const QStringList &identifiers) const;
};
