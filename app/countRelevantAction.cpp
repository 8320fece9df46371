#include "countRelevantAction.h"

namespace {
bool runCounted = false;
bool answeredTrue = false;
} // namespace

bool countRelevantAction(Preferences &store, const QString &key) {
    if (answeredTrue)
        return false;
    if (!runCounted) {
        store.setInteger(key, store.integerForKey(key) + 1);
        runCounted = true;
    }
    if (store.integerForKey(key) == 2) {
        answeredTrue = true;
        return true;
    }
    return false;
}
