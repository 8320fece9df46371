#include "TranslationChain.h"

#include "ApertiumLanguages.h"

#include <QQueue>

std::optional<QStringList> TranslationChain::find(const QStringList &modes, const QString &source,
                                                  const QString &target) {
    if (source == target)
        return QStringList();
    QMultiHash<QString, std::pair<QString, QString>> edges; // language → (mode, next language)
    for (const QString &mode : modes) {
        if (const auto direction = ApertiumLanguages::direction(mode))
            edges.insert(direction->first, {mode, direction->second});
    }
    // Breadth first: the first time the target is reached is by a shortest chain. Modes are tried
    // in the order given, so the same modes always give the same chain.
    QHash<QString, std::pair<QString, QString>> reachedBy; // language → (previous language, mode)
    QQueue<QString> queue;
    queue.enqueue(source);
    reachedBy.insert(source, {});
    while (!queue.isEmpty()) {
        const QString language = queue.dequeue();
        QList<std::pair<QString, QString>> next = edges.values(language);
        std::reverse(next.begin(), next.end()); // QMultiHash gives the latest insertion first
        for (const auto &[mode, to] : next) {
            if (reachedBy.contains(to))
                continue;
            reachedBy.insert(to, {language, mode});
            if (to == target) {
                QStringList chain;
                for (QString at = target; at != source; at = reachedBy.value(at).first)
                    chain.prepend(reachedBy.value(at).second);
                return chain;
            }
            queue.enqueue(to);
        }
    }
    return std::nullopt;
}
