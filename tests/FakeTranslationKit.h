#pragma once

#include "TranslationKit.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <mutex>

// A translation kit for tests. Each step (identification, model download, translation, deletion)
// answers at once with the scripted result, or, when held, waits until the test releases it.
// Answers arrive where the real kit's do: identification and translation on a worker thread,
// download and deletion on the main queue.
//
//     auto kit = std::make_shared<FakeTranslationKit>();
//     services.translationKit = kit->provider();   // or TranslationManager(kit->provider())
//     kit->script.identifiedCode = "fr";
//     kit->script.downloadError = "offline";
class FakeTranslationKit final : public TranslationKit,
                                 public std::enable_shared_from_this<FakeTranslationKit> {
public:
    struct Script {
        // Identification: the code (or none) and the error (or none) the identifier answers.
        std::optional<QString> identifiedCode = QStringLiteral("en");
        std::optional<QString> identificationError;
        bool holdIdentification = false;

        // Download: the error, if any, and the progress fractions reported before the answer.
        std::optional<QString> downloadError;
        QList<double> downloadProgress;
        bool holdDownload = false;

        // Translation: the text (or none) and the error (or none). With no text set, the text
        // comes back with the target code in front, "[es] …".
        std::optional<QString> translatedText;
        std::optional<QString> translationError;
        bool answerWithNeither = false;
        bool holdTranslation = false;

        // The model manager's downloaded models and the answer to a deletion.
        QStringList downloadedCodes;
        std::optional<QString> deletionError;
        bool holdDeletion = false;
    };

    // Hands this kit to whoever asks: what a test puts in its services.
    TranslationKit::Provider provider();

    Script script;

    std::shared_ptr<LanguageIdentifier> languageIdentifier() override;
    std::shared_ptr<Translator> translator(const TranslateLanguage &source,
                                           const TranslateLanguage &target) override;
    std::shared_ptr<ModelManager> modelManager() override;

    // Release the oldest held step with the scripted answer; false when none is held.
    bool releaseIdentification();
    bool releaseDownload();
    bool releaseTranslation();
    bool releaseDeletion();

    // What the kit was asked, in order.
    QStringList identifiedTexts() const;
    QList<std::pair<QString, QString>> translatorsMade() const; // (source, target)
    int downloads() const;
    QStringList translatedTexts() const;
    QStringList deletedCodes() const;

private:
    class Identifier;
    class FakeTranslator;
    class Manager;
    friend class Identifier;
    friend class FakeTranslator;
    friend class Manager;

    void identify(const QString &text, LanguageIdentifier::Completion completion);
    void download(Translator::DownloadCompletion completion, Translator::DownloadProgress progress);
    void translate(const QString &target, const QString &text, Translator::TranslationCompletion completion);
    void remove(const QString &code, ModelManager::DeletionCompletion completion);

    mutable std::mutex mutex;
    QList<std::function<void()>> heldIdentifications, heldDownloads, heldTranslations, heldDeletions;
    QStringList identifications;
    QList<std::pair<QString, QString>> pairs;
    int downloadCount = 0;
    QStringList translations;
    QStringList deletions;
};
