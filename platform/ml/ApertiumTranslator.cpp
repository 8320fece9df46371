/*
 * Fetches and installs the models a direction needs, then sends text through the shared engine
 * along a chain of installed modes. `downloadModelIfNeeded` runs `ensureModels` on a worker queue
 * and posts both progress and the outcome to the main queue. `ensureModels` fetches the repository
 * index only when a non-English model is missing, checks that some chain could join the two
 * languages, and installs the missing models one by one. `translate` looks up the chain's mode
 * files when it is called and hands them to the engine.
 */
#include "ApertiumTranslator.h"

#include "ApertiumEngine.h"
#include "DispatchQueue.h"
#include "ModelInstaller.h"
#include "TranslationChain.h"

#include <cmath>

ApertiumTranslator::ApertiumTranslator(TranslateLanguage source, TranslateLanguage target, ModelStore store,
                                       QString repositoryURL, ModelRepository::Limits limits,
                                       ApertiumEngine &engine)
    : source(source.rawValue()), target(target.rawValue()), store(std::move(store)),
      repositoryURL(std::move(repositoryURL)), limits(limits), engine(engine) {}

void ApertiumTranslator::downloadModelIfNeeded(const ModelDownloadConditions &, DownloadCompletion completion,
                                               DownloadProgress progress) {
    // The conditions mean nothing on a desktop: no metered network, no background download service.
    DispatchQueue::global(QualityOfService::UserInitiated)
        .async([translator = *this, completion = std::move(completion),
                progress = std::move(progress)]() mutable {
            // Progress is posted only when the whole percent changes: 0.123 and then 0.127 both
            // floor to 12, so the second is dropped. Because lastPercent starts at -1, the first
            // report, even at 0, is posted.
            const auto report = [progress, lastPercent = -1](double fraction) mutable {
                const int percent = int(std::floor(fraction * 100));
                if (!progress || percent == lastPercent)
                    return;
                lastPercent = percent;
                // The callback receives the exact fraction, not the rounded percent, and it runs
                // on the main queue.
                DispatchQueue::main().async([progress, fraction] { progress(fraction); });
            };
            std::optional<QString> error = translator.ensureModels(report);
            DispatchQueue::main().async(
                [error = std::move(error), completion = std::move(completion)] { completion(error); });
        });
}

std::optional<QString> ApertiumTranslator::ensureModels(const std::function<void(double)> &progress) const {
    QStringList needed;
    // English is built in, and a language named on both sides is needed only once.
    for (const QString &code : {source, target}) {
        if (code != u"en" && !store.isInstalled(code) && !needed.contains(code))
            needed.append(code);
    }
    if (!needed.isEmpty()) {
        const ModelRepository repository(repositoryURL, limits);
        auto fetched = repository.fetchIndex();
        if (const QString *problem = std::get_if<QString>(&fetched))
            return *problem;
        const ModelIndex index = std::get<ModelIndex>(std::move(fetched));
        // The installed modes together with the candidates' modes let the chain check see paths
        // that use both new and existing models.
        QStringList modes = store.installedModes().keys();
        QList<std::pair<QString, ModelEntry>> entries;
        for (const QString &code : std::as_const(needed)) {
            const std::optional<ModelEntry> entry = index.model(code);
            if (!entry)
                return QStringLiteral("The model repository has no model for \"%1\".").arg(code);
            entries.append({code, *entry});
            modes += entry->modes;
        }
        // Nothing is fetched for a pair that no chain could join.
        if (!TranslationChain::find(modes, source, target))
            return QStringLiteral("No translation leads from \"%1\" to \"%2\".").arg(source, target);
        // Each model an equal share of the whole: a model's size is known once its modes are.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const auto &[code, entry] = entries.at(i);
            // Model i of n fills the span from i/n to (i+1)/n, so halfway through the second of
            // two models gives (1 + 0.5) / 2 = 0.75; reports without a known total are skipped.
            const std::optional<QString> error = ModelInstaller::install(
                store, repository, code, entry, [&](qint64 modelDone, qint64 modelTotal) {
                    if (modelTotal > 0)
                        progress((double(i) + double(modelDone) / double(modelTotal)) /
                                 double(entries.size()));
                });
            if (error)
                return error;
        }
    }
    // This check runs even when nothing was fetched, so an installed pair that no chain joins
    // still fails.
    if (!chainFiles())
        return QStringLiteral("No translation leads from \"%1\" to \"%2\".").arg(source, target);
    return std::nullopt;
}

std::optional<QStringList> ApertiumTranslator::chainFiles() const {
    const QHash<QString, QString> installed = store.installedModes();
    QStringList modes = installed.keys();
    // Sorting gives the chain search the modes in a fixed order rather than the hash's order.
    modes.sort();
    const std::optional<QStringList> chain = TranslationChain::find(modes, source, target);
    if (!chain)
        return std::nullopt;
    QStringList files;
    // Each mode in the chain maps to the file the store lists for it, kept in chain order.
    for (const QString &mode : *chain)
        files.append(installed.value(mode));
    return files;
}

void ApertiumTranslator::translate(const QString &text, TranslationCompletion completion) {
    const std::optional<QStringList> files = chainFiles();
    // When no chain exists, the completion runs at once on the caller's thread, with no text and a
    // description of the problem.
    if (!files) {
        completion(
            std::nullopt,
            QStringLiteral("No installed translation leads from \"%1\" to \"%2\".").arg(source, target));
        return;
    }
    engine.translate(text, *files, std::move(completion));
}
