#pragma once

#include "ModelIndex.h"

#include <functional>
#include <optional>
#include <variant>

// Builds a model index for a folder laid out as the engine's installed data is (Debian's
// packages install theirs into /usr/share/apertium): "modes/<mode>.mode" files over data files in
// "apertium-<pair>/" folders. Each language gets the modes that start or end at it, and those of
// the shortest chains between it and English both ways, so that a language's model alone
// translates it to and from English where the data allows. Sizes and sums come from `describe`,
// which reads the file at `path` in `folder`.
class ApertiumDataIndex {
public:
    ApertiumDataIndex() = delete;

    using Describe = std::function<std::optional<ModelFile>(const QString &folder, const QString &path)>;

    static std::variant<ModelIndex, QString> generate(const QString &dataFolder, const Describe &describe);
};
