/*
 * Reads and writes the model index: a versioned JSON object mapping each language code to its
 * modes and to its files, each with a path, a byte size and a SHA-256 sum. parse checks the
 * version, then gives each entry to parseEntry, which fills a ModelEntry and returns the first
 * rule broken as a message; one bad entry rejects the whole index. toJson writes the same shape
 * back, so its output parses again. The static path and mode-name checks are shared with
 * parseEntry.
 */
#include "ModelIndex.h"

#include "ModelStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

// An entry with no files gives 0, though parse never accepts such an entry.
qint64 ModelEntry::totalSize() const {
    qint64 total = 0;
    for (const ModelFile &file : files)
        total += file.size;
    return total;
}

namespace {

// Fills entry as it goes and returns a message for the first rule broken, or nothing when the
// entry is complete; on failure entry is left part-filled.
std::optional<QString> parseEntry(const QString &code, const QJsonValue &value, ModelEntry &entry) {
    const auto invalid = [&code](const QString &what) {
        return QStringLiteral("The model index's entry \"%1\" %2.").arg(code, what);
    };
    if (!ModelStore::isValidCode(code))
        return QStringLiteral("The model index names an invalid language \"%1\".").arg(code);
    if (!value.isObject())
        return invalid(QStringLiteral("is not an object"));
    const QJsonObject object = value.toObject();
    // A missing or non-array "modes" reads as an empty array, which the empty-modes check below
    // then rejects.
    for (const auto &mode : object.value(u"modes").toArray()) {
        if (!ModelIndex::isModeName(mode.toString()))
            return invalid(QStringLiteral("names an invalid mode"));
        entry.modes.append(mode.toString());
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    QSet<QString> paths;
    for (const auto &fileValue : object.value(u"files").toArray()) {
        const QJsonObject file = fileValue.toObject();
        const QString path = file.value(u"path").toString();
        // Lowered first, so upper-case sums pass the pattern and are stored in one form.
        const QString sha256 = file.value(u"sha256").toString().toLower();
        // A missing or non-numeric size reads as -1 and so fails the size check below.
        const double size = file.value(u"size").toDouble(-1);
        if (!ModelIndex::isSafeRelativePath(path))
            return invalid(QStringLiteral("names a path outside its folder: \"%1\"").arg(path));
        if (!hex.match(sha256).hasMatch())
            return invalid(QStringLiteral("has no valid SHA-256 sum for \"%1\"").arg(path));
        // JSON numbers are doubles: the last test rejects fractions such as 12.5, and the upper
        // bound keeps the cast to qint64 in range.
        if (size < 0 || size > double(ModelIndex::maximumFileBytes) || size != qint64(size))
            return invalid(QStringLiteral("has no valid size for \"%1\"").arg(path));
        entry.files.append({path, qint64(size), sha256.toLatin1()});
        paths.insert(path);
    }
    if (entry.modes.isEmpty() || entry.files.isEmpty())
        return invalid(QStringLiteral("lists no modes or no files"));
    // Each mode needs its own file among the listed paths: mode "en-de" needs "modes/en-de.mode".
    for (const QString &mode : entry.modes) {
        if (!paths.contains(QStringLiteral("modes/%1.mode").arg(mode)))
            return invalid(QStringLiteral("lacks the file of its mode \"%1\"").arg(mode));
    }
    return std::nullopt;
}

} // namespace

std::variant<ModelIndex, QString> ModelIndex::parse(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject())
        return QStringLiteral("The model index is not a JSON object: %1.").arg(error.errorString());
    const QJsonObject root = document.object();
    // A missing or non-integer version reads as 0, so only an explicit 1 is accepted.
    if (root.value(u"version").toInt() != 1)
        return QStringLiteral("The model index has an unknown version.");
    // A missing "models" gives an empty object, and so a valid index with no models.
    const QJsonObject models = root.value(u"models").toObject();
    ModelIndex index;
    for (auto it = models.begin(); it != models.end(); ++it) {
        ModelEntry entry;
        if (std::optional<QString> problem = parseEntry(it.key(), it.value(), entry))
            return *problem;
        index.models.insert(it.key(), entry);
    }
    return index;
}

QByteArray ModelIndex::toJson() const {
    QJsonObject models;
    for (auto it = this->models.cbegin(); it != this->models.cend(); ++it) {
        QJsonArray files;
        // Sizes go out as doubles, the form parseEntry reads back and checks.
        for (const ModelFile &file : it->files)
            files.append(QJsonObject{{QStringLiteral("path"), file.path},
                                     {QStringLiteral("size"), double(file.size)},
                                     {QStringLiteral("sha256"), QString::fromLatin1(file.sha256)}});
        models.insert(it.key(), QJsonObject{{QStringLiteral("modes"), QJsonArray::fromStringList(it->modes)},
                                            {QStringLiteral("files"), files}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("models"), models}})
        .toJson();
}

std::optional<ModelEntry> ModelIndex::model(const QString &code) const {
    const auto it = models.constFind(code);
    if (it == models.cend())
        return std::nullopt;
    return *it;
}

bool ModelIndex::isSafeRelativePath(const QString &path) {
    // Absolute paths and backslash separators are refused outright; the length cap bounds the work
    // below.
    if (path.isEmpty() || path.size() > 512 || path.startsWith(u'/') || path.contains(u'\\'))
        return false;
    // Each part must start with a letter, digit, underscore, plus or minus, which rules out ".",
    // ".." and hidden names; an empty part, as in "a//b" or after a trailing slash, fails too.
    static const QRegularExpression part(QStringLiteral("^[A-Za-z0-9_+-][A-Za-z0-9._+-]*$"));
    const QStringList parts = path.split(u'/');
    return std::all_of(parts.cbegin(), parts.cend(),
                       [](const QString &name) { return part.match(name).hasMatch(); });
}

bool ModelIndex::isModeName(const QString &name) {
    // Two codes of two or three lower-case letters, each optionally followed by an underscore and
    // letters, joined by a hyphen: "en-de" and "zh_Hant-en" match, "EN-de" does not.
    static const QRegularExpression pattern(
        QStringLiteral("^[a-z]{2,3}(_[A-Za-z]+)?-[a-z]{2,3}(_[A-Za-z]+)?$"));
    return pattern.match(name).hasMatch();
}
