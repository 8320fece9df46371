/*
 * Presents at once when nothing covers `from`. Otherwise it waits for the covering top controller
 * to be destroyed, then tries again on the main queue, and may wait again.
 */
#include "presentWhenFree.h"

#include "DispatchQueue.h"
#include "ui/Window.h"

#include <QPointer>

void presentWhenFree(ui::ViewController &from, std::unique_ptr<ui::ViewController> controller) {
    ui::Window *host = from.window();
    ui::ViewController *top = host ? host->topViewController() : nullptr;
    // Nothing is over `from` when the top is `from` or what holds it.
    bool nothingOver = !top || !top->presentingViewController();
    // Walks from `from` up its parents; nothing is over `from` when the top is `from` or one of
    // those parents.
    for (ui::ViewController *holder = &from; holder && !nothingOver; holder = holder->parentViewController())
        nothingOver = holder == top;
    if (nothingOver) {
        from.present(std::move(controller), true);
        return;
    }
    auto held = std::make_shared<std::unique_ptr<ui::ViewController>>(std::move(controller));
    QPointer<ui::ViewController> presenter(&from);
    // Using `from` as context drops the connection when `from` is destroyed; the retry also checks
    // that the controller was not already handed on.
    QObject::connect(top, &QObject::destroyed, &from, [presenter, held] {
        DispatchQueue::main().async([presenter, held] {
            if (presenter && *held)
                presentWhenFree(*presenter, std::move(*held));
        });
    });
}
