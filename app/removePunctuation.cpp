/*
 * Removes every occurrence of each of the nine marks from a copy.
 */
#include "removePunctuation.h"

QString removePunctuation(const QString &text) {
    QString result = text;
    for (const QChar mark : {u'.', u',', u'!', u'?', u':', u';', u'"', u'`', u'\''})
        result.remove(mark);
    return result;
}
