/*
 * Turns the text of an engine mode file into pipeline stages that can be started without a shell.
 * `load` reads the file and hands it to `parse`, which checks the text and resolves each data file
 * inside the canonical model folder. `dataFiles` runs the same checks through `stagesOf`, but with
 * a resolver that only collects the relative paths, so both paths keep the same rules. Every
 * rejection comes back as a sentence built by `unusable` or `unreadable`, not as an exception.
 */
#include "ApertiumMode.h"

#include "ModelIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The only programs a stage may start; any other first word rejects the whole mode.
const QStringList enginePrograms = {QStringLiteral("lt-proc"),
                                    QStringLiteral("cg-proc"),
                                    QStringLiteral("apertium-tagger"),
                                    QStringLiteral("apertium-pretransfer"),
                                    QStringLiteral("apertium-transfer"),
                                    QStringLiteral("apertium-interchunk"),
                                    QStringLiteral("apertium-postchunk"),
                                    QStringLiteral("lrx-proc"),
                                    QStringLiteral("lsx-proc"),
                                    QStringLiteral("rtx-proc"),
                                    QStringLiteral("apertium-anaphora"),
                                    QStringLiteral("apertium-posttransfer")};

// Splits one stage into words: '…' and "…" quote, anything else splits at blanks.
std::variant<QStringList, QString> words(const QString &stage) {
    QStringList result;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < stage.size(); ++i) {
        const QChar c = stage.at(i);
        // A quote runs to the next quote of the same kind, and its contents, blanks included, join
        // the current word, so "x 'a b'c" yields "x" and "a bc".
        if (c == u'\'' || c == u'"') {
            const qsizetype end = stage.indexOf(c, i + 1);
            // An opening quote with no match fails the stage rather than swallowing the rest of
            // the text.
            if (end < 0)
                return QStringLiteral("an unclosed quote");
            word += stage.mid(i + 1, end - i - 1);
            inWord = true;
            // Jumps to the closing quote; the loop's increment then moves past it.
            i = end;
        } else if (c.isSpace()) {
            if (inWord)
                result.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Keeps the last word when the stage does not end in a blank.
    if (inWord)
        result.append(word);
    return result;
}

using Resolve = std::function<std::optional<QString>(const QString &relative)>;

QString unusable(const QString &why) {
    return QStringLiteral("The translation mode has %1.").arg(why);
}

// The stages, each data file named by what `resolve` makes of its path in the model.
std::variant<QList<PipelineStage>, QString> stagesOf(const QString &pipeline, const Resolve &resolve) {
    // Plain options are a dash and one to three letters, so "-g" or "-tx" pass, while "--x" or
    // "-g1" fall through to the data-file branch and are rejected there as having fewer than two
    // path parts.
    static const QRegularExpression option(QStringLiteral("^-[A-Za-z]{1,3}$"));
    // Command substitution, sequencing, background jobs and redirection are refused before any
    // splitting, so '|' is the only way to join programs.
    if (pipeline.contains(u'`') || pipeline.contains(QStringLiteral("$(")) || pipeline.contains(u';') ||
        pipeline.contains(u'&') || pipeline.contains(u'>') || pipeline.contains(u'<'))
        return unusable(QStringLiteral("shell syntax other than a pipeline"));

    QList<PipelineStage> stages;
    // A trailing or doubled '|' gives an empty stage, which is rejected below.
    for (const QString &stageText : pipeline.split(u'|')) {
        auto split = words(stageText);
        if (auto *problem = std::get_if<QString>(&split))
            return unusable(*problem);
        const QStringList parts = std::get<QStringList>(split);
        if (parts.isEmpty())
            return unusable(QStringLiteral("an empty stage"));
        // Every stage starts with -z; a -z written in the file is skipped below so that it is not
        // passed twice.
        PipelineStage stage{parts.first(), {QStringLiteral("-z")}};
        if (!enginePrograms.contains(stage.program))
            return unusable(QStringLiteral("a program that is not the engine's: \"%1\"").arg(stage.program));
        for (const QString &part : parts.mid(1)) {
            // $1 and $2 are the shell's positional arguments in the mode text; $1 becomes -n and
            // $2 is dropped.
            if (part == u"$1") {
                stage.arguments.append(QStringLiteral("-n")); // generate without marking unknown words
            } else if (part == u"$2") {
                // the tagger's optional extra mode: none
            } else if (option.match(part).hasMatch()) {
                if (part != u"-z")
                    stage.arguments.append(part);
            } else {
                // Only the last two path parts are kept, so
                // "/usr/share/apertium/apertium-fr-es/fr-es.automorf.bin" becomes
                // "apertium-fr-es/fr-es.automorf.bin"; a bare file name with no folder is
                // rejected.
                const QStringList pathParts = part.split(u'/', Qt::SkipEmptyParts);
                if (pathParts.size() < 2)
                    return unusable(QStringLiteral("an argument that is not a data file: \"%1\"").arg(part));
                const QString relative = pathParts.mid(pathParts.size() - 2).join(u'/');
                if (!ModelIndex::isSafeRelativePath(relative))
                    return unusable(QStringLiteral("an unsafe data file name: \"%1\"").arg(part));
                // The resolver decides what goes into the arguments: an absolute path for parse,
                // and the relative path itself for dataFiles.
                const std::optional<QString> resolved = resolve(relative);
                if (!resolved)
                    return unusable(QStringLiteral("a data file the model lacks: \"%1\"").arg(relative));
                stage.arguments.append(*resolved);
            }
        }
        stages.append(stage);
    }
    return stages;
}

std::optional<QString> readModeFile(const QString &modeFile) {
    QFile file(modeFile);
    // A file over 64 KiB is refused before it is read, and so is one that cannot be opened; both
    // give none.
    if (file.size() > qint64(64) * 1024 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QString unreadable(const QString &modeFile) {
    return QStringLiteral("Cannot read the mode file \"%1\".").arg(QFileInfo(modeFile).fileName());
}

} // namespace

// A read failure names only the file, not its folder; the model folder is checked later by parse.
std::variant<QList<PipelineStage>, QString> ApertiumMode::load(const QString &modeFile,
                                                               const QString &modelFolder) {
    const std::optional<QString> text = readModeFile(modeFile);
    if (!text)
        return unreadable(modeFile);
    return parse(*text, modelFolder);
}

std::variant<QList<PipelineStage>, QString> ApertiumMode::parse(const QString &pipeline,
                                                                const QString &modelFolder) {
    // canonicalFilePath follows links and yields an empty string for a folder that does not exist,
    // which is reported as no model folder.
    const QString folder = QFileInfo(modelFolder).canonicalFilePath();
    if (folder.isEmpty())
        return unusable(QStringLiteral("no model folder"));
    return stagesOf(pipeline, [&folder](const QString &relative) -> std::optional<QString> {
        // The file must exist and lie under the model folder once links are followed; the '/' in
        // the prefix stops "/models/fr-es2/x" from passing as inside "/models/fr-es".
        const QString resolved = QFileInfo(folder + u'/' + relative).canonicalFilePath();
        if (resolved.isEmpty() || !resolved.startsWith(folder + u'/'))
            return std::nullopt;
        return resolved;
    });
}

std::variant<QStringList, QString> ApertiumMode::dataFiles(const QString &modeFile) {
    const std::optional<QString> text = readModeFile(modeFile);
    if (!text)
        return unreadable(modeFile);
    QStringList files;
    // This resolver never fails, so only syntax, program and unsafe-name problems stop the
    // listing; each path is listed once, in the order it first appears.
    const auto stages = stagesOf(*text, [&files](const QString &relative) {
        if (!files.contains(relative))
            files.append(relative);
        return std::optional(relative);
    });
    if (const QString *problem = std::get_if<QString>(&stages))
        return *problem;
    return files;
}
