/*
 * Wraps the application clipboard's text behind one function-local instance, created on the first
 * call to general().
 */
#include "Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

Pasteboard &Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

QString Pasteboard::string() const {
    return QGuiApplication::clipboard()->text();
}

void Pasteboard::setString(const QString &string) {
    QGuiApplication::clipboard()->setText(string);
}

} // namespace ui
