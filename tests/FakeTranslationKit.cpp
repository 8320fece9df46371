/*
 * The three nested adapters each hold a shared pointer to the kit and forward to its private
 * steps, so every call lands on the one script and record. Each step records its input under the
 * mutex and captures the scripted answer into a closure. That closure either runs now or joins a
 * held list, whose oldest entry a release pops and runs outside the lock. Identification and
 * translation complete on the global queue; download and deletion complete on the main queue.
 */
#include "FakeTranslationKit.h"

#include "DispatchQueue.h"

class FakeTranslationKit::Identifier final : public LanguageIdentifier {
public:
    explicit Identifier(std::shared_ptr<FakeTranslationKit> kit) : kit(std::move(kit)) {}
    void identifyLanguage(const QString &text, Completion completion) override {
        kit->identify(text, std::move(completion));
    }

private:
    std::shared_ptr<FakeTranslationKit> kit;
};

class FakeTranslationKit::FakeTranslator final : public Translator {
public:
    FakeTranslator(std::shared_ptr<FakeTranslationKit> kit, QString target)
        : kit(std::move(kit)), target(std::move(target)) {}
    // The download conditions are ignored: every download follows the script.
    void downloadModelIfNeeded(const ModelDownloadConditions &, DownloadCompletion completion,
                               DownloadProgress progress) override {
        kit->download(std::move(completion), std::move(progress));
    }
    void translate(const QString &text, TranslationCompletion completion) override {
        kit->translate(target, text, std::move(completion));
    }

private:
    std::shared_ptr<FakeTranslationKit> kit;
    QString target;
};

class FakeTranslationKit::Manager final : public ModelManager {
public:
    explicit Manager(std::shared_ptr<FakeTranslationKit> kit) : kit(std::move(kit)) {}
    // Built from `downloadedCodes` on each call, so it reflects the codes that `remove` has taken
    // out.
    QSet<TranslateRemoteModel> downloadedTranslateModels() override {
        std::lock_guard lock(kit->mutex);
        QSet<TranslateRemoteModel> models;
        for (const QString &code : kit->script.downloadedCodes)
            models.insert(TranslateRemoteModel{TranslateLanguage(code)});
        return models;
    }
    void deleteDownloadedModel(const TranslateRemoteModel &model, DeletionCompletion completion) override {
        kit->remove(model.language.rawValue(), std::move(completion));
    }

private:
    std::shared_ptr<FakeTranslationKit> kit;
};

TranslationKit::Provider FakeTranslationKit::provider() {
    // `shared_from_this` requires the kit to be owned by a `shared_ptr` already; every call of the
    // provider returns this same kit.
    return [kit = shared_from_this()]() -> std::shared_ptr<TranslationKit> { return kit; };
}

std::shared_ptr<LanguageIdentifier> FakeTranslationKit::languageIdentifier() {
    return std::make_shared<Identifier>(shared_from_this());
}

std::shared_ptr<Translator> FakeTranslationKit::translator(const TranslateLanguage &source,
                                                           const TranslateLanguage &target) {
    {
        std::lock_guard lock(mutex);
        // The pair is recorded before the translator is made, but only the target is passed on,
        // since the fake text shows the target alone.
        pairs.append({source.rawValue(), target.rawValue()});
    }
    return std::make_shared<FakeTranslator>(shared_from_this(), target.rawValue());
}

std::shared_ptr<ModelManager> FakeTranslationKit::modelManager() {
    return std::make_shared<Manager>(shared_from_this());
}

namespace {

// The oldest closure is taken under the lock and run after it is released; an empty list answers
// false and runs nothing.
bool releaseOldest(std::mutex &mutex, QList<std::function<void()>> &held) {
    std::function<void()> answer;
    {
        std::lock_guard lock(mutex);
        if (held.isEmpty())
            return false;
        answer = held.takeFirst();
    }
    answer();
    return true;
}

} // namespace

void FakeTranslationKit::identify(const QString &text, LanguageIdentifier::Completion completion) {
    std::lock_guard lock(mutex);
    identifications.append(text);
    // The answer is captured now, so changing the script after the call does not change an
    // identification that is being held.
    auto answer = [code = script.identifiedCode, error = script.identificationError,
                   completion = std::move(completion)] {
        DispatchQueue::global().async([=] { completion(code, error); });
    };
    if (script.holdIdentification)
        heldIdentifications.append(std::move(answer));
    else
        answer();
}

void FakeTranslationKit::download(Translator::DownloadCompletion completion,
                                  Translator::DownloadProgress progress) {
    std::lock_guard lock(mutex);
    ++downloadCount;
    // When a progress callback is given, each scripted fraction is reported in order on the main
    // queue, then the completion runs.
    auto answer = [error = script.downloadError, fractions = script.downloadProgress,
                   completion = std::move(completion), progress = std::move(progress)] {
        DispatchQueue::main().async([=] {
            if (progress) {
                for (double fraction : fractions)
                    progress(fraction);
            }
            completion(error);
        });
    };
    if (script.holdDownload)
        heldDownloads.append(std::move(answer));
    else
        answer();
}

void FakeTranslationKit::translate(const QString &target, const QString &text,
                                   Translator::TranslationCompletion completion) {
    std::lock_guard lock(mutex);
    translations.append(text);
    std::optional<QString> translated;
    // Example: with no error, no `answerWithNeither` and no `translatedText`, target "es" and text
    // "hello" give "[es] hello". With an error or `answerWithNeither` set, the text stays unset.
    if (!script.answerWithNeither && !script.translationError)
        translated = script.translatedText.value_or(QStringLiteral("[%1] %2").arg(target, text));
    auto answer = [translated, error = script.translationError, completion = std::move(completion)] {
        DispatchQueue::global().async([=] { completion(translated, error); });
    };
    if (script.holdTranslation)
        heldTranslations.append(std::move(answer));
    else
        answer();
}

void FakeTranslationKit::remove(const QString &code, ModelManager::DeletionCompletion completion) {
    std::lock_guard lock(mutex);
    deletions.append(code);
    const std::optional<QString> error = script.deletionError;
    // The code leaves `downloadedCodes` as soon as there is no deletion error, even when the
    // answer itself is held.
    if (!error)
        script.downloadedCodes.removeAll(code);
    auto answer = [error, completion = std::move(completion)] {
        DispatchQueue::main().async([=] { completion(error); });
    };
    if (script.holdDeletion)
        heldDeletions.append(std::move(answer));
    else
        answer();
}

bool FakeTranslationKit::releaseIdentification() {
    return releaseOldest(mutex, heldIdentifications);
}
bool FakeTranslationKit::releaseDownload() {
    return releaseOldest(mutex, heldDownloads);
}
bool FakeTranslationKit::releaseTranslation() {
    return releaseOldest(mutex, heldTranslations);
}
bool FakeTranslationKit::releaseDeletion() {
    return releaseOldest(mutex, heldDeletions);
}

QStringList FakeTranslationKit::identifiedTexts() const {
    std::lock_guard lock(mutex);
    return identifications;
}

QList<std::pair<QString, QString>> FakeTranslationKit::translatorsMade() const {
    std::lock_guard lock(mutex);
    return pairs;
}

int FakeTranslationKit::downloads() const {
    std::lock_guard lock(mutex);
    return downloadCount;
}

QStringList FakeTranslationKit::translatedTexts() const {
    std::lock_guard lock(mutex);
    return translations;
}

QStringList FakeTranslationKit::deletedCodes() const {
    std::lock_guard lock(mutex);
    return deletions;
}
