/*
 * Builds a centred dark panel on a full-size transparent widget that covers a host view. The panel
 * holds a spinner, two labels hidden while empty, and a progress bar. showIn reparents the widget
 * onto the host and follows the host's resizes through an event filter. dismiss fades it out, and
 * the `shows` counter stops a stale fade from hiding a newer showing.
 */
#include "ProgressHUD.h"

#include "Transition.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int fadeMs = 250;

// A turning arc, turning only while it is shown.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget *parent) : QWidget(parent) {
        setFixedSize(36, 36);
        turn.setStartValue(0);
        turn.setEndValue(360);
        turn.setDuration(1000);
        // A loop count of -1 repeats without end, and each new value triggers a repaint.
        turn.setLoopCount(-1);
        connect(&turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void showEvent(QShowEvent *) override { turn.start(); }
    void hideEvent(QHideEvent *) override { turn.stop(); }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        const int angle = turn.currentValue().toInt();
        // Angles are in sixteenths of a degree; the negative start turns the 270-degree arc
        // clockwise as the value rises from 0 to 360.
        painter.drawArc(rect().adjusted(3, 3, -3, -3), -angle * 16, 270 * 16);
    }

private:
    QVariantAnimation turn;
};

} // namespace

ProgressHUD::ProgressHUD(QWidget *parent)
    : QWidget(parent), spinner(nullptr), titleLabel(nullptr), detailLabel(nullptr), bar(nullptr) {
    setObjectName(QStringLiteral("progressHUD"));
    auto *outer = new QVBoxLayout(this);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("hudPanel"));
    panel->setStyleSheet(QStringLiteral("#hudPanel { background: rgba(0, 0, 0, 190); border-radius: 10px; }"
                                        "QLabel { color: white; }"));
    panel->setMinimumWidth(200);
    panel->setMaximumWidth(280);
    outer->addWidget(panel, 0, Qt::AlignCenter);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    spinner = new Spinner(panel);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    titleLabel = new QLabel(panel);
    titleLabel->setObjectName(QStringLiteral("hudTitle"));
    QFont font = titleLabel->font();
    font.setBold(true);
    titleLabel->setFont(font);
    detailLabel = new QLabel(panel);
    detailLabel->setObjectName(QStringLiteral("hudDetail"));
    for (QLabel *label : {titleLabel, detailLabel}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->hide();
        layout->addWidget(label);
    }
    bar = new QProgressBar(panel);
    bar->setObjectName(QStringLiteral("hudProgress"));
    // A range of 0 to 1000 keeps three decimals of progress: 0.4567 becomes lround(456.7) = 457.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->hide();
    layout->addWidget(bar);
    hide();
}

void ProgressHUD::setTitle(const QString &title) {
    titleLabel->setText(title);
    titleLabel->setVisible(!title.isEmpty());
}

void ProgressHUD::setDetail(const QString &detail) {
    detailLabel->setText(detail);
    detailLabel->setVisible(!detail.isEmpty());
}

void ProgressHUD::setProgress(std::optional<float> progress) {
    // Out-of-range values are clamped, so 1.3 shows a full bar; no value brings the spinner back.
    fraction = progress ? std::optional(std::clamp(*progress, 0.0f, 1.0f)) : std::nullopt;
    if (fraction)
        bar->setValue(int(std::lround(*fraction * 1000)));
    bar->setVisible(fraction.has_value());
    spinner->setVisible(!fraction);
}

void ProgressHUD::showIn(QWidget *view, bool animated) {
    // Moving to another host takes the resize filter off the old one first. setParent hides the
    // widget, so the show() below is needed.
    if (host != view) {
        if (host)
            host->removeEventFilter(this);
        host = view;
        setParent(view);
        view->installEventFilter(this);
    }
    // Each showing gets a new number for dismiss to compare against.
    ++shows;
    setGeometry(view->rect());
    raise();
    show();
    if (animated)
        Transition::fadeIn(this, fadeMs, {});
    else
        setGraphicsEffect(nullptr);
}

void ProgressHUD::dismiss(bool animated) {
    if (!animated) {
        setGraphicsEffect(nullptr);
        hide();
        return;
    }
    QPointer<ProgressHUD> guard(this);
    // For example, the display is dismissed during showing 3, then shown again before the fade
    // ends. The callback sees 4, not 3, and leaves the display up.
    Transition::fadeOut(this, fadeMs, [guard, showing = shows] {
        if (guard && guard->shows == showing)
            guard->hide();
    });
}

bool ProgressHUD::eventFilter(QObject *watched, QEvent *event) {
    if (watched == host && event->type() == QEvent::Resize)
        setGeometry(host->rect());
    // The event is never consumed here, so the host still gets its resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
