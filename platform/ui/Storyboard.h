#pragma once

#include "ViewController.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

// A storyboard: a resource that maps identifiers to controller classes and their layouts, and
// names the initial controller. "Main" is read from the resource ":/storyboards/Main.json":
//   {"initial": "Id", "scenes": {"Id": {"class": "ClassName", "layout": "ClassName.ui"}, ...}}
// Whoever instantiates a controller builds it from its class name, handing it what it needs.
class Storyboard {
public:
    // A new controller of the named class; none for a class the builder does not know.
    using Builder = std::function<std::unique_ptr<ViewController>(const QString &className)>;

    // None when no such storyboard exists or it cannot be read.
    static std::optional<Storyboard> named(const QString &name);
    // Defines a storyboard under a name, in place of any resource of that name (tests define
    // storyboards of their own so).
    static void install(const QString &name, const QByteArray &json);

    std::unique_ptr<ViewController> instantiateInitialViewController(const Builder &build) const;
    // None when the identifier is unknown or the builder knows no controller of its class.
    std::unique_ptr<ViewController> instantiateViewController(const QString &identifier,
                                                              const Builder &build) const;

private:
    struct Scene {
        QString className;
        QString layout;
    };
    QString initial;
    QHash<QString, Scene> scenes;
};

} // namespace ui
