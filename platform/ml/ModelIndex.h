#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// One file of a model: where it lies in the repository and, the same relative path, in the
// model's folder of the store; its size and SHA-256 sum (lower-case hex).
struct ModelFile {
    QString path;
    qint64 size = 0;
    QByteArray sha256;
};

// What one language needs: the engine's translation modes it brings ("fr-es", "eng-spa") and
// the files they read.
struct ModelEntry {
    QStringList modes;
    QList<ModelFile> files;

    qint64 totalSize() const;
};

// A model repository's index, "index.json":
//   {"version": 1, "models": {"fr": {"modes": ["fr-es", …],
//                                    "files": [{"path": "modes/fr-es.mode", "size": 1234,
//                                               "sha256": "…"}, …]}, …}}
// Parsing refuses the whole index when any entry is malformed or names a path that could leave
// the model's folder.
class ModelIndex {
public:
    static std::variant<ModelIndex, QString> parse(const QByteArray &json);
    QByteArray toJson() const;

    std::optional<ModelEntry> model(const QString &code) const;

    QHash<QString, ModelEntry> models;

    // The most an index may state for one file.
    static constexpr qint64 maximumFileBytes = 4'000'000'000;

    // A relative path of plain names ("apertium-fr-es/fr-es.automorf.bin"): no empty, "." or ".."
    // part, no part starting with a dot, no absolute path, no backslash.
    static bool isSafeRelativePath(const QString &path);
    // "fr-es", "eng-spa", "spa-eng_US".
    static bool isModeName(const QString &name);
};
