#pragma once

#include "ModelIndex.h"
#include "ModelRepository.h"
#include "ModelStore.h"

#include <functional>
#include <optional>

// Installs one language's model from a repository into the store: the files land in a temporary
// folder inside the store, each is checked against its size and SHA-256 sum, the modes must be
// runnable from the folder, and only then is the folder renamed into place in one step. A failure
// at any point leaves the store as it was. Of the files listed, only those the model's modes read
// are fetched, within the repository's limits on a model's size and on the disk's free space.
class ModelInstaller {
public:
    ModelInstaller() = delete;

    // Bytes of the whole model done so far, and its total size.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Blocking; none on success (also when another installation of the code finished first).
    static std::optional<QString> install(const ModelStore &store, const ModelRepository &repository,
                                          const QString &code, const ModelEntry &entry,
                                          const Progress &progress = {});
};
