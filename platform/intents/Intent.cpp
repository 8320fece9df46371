/*
 * Keeps parameter values in one name-keyed hash, which encode and the stream constructor write and
 * read whole.
 */
#include "Intent.h"

Intent::Intent(QDataStream &archive) {
    archive >> parameterValues;
}

void Intent::encode(QDataStream &archive) const {
    archive << parameterValues;
}

QVariant Intent::valueForParameter(const QString &name) const {
    return parameterValues.value(name);
}

void Intent::setValueForParameter(const QString &name, const QVariant &value) {
    parameterValues.insert(name, value);
}
