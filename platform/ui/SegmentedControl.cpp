/*
 * Keeps a row of checkable tool buttons in an exclusive button group whose ids are the segment
 * indices, with `selected` as the index reported to callers.
 */
#include "SegmentedControl.h"

#include <QAbstractButton>
#include <QToolButton>

namespace ui {

SegmentedControl::SegmentedControl(QWidget *parent) : QWidget(parent), row(new QHBoxLayout(this)) {
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group.setExclusive(true);
    connect(&group, &QButtonGroup::idClicked, this, [this](int index) {
        // A click on the segment that is already selected is not reported again.
        if (index == selected)
            return;
        selected = index;
        emit valueChanged(index);
    });
}

QStringList SegmentedControl::segmentTitles() const {
    QStringList titles;
    for (int index = 0; index < numberOfSegments(); ++index)
        titles.append(group.button(index)->text());
    return titles;
}

void SegmentedControl::setSegmentTitles(const QStringList &titles) {
    const QList<QAbstractButton *> old = group.buttons();
    for (QAbstractButton *button : old) {
        // Removed from the group before deletion, so numberOfSegments counts only the new buttons.
        group.removeButton(button);
        delete button;
    }
    for (int index = 0; index < titles.size(); ++index) {
        auto *button = new QToolButton(this);
        button->setText(titles[index]);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        group.addButton(button, index);
        row->addWidget(button);
    }
    selected = noSegment;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // With 3 segments, index 3 and index -2 both become noSegment and clear every button.
    selected = index >= 0 && index < numberOfSegments() ? index : noSegment;
    if (selected == noSegment) {
        // An exclusive group keeps one button checked; let go of it for a moment.
        group.setExclusive(false);
        for (QAbstractButton *button : group.buttons())
            button->setChecked(false);
        group.setExclusive(true);
    } else {
        group.button(selected)->setChecked(true);
    }
}

} // namespace ui
