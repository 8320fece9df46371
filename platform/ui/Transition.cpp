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

namespace {

// Fades a picture of `view` from `from` to `to` over the view, while the view itself draws nothing:
// an opacity effect on a widget with children leaves the children out of the picture it fades, so
// an alert would show as an empty box until the fade ends. The view stays where it is, taking
// focus, keys and clicks; the picture lets clicks through.
void fadePicture(QWidget *view, int ms, qreal from, qreal to, std::function<void()> done) {
    QWidget *host = view->parentWidget();
    if (!host || !view->isVisible() || view->size().isEmpty()) {
        animateOpacity(view, ms, from, to, std::move(done));
        return;
    }
    view->setGraphicsEffect(nullptr); // the picture is of the view as it will stand
    const qreal ratio = view->devicePixelRatioF();
    QPixmap picture(view->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    view->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    auto *snapshot = new QLabel(host);
    snapshot->setPixmap(picture);
    snapshot->setGeometry(view->geometry());
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->show();
    snapshot->raise();
    auto *hidden = new QGraphicsOpacityEffect(view);
    hidden->setOpacity(0);
    view->setGraphicsEffect(hidden); // the view owns it
    QPointer<QWidget> guard(view);
    QPointer<QGraphicsOpacityEffect> hiding(hidden);
    animateOpacity(snapshot, ms, from, to, [guard, hiding, snapshot, done = std::move(done)] {
        snapshot->deleteLater();
        if (guard && hiding && guard->graphicsEffect() == hiding)
            guard->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
}

} // namespace

void Transition::fadeIn(QWidget *view, int ms, std::function<void()> done) {
    fadePicture(view, ms, 0.0, 1.0, std::move(done));
}

void Transition::fadeOut(QWidget *view, int ms, std::function<void()> done) {
    fadePicture(view, ms, 1.0, 0.0, std::move(done));
}

} // namespace ui
