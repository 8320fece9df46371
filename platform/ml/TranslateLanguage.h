#pragma once

#include <QHashFunctions>
#include <QString>

// The translation kit's value for a language: it reads as the language's code ("fr" for French),
// so it turns back into the code by reading it as text.
class TranslateLanguage {
public:
    explicit TranslateLanguage(QString code) : code(std::move(code)) {}

    const QString &rawValue() const { return code; }

    friend bool operator==(const TranslateLanguage &, const TranslateLanguage &) = default;
    friend size_t qHash(const TranslateLanguage &language, size_t seed = 0) {
        return qHash(language.code, seed);
    }

private:
    QString code;
};
