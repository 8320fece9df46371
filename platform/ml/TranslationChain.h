#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The shortest chain of translation modes from one language to another ("en" to "fr":
// "eng-spa", "es-fr"), over the modes available. Equal languages need no mode.
class TranslationChain {
public:
    TranslationChain() = delete;

    static std::optional<QStringList> find(const QStringList &modes, const QString &source,
                                           const QString &target);
};
