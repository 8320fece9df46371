/*
 * Builds a model index from an installed data folder. It first gathers each loadable mode file
 * whose name maps to two distinct known languages, recording the mode file and every stage
 * argument inside the folder. Then, for each language but English, it picks the modes touching
 * that language plus those on the chains to and from English. It lists their files once each,
 * described through the caller's callback and cached across languages. The first file that cannot
 * be described ends the build with an error message.
 */
#include "ApertiumDataIndex.h"

#include "ApertiumLanguages.h"
#include "ApertiumMode.h"
#include "TranslationChain.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

std::variant<ModelIndex, QString> ApertiumDataIndex::generate(const QString &dataFolder,
                                                              const Describe &describe) {
    // canonicalFilePath is empty when the folder does not exist, which the check below turns into
    // the error.
    const QString folder = QFileInfo(dataFolder).canonicalFilePath();
    const QStringList modeFiles = QDir(folder + QStringLiteral("/modes"))
                                      .entryList({QStringLiteral("*.mode")}, QDir::Files, QDir::Name);
    if (folder.isEmpty() || modeFiles.isEmpty())
        return QStringLiteral("The model repository \"%1\" holds no translation modes.").arg(dataFolder);

    QStringList modes;
    QHash<QString, QStringList> filesOfMode;
    QSet<QString> languages;
    for (const QString &modeFile : modeFiles) {
        // Drops the five-character ".mode" suffix: "eng-spa.mode" gives "eng-spa".
        const QString mode = modeFile.chopped(5);
        const auto direction = ApertiumLanguages::direction(mode);
        if (!ModelIndex::isModeName(mode) || !direction)
            continue;
        const auto stages = ApertiumMode::load(folder + QStringLiteral("/modes/") + modeFile, folder);
        if (!std::holds_alternative<QList<PipelineStage>>(stages))
            continue; // a mode we could not run; leave it out
        QStringList files{QStringLiteral("modes/") + modeFile};
        for (const PipelineStage &stage : std::get<QList<PipelineStage>>(stages)) {
            for (const QString &argument : stage.arguments) {
                // Only arguments under the folder count as model files, kept relative to it; the
                // prefix includes the slash, so a sibling folder whose name merely starts the same
                // is not matched.
                if (argument.startsWith(folder + u'/'))
                    files.append(argument.mid(folder.size() + 1));
            }
        }
        modes.append(mode);
        filesOfMode.insert(mode, files);
        languages.insert(direction->first);
        languages.insert(direction->second);
    }

    ModelIndex index;
    QHash<QString, ModelFile> described;
    for (const QString &language : languages) {
        // English gets no entry of its own; every other language's entry carries the chains to and
        // from it.
        if (language == u"en")
            continue;
        QStringList chosen;
        const auto add = [&chosen](const QStringList &some) {
            for (const QString &mode : some) {
                if (!chosen.contains(mode))
                    chosen.append(mode);
            }
        };
        for (const QString &mode : modes) {
            const auto direction = ApertiumLanguages::direction(mode);
            if (direction->first == language || direction->second == language)
                add({mode});
        }
        // A missing chain adds nothing, so the language still keeps its direct modes.
        add(TranslationChain::find(modes, language, QStringLiteral("en")).value_or(QStringList()));
        add(TranslationChain::find(modes, QStringLiteral("en"), language).value_or(QStringList()));

        ModelEntry entry{chosen, {}};
        QSet<QString> seen;
        for (const QString &mode : chosen) {
            for (const QString &path : filesOfMode.value(mode)) {
                // A file shared by several modes of this entry is listed once.
                if (seen.contains(path))
                    continue;
                seen.insert(path);
                if (!described.contains(path)) {
                    const std::optional<ModelFile> file = describe(folder, path);
                    if (!file)
                        return QStringLiteral("Cannot read the model file \"%1\".").arg(path);
                    described.insert(path, *file);
                }
                entry.files.append(described.value(path));
            }
        }
        index.models.insert(language, entry);
    }
    return index;
}
