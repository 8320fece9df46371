#pragma once

#include <QString>

namespace ui {

// The general pasteboard: the desktop's clipboard. Main thread only.
class Pasteboard {
public:
    static Pasteboard &general();

    QString string() const;
    void setString(const QString &string);

private:
    Pasteboard() = default;
};

} // namespace ui
