#pragma once

#include <QHash>
#include <QString>

// The languages the user can pick for reading aloud and translating: code to English name.
class SpeakLanguages {
public:
    SpeakLanguages() = delete;

    // Built on first use, never changed afterwards; safe to read from any thread.
    static const QHash<QString, QString> &languagesByCode();
};
