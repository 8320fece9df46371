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
// Controller classes are registered by name with a factory.
class Storyboard {
public:
    using Factory = std::function<std::unique_ptr<ViewController>()>;

    // None when no such storyboard exists or it cannot be read.
    static std::optional<Storyboard> named(const QString &name);
    // Puts another definition in place of a storyboard's resource (tests swap storyboards so).
    static void install(const QString &name, const QByteArray &json);

    static void registerClass(const QString &className, Factory factory);
    template <class T> static void registerClass() {
        registerClass(QString::fromLatin1(T::staticMetaObject.className()),
                      [] { return std::make_unique<T>(); });
    }

    std::unique_ptr<ViewController> instantiateInitialViewController() const;
    // None when the identifier is unknown or its class was never registered.
    std::unique_ptr<ViewController> instantiateViewController(const QString &identifier) const;

private:
    struct Scene {
        QString className;
        QString layout;
    };
    QString initial;
    QHash<QString, Scene> scenes;
};

} // namespace ui
