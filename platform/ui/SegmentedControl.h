#pragma once

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStringList>
#include <QWidget>

namespace ui {

// A row of segments of which at most one is selected. valueChanged() reports the user's choice
// of another segment only, not setSelectedSegmentIndex().
class SegmentedControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList segmentTitles READ segmentTitles WRITE setSegmentTitles)
    Q_PROPERTY(int selectedSegmentIndex READ selectedSegmentIndex WRITE setSelectedSegmentIndex)
public:
    static constexpr int noSegment = -1;

    explicit SegmentedControl(QWidget *parent = nullptr);

    QStringList segmentTitles() const;
    // Replaces the segments; none is selected afterwards.
    void setSegmentTitles(const QStringList &titles);
    int numberOfSegments() const { return int(group.buttons().size()); }

    int selectedSegmentIndex() const { return selected; }
    // An index outside the segments selects none.
    void setSelectedSegmentIndex(int index);

signals:
    void valueChanged(int index);

private:
    QButtonGroup group;
    QHBoxLayout *row;
    int selected = noSegment;
};

} // namespace ui
