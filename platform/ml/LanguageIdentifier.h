#pragma once

#include <QString>

#include <functional>
#include <optional>

// Tells which language a text is in.
class LanguageIdentifier {
public:
    // A language code, or "und" when the identifier cannot tell; or none and an error. Runs on a
    // thread of the identifier's choosing.
    using Completion = std::function<void(std::optional<QString> code, std::optional<QString> error)>;

    static inline const QString undetermined = QStringLiteral("und");

    virtual ~LanguageIdentifier() = default;
    virtual void identifyLanguage(const QString &text, Completion completion) = 0;
};
