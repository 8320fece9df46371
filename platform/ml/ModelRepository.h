#pragma once

#include "ModelIndex.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

// Where translation models come from: a folder (file://) or a web address (http://, https://)
// holding "index.json" and the files it lists at their paths. A local folder without an index
// that is laid out as the engine's installed data gets its index generated from its files.
class ModelRepository {
public:
    // The preference that names the repository, and its default: the data of the engine's
    // installed packages.
    static inline const QString urlKey = QStringLiteral("TranslationModels.repositoryURL");
    static inline const QString defaultURL = QStringLiteral("file:///usr/share/apertium/");
    // The preference's value, or the default.
    static QString configuredURL();

    struct Limits {
        std::chrono::milliseconds connectTimeout{15000};
        // A transfer that moves no byte for this long has stalled and fails.
        std::chrono::milliseconds stallTimeout{30000};
        // Every download ends by a deadline, so that a source that trickles cannot hold it open:
        // this allowance, and the time its listed size takes at the floor rate. The index, whose
        // size no one states, gets the allowance alone.
        std::chrono::milliseconds deadlineAllowance{60000};
        qint64 floorBytesPerSecond = qint64(16) << 10;
        // The most one model may bring, and the room an installation leaves free on the disk.
        qint64 maximumModelBytes = qint64(1) << 30;
        qint64 keepFreeBytes = qint64(256) << 20;

        std::chrono::milliseconds deadline(qint64 bytes) const;
    };

    // The time one download may take, however many files it fetches: from its start, for as long
    // as its limits allow.
    struct Deadline {
        std::chrono::steady_clock::time_point start;
        std::chrono::milliseconds length;
    };

    explicit ModelRepository(const QString &url, Limits limits);
    explicit ModelRepository(const QString &url);

    const Limits &limits() const { return limitValues; }

    std::variant<ModelIndex, QString> fetchIndex() const;

    // Fetches one listed file into `destination`, a part of a download that ends by `deadline`;
    // fails (and leaves no file there) unless it is written whole, every write and the file's
    // closing checked, with the listed size and SHA-256 sum of what was written. `received` hears
    // the bytes of this file written so far.
    std::optional<QString> fetchFile(const ModelFile &file, const QString &destination,
                                     const Deadline &deadline,
                                     const std::function<void(qint64 received)> &received = {}) const;

    // Ends every transfer of the repositories made so far, as failed (the app is quitting);
    // repositories made later work as usual.
    static void cancelTransfers();

private:
    // A local file's size and sum, read as any file of the repository is.
    std::optional<ModelFile> describe(const QString &folder, const QString &path) const;
    std::optional<QString> transfer(const QUrl &url, qint64 maximumBytes, const Deadline &deadline,
                                    const std::function<bool(QByteArrayView)> &receive) const;

    QUrl base;
    Limits limitValues;
    int cancellationsAtStart;
};
