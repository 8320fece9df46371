#include "StarEvaluationView.h"

#include "ui/TapGestureRecognizer.h"
#include "ui/Transition.h"

#include <algorithm>

namespace {
constexpr int starDissolveMs = 100;
constexpr int starCount = 5;

int tagOf(const QObject *sender) {
    return sender ? sender->property("tag").toInt() : -1;
}
} // namespace

StarEvaluationView::StarEvaluationView(QWidget *parent)
    : InstantiatiableXib(parent), deselectedStarImage(ui::ImageView::named(QStringLiteral("starDeselected"))),
      selectedStarImage(ui::ImageView::named(QStringLiteral("starSelected"))) {
    xibSetup();
    connectStars();
}

void StarEvaluationView::connectStars() {
    if (!view)
        return;
    // The layout's stars, each with its tag; the outlet collection is ordered by tag.
    QList<QPointer<ui::ImageView>> stars;
    for (int tag = 0; tag < starCount; ++tag) {
        const QList<ui::ImageView *> all = view->findChildren<ui::ImageView *>();
        const auto star = std::find_if(all.cbegin(), all.cend(), [tag](const ui::ImageView *image) {
            return image->property("tag").isValid() && tagOf(image) == tag;
        });
        if (star == all.cend())
            continue;
        (*star)->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
        (*star)->setImage(deselectedStarImage);
        stars.append(*star);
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
    if (starImageViews) {
        for (qsizetype i = 0; i < starImageViews->size(); ++i) {
            QPointer<ui::ImageView> star = starImageViews->at(i);
            const QImage image = i <= tag ? selectedStarImage : deselectedStarImage;
            ui::Transition::crossDissolve(this, starDissolveMs, [star, image] {
                if (star)
                    star->setImage(image);
            });
        }
    }
    if (delegate)
        delegate->didSelectRating(tag);
}
