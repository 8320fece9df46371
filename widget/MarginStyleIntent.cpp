/*
 * Stores and reads the style under its one parameter key, as a raw integer.
 */
#include "MarginStyleIntent.h"

qint64 MarginStyleIntent::style() const {
    return valueForParameter(QString::fromLatin1(styleParameter)).toLongLong();
}

void MarginStyleIntent::setStyle(Enum style) {
    setValueForParameter(QString::fromLatin1(styleParameter), style.rawValue());
}
