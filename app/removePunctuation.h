#pragma once

#include <QString>

// The text without any . , ! ? : ; " ` ' characters, matched literally. Typographic quotes,
// hyphens, dashes, brackets and spaces stay. Search words and recognised words are compared so.
QString removePunctuation(const QString &text);
