/*
 * Loads storyboard descriptions and turns scene identifiers into controllers. JSON installed at
 * run time sits in a process-wide registry guarded by a mutex and takes the place of the resource
 * of the same name. named parses whichever source it finds into the initial identifier and a table
 * of scenes. Instantiation looks up a scene's class name and leaves construction to the caller's
 * builder, logging a warning and returning null when either step yields nothing.
 */
#include "Storyboard.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcStoryboard, "lumquist.ui.storyboard")

namespace ui {

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, QByteArray> installed;
};

Registry &registry() {
    // A function-local static is built on first use, and C++11 makes that construction
    // thread-safe.
    static Registry instance;
    return instance;
}

} // namespace

void Storyboard::install(const QString &name, const QByteArray &json) {
    std::lock_guard lock(registry().mutex);
    registry().installed.insert(name, json);
}

std::optional<Storyboard> Storyboard::named(const QString &name) {
    QByteArray json;
    {
        // The JSON is copied out under the lock and parsed outside it, so parsing never holds the
        // lock.
        std::lock_guard lock(registry().mutex);
        json = registry().installed.value(name);
    }
    // An entry installed with empty JSON counts as absent, and the resource is read instead.
    if (json.isEmpty()) {
        QFile file(QStringLiteral(":/storyboards/%1.json").arg(name));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcStoryboard) << "no storyboard" << name;
            return std::nullopt;
        }
        json = file.readAll();
    }
    QJsonParseError error;
    // A top level that is an array parses without error but yields an empty object, so the
    // storyboard gets no initial scene and no scenes.
    const QJsonObject root = QJsonDocument::fromJson(json, &error).object();
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcStoryboard) << "storyboard" << name << "cannot be read:" << error.errorString();
        return std::nullopt;
    }
    Storyboard storyboard;
    storyboard.initial = root.value(QStringLiteral("initial")).toString();
    const QJsonObject scenes = root.value(QStringLiteral("scenes")).toObject();
    for (auto it = scenes.begin(); it != scenes.end(); ++it) {
        const QJsonObject scene = it.value().toObject();
        // A missing "class" or "layout" key, or a scene that is not an object, leaves empty
        // strings in the scene.
        storyboard.scenes.insert(it.key(), Scene{scene.value(QStringLiteral("class")).toString(),
                                                 scene.value(QStringLiteral("layout")).toString()});
    }
    return storyboard;
}

std::unique_ptr<ViewController> Storyboard::instantiateInitialViewController(const Builder &build) const {
    // Without an initial identifier the result is null, with no warning, unlike an unknown
    // identifier.
    return initial.isEmpty() ? nullptr : instantiateViewController(initial, build);
}

std::unique_ptr<ViewController> Storyboard::instantiateViewController(const QString &identifier,
                                                                      const Builder &build) const {
    const auto scene = scenes.constFind(identifier);
    if (scene == scenes.cend()) {
        qCWarning(lcStoryboard) << "no scene" << identifier;
        return nullptr;
    }
    // A null builder is treated like a builder that does not know the class, and is logged the
    // same way.
    auto controller = build ? build(scene->className) : nullptr;
    if (!controller)
        qCWarning(lcStoryboard) << "no controller class" << scene->className << "for" << identifier;
    return controller;
}

} // namespace ui
