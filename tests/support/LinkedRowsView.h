/*
 * Builds a titled column of link rows as one declarative view value. Each row is a link around an
 * icon and a title, followed by an inset divider. The column fills the available space from the
 * top-leading corner, over an optional container background.
 */
#pragma once

#include "View.h"

#include <vector>

// A widget-like view for tests and benchmarks of the view library: a header over linked rows, each
// an icon and a title followed by a divider, optionally on a gradient frame around a shadowed card.
namespace widgetkit {

struct LinkedRow {
    QString title;
    QUrl url;
};

inline View linkedRowsView(const std::vector<LinkedRow> &rows, bool margins) {
    std::vector<View> entries;
    for (const LinkedRow &row : rows) {
        // The row stretches to any width but is held to exactly 24 points high, with its content
        // at the leading edge, and is then padded.
        entries.push_back(
            Link(row.url, HStack({Image(QStringLiteral("file"), true).frame({.width = 24, .height = 24}),
                                  Text(row.title).font(Font::system(14))})
                              .frame(FlexibleFrame{.minWidth = 0,
                                                   .idealWidth = infinity,
                                                   .maxWidth = infinity,
                                                   .minHeight = 24,
                                                   .idealHeight = 24,
                                                   .maxHeight = 24,
                                                   .alignment = Alignment::leading()})
                              .padding()));
        // A divider follows every row, the last one included, so two rows give four entries: link,
        // divider, link, divider.
        entries.push_back(Divider().padding(EdgeInsets{0, 16, 0, 16}));
    }
    const View column = VStack(
        {Text(LocalizedStringKey(QStringLiteral("Saved Scans"))).font(Font::system(17, Font::Weight::medium)),
         VStack(std::move(entries), HorizontalAlignment::center, 6)},
        HorizontalAlignment::center, 10);
    // With margins, a gradient fills the container shape, and an inset copy filled with the
    // background colour and shadowed sits on it as a card; without margins, the background is
    // empty.
    const View background = margins ? ZStack({ContainerRelativeShape().fill(LinearGradient{
                                                  {QColor(107, 162, 249), QColor(128, 145, 255)},
                                                  UnitPoint::topLeading(),
                                                  UnitPoint::bottomTrailing()}),
                                              ContainerRelativeShape()
                                                  .inset(6)
                                                  .fill(SystemColor::background())
                                                  .shadow(QColor(0, 0, 0, 84), 2)})
                                    : ZStack({EmptyView()});
    return ZStack({column.frame(FlexibleFrame{.minWidth = 0,
                                              .maxWidth = infinity,
                                              .minHeight = 0,
                                              .maxHeight = infinity,
                                              .alignment = Alignment::topLeading()})})
        .containerBackground(background);
}

} // namespace widgetkit
