/*
 * Builds a five-star rating row from a loaded layout and handles both taps and keys. connectStars
 * finds the layout's image views by their `tag` property, sets each to the empty star and attaches
 * a tap recognizer. A tap or the keyboard's choose key calls starSelected, which moves the focus
 * to that star, cross-fades stars up to and including it to the chosen image and reports the tag
 * to the delegate. Arrow, Home and End keys move only `focusedStar`, and paintEvent draws a
 * highlight ring around that star when the user has been using the keyboard.
 */
#include "StarEvaluationView.h"

#include "ui/TapGestureRecognizer.h"
#include "ui/Transition.h"

#include <QPainter>

#include <algorithm>

namespace {
// The length of each star's cross-fade in milliseconds.
constexpr int starDissolveMs = 100;
constexpr int starsInRow = 5;

// A missing sender gives -1, which selectStar treats as no star; a sender without a tag reads as
// 0.
int tagOf(const QObject *sender) {
    return sender ? sender->property("tag").toInt() : -1;
}
} // namespace

StarEvaluationView::StarEvaluationView(QWidget *parent)
    : InstantiatiableXib(parent), deselectedStarImage(ui::ImageView::named(QStringLiteral("starDeselected"))),
      selectedStarImage(ui::ImageView::named(QStringLiteral("starSelected"))) {
    xibSetup();
    connectStars();
    setFocusPolicy(Qt::StrongFocus);
}

void StarEvaluationView::connectStars() {
    // Without a loaded view `starImageViews` stays empty, so shownStars is 0 and the keys and
    // painting do nothing.
    if (!view)
        return;
    // The layout's stars, each with its tag; the outlet collection is ordered by tag.
    QList<QPointer<ui::ImageView>> stars;
    for (int tag = 0; tag < starsInRow; ++tag) {
        // The search runs once for each tag, over every image view under the layout.
        const QList<ui::ImageView *> all = view->findChildren<ui::ImageView *>();
        const auto star = std::find_if(all.cbegin(), all.cend(), [tag](const ui::ImageView *image) {
            // The isValid test keeps untagged images from matching tag 0, since tagOf reads a
            // missing tag as 0.
            return image->property("tag").isValid() && tagOf(image) == tag;
        });
        // A tag with no image in the layout is skipped and gets no entry in the list.
        if (star == all.cend())
            continue;
        (*star)->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
        (*star)->setImage(deselectedStarImage);
        stars.append(*star);
        // The recognizer is parented to its star and goes when the star does.
        auto *tap = new ui::TapGestureRecognizer(*star);
        connect(tap, &ui::TapGestureRecognizer::recognized, this,
                [this, image = QPointer<ui::ImageView>(*star)] {
                    if (image)
                        starSelected(image);
                });
    }
    starImageViews = stars;
}

void StarEvaluationView::starSelected(QWidget *sender) {
    selectStar(sender);
}

void StarEvaluationView::selectStar(QWidget *sender) {
    const int tag = tagOf(sender);
    // An out-of-range tag, such as -1, leaves the focus where it is but still repaints the stars.
    if (tag >= 0 && tag < shownStars() && tag != focusedStar) {
        focusedStar = tag;
        update();
    }
    if (starImageViews) {
        for (qsizetype i = 0; i < starImageViews->size(); ++i) {
            QPointer<ui::ImageView> star = starImageViews->at(i);
            // Stars up to and including the chosen one are filled; for tag 2, indices 0 to 2 get
            // the chosen image and 3 and 4 the empty one. For tag -1 all are empty.
            const QImage image = i <= tag ? selectedStarImage : deselectedStarImage;
            ui::Transition::crossDissolve(this, starDissolveMs, [star, image] {
                if (star)
                    star->setImage(image);
            });
        }
    }
    // The delegate is told the tag whatever it is, including -1 for a missing sender.
    if (delegate)
        delegate->didSelectRating(tag);
}

int StarEvaluationView::shownStars() const {
    return starImageViews ? int(starImageViews->size()) : 0;
}

void StarEvaluationView::keyPressEvent(QKeyEvent *event) {
    // With no stars, `last` is -1, so Right or End set the focus to -1, and paintEvent then draws
    // nothing.
    const int last = shownStars() - 1;
    int moveTo = focusedStar;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left and Right are clamped at the ends: Left at 0 stays 0, and Right at 4 stays 4.
        moveTo = std::max(0, focusedStar - 1);
        break;
    case Qt::Key_Right:
        moveTo = std::min(last, focusedStar + 1);
        break;
    case Qt::Key_Home:
        moveTo = 0;
        break;
    case Qt::Key_End:
        moveTo = last;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        keyboardUsed = true;
        // The range check keeps a focus of -1 or beyond the list from indexing `starImageViews`.
        if (focusedStar >= 0 && focusedStar <= last)
            if (QPointer<ui::ImageView> star = starImageViews->at(focusedStar))
                starSelected(star);
        return;
    default:
        // Every other key, Tab included, goes to the base class, so focus still moves between
        // widgets.
        InstantiatiableXib::keyPressEvent(event);
        return;
    }
    // Only the movement keys reach here; the choose keys have already returned.
    keyboardUsed = true;
    focusedStar = moveTo;
    update();
}

void StarEvaluationView::focusInEvent(QFocusEvent *event) {
    // The ring shows for a keyboard user, not for one who clicked a star.
    keyboardUsed =
        keyboardUsed || event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    InstantiatiableXib::focusInEvent(event);
    update();
}

void StarEvaluationView::focusOutEvent(QFocusEvent *event) {
    InstantiatiableXib::focusOutEvent(event);
    update();
}

void StarEvaluationView::paintEvent(QPaintEvent *) {
    // The ring needs focus, a sign of keyboard use from this view or from the window, and a
    // focused index that names a shown star.
    if (!hasFocus() || !(keyboardUsed || window()->testAttribute(Qt::WA_KeyboardFocusChange)) ||
        focusedStar < 0 || focusedStar >= shownStars())
        return;
    const QPointer<ui::ImageView> star = starImageViews->at(focusedStar);
    if (!star)
        return;
    // A ring around the star, in the gap between the stars.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // The ring is 3 pixels outside the star on every side: a 40×40 star at (10, 0) gives a
    // rectangle at (7, -3) of 46×46.
    const QRectF ring = QRectF(star->mapTo(this, QPoint()), star->size()).adjusted(-3, -3, 3, 3);
    painter.drawRoundedRect(ring, 8, 8);
}
