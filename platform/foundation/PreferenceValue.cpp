/*
 * Maps a value's variant index, 0 to 5, onto PreferenceKind's 1 to 6.
 */
#include "PreferenceValue.h"

PreferenceKind kindOf(const PreferenceValue &value) {
    return static_cast<PreferenceKind>(value.index() + 1);
}
