#include "Transition.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>

namespace ui {

namespace {

// Animates the opacity of `target` from `from` to `to`, then removes the effect and calls `done`.
void animateOpacity(QWidget *target, int ms, qreal from, qreal to, std::function<void()> done) {
    auto *effect = new QGraphicsOpacityEffect(target);
    effect->setOpacity(from);
    target->setGraphicsEffect(effect); // the widget owns it
    auto *animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    QPointer<QWidget> guard(target);
    QObject::connect(animation, &QPropertyAnimation::finished, target, [guard, done = std::move(done)] {
        if (guard)
            guard->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    animation->start();
}

} // namespace

void Transition::crossDissolve(QWidget *view, int ms, const std::function<void()> &changes) {
    if (!view->isVisible() || view->size().isEmpty()) {
        changes();
        return;
    }
    auto *snapshot = new QLabel(view->parentWidget() ? view->parentWidget() : view);
    // The picture of what the window shows there, with whatever lies behind the view: a widget
    // grabbed alone is drawn on the style's plain background, a grey box over any other.
    QWidget *window = view->window();
    snapshot->setPixmap(window->grab(QRect(view->mapTo(window, QPoint()), view->size())));
    snapshot->setGeometry(view->parentWidget() ? view->geometry() : view->rect());
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->show();
    snapshot->raise();
    changes();
    animateOpacity(snapshot, ms, 1.0, 0.0, [snapshot] { snapshot->deleteLater(); });
}

void Transition::fadeIn(QWidget *view, int ms, std::function<void()> done) {
    animateOpacity(view, ms, 0.0, 1.0, std::move(done));
}

void Transition::fadeOut(QWidget *view, int ms, std::function<void()> done) {
    animateOpacity(view, ms, 1.0, 0.0, std::move(done));
}

} // namespace ui
