#pragma once

#include <QDialog>

namespace ui {

// The platform's settings page for this app: where camera access is switched on or off.
class PermissionsPage : public QDialog {
    Q_OBJECT
public:
    explicit PermissionsPage(QWidget *parent = nullptr);

    // The first-use question, asked on the main thread; the answer goes to `answer`.
    static void ask(std::function<void(bool granted)> answer);
};

} // namespace ui
