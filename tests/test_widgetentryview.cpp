// What the widget draws: the entry view's choices by family and scan count, the rows and their
// links, the margin background and the two ways of setting the container background.
#include "DeepLink.h"
#include "LumquistWidget.h"
#include "LumquistWidgetEntryView.h"
#include "PlatformVersion.h"
#include "ViewLayout.h"
#include "WidgetBody_medium.h"
#include "WidgetBody_small.h"
#include "WidgetPersistence.h"
#include "marginBackground.h"

#include <gtest/gtest.h>

using namespace widgetkit;

namespace {

// Builds count scans titled "Scan 0", "Scan 1" and so on, each dated 60 s before the one before
// it, so index 0 is the newest. For count 3 the dates are 700000000.25, 699999940.25 and
// 699999880.25.
QList<PersistedScan> scans(int count) {
    QList<PersistedScan> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Scan %1").arg(i), QStringLiteral("text %1\n").arg(i),
                     Date(700000000.25 - i * 60)});
    return list;
}

// Lays a view out in a container shaped like the one the host gives that family: its display size
// and corner radius, with image assets looked up under the :/widget/ resource prefix.
ViewLayout layOut(const View &view, WidgetFamily family) {
    WidgetContainer container;
    container.size = widgetFamily::displaySize(family);
    container.cornerRadius = widgetFamily::cornerRadius(family);
    container.assetPrefix = QStringLiteral(":/widget/");
    return ViewLayout(view, container);
}

// Keeps the placements of one kind in layout order; later tests rely on that order to pair each
// row with its divider by index.
std::vector<Placement> placementsOf(const ViewLayout &layout, ViewKind kind) {
    std::vector<Placement> found;
    for (const Placement &placement : layout.placements())
        if (placement.kind == kind)
            found.push_back(placement);
    return found;
}

// Each text placement becomes one string, its wrapped lines joined by newlines, so a title shown
// on one line compares as itself.
QStringList textsOf(const ViewLayout &layout) {
    QStringList texts;
    for (const Placement &text : placementsOf(layout, ViewKind::text))
        texts.append(text.lines.join(QLatin1Char('\n')));
    return texts;
}

std::vector<QUrl> linksOf(const ViewLayout &layout) {
    std::vector<QUrl> urls;
    for (const Placement &link : placementsOf(layout, ViewKind::link))
        urls.push_back(link.url);
    return urls;
}

// Builds the entry view's body from an entry dated now and lays it out for the same family.
// showMargins defaults to true, the style that draws margins.
ViewLayout entryView(WidgetFamily family, const QList<PersistedScan> &persisted, bool showMargins = true) {
    return layOut(LumquistWidgetEntryView{family, SimpleEntry{Date::now(), showMargins}, persisted}.body(),
                  family);
}

const WidgetFamily allFamilies[] = {WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                    WidgetFamily::systemLarge};

// Sets the platform version for one test and puts the previous one back.
class PlatformVersionScope {
public:
    // Saves the variable as it was before the version is set; qgetenv gives a null QByteArray when
    // the variable is unset, which the destructor tells apart from a set but empty value.
    explicit PlatformVersionScope(const PlatformVersion &version)
        : previous(qgetenv(PlatformVersion::environmentVariable)) {
        PlatformVersion::setRunning(version);
    }
    // Puts the variable back as it was found, so the version set for one case does not reach the
    // next case or test.
    ~PlatformVersionScope() {
        if (previous.isNull())
            qunsetenv(PlatformVersion::environmentVariable);
        else
            qputenv(PlatformVersion::environmentVariable, previous);
    }

private:
    QByteArray previous;
};

} // namespace

// The empty state shows the same two texts in every family, with no row link and no widget link,
// and draws no shape even though margins are on by default.
TEST(WidgetEntryView, WithoutScansEveryFamilyAsksToOpenTheAppAndLinksNowhere) {
    for (const WidgetFamily family : allFamilies) {
        const ViewLayout layout = entryView(family, {});
        EXPECT_EQ(textsOf(layout), QStringList({QStringLiteral("No Scans"), QStringLiteral("Open the app")}));
        EXPECT_TRUE(linksOf(layout).empty());
        EXPECT_FALSE(layout.widgetURL());
        EXPECT_TRUE(placementsOf(layout, ViewKind::shape).empty()) << "no margins in the empty state";
    }
}

// With one scan or with four, the small family shows only the newest title, makes the whole widget
// its link and draws one 70 by 70 icon.
TEST(WidgetEntryView, TheSmallWidgetShowsAndOpensTheNewestScan) {
    for (const int count : {1, 4}) {
        const QList<PersistedScan> list = scans(count);
        const ViewLayout layout = entryView(WidgetFamily::systemSmall, list);
        EXPECT_EQ(textsOf(layout), QStringList({list.front().title}));
        EXPECT_EQ(layout.widgetURL(), DeepLink::url(list.front().date));
        EXPECT_TRUE(linksOf(layout).empty()) << "the whole widget is the link";
        const auto icons = placementsOf(layout, ViewKind::image);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons.front().frame.size(), QSizeF(70, 70));
    }
}

TEST(WidgetEntryView, MediumAndLargeShowTheFirstScansAsLinkedRowsEachWithItsDivider) {
    // Medium shows at most 3 rows and large at most 8. Each family is tried below, at and just
    // past its limit, and well over it.
    const struct {
        WidgetFamily family;
        int stored;
        int shown;
    } cases[] = {{WidgetFamily::systemMedium, 2, 2}, {WidgetFamily::systemMedium, 3, 3},
                 {WidgetFamily::systemMedium, 4, 3}, {WidgetFamily::systemMedium, 10, 3},
                 {WidgetFamily::systemLarge, 7, 7},  {WidgetFamily::systemLarge, 8, 8},
                 {WidgetFamily::systemLarge, 9, 8},  {WidgetFamily::systemLarge, 20, 8}};
    for (const auto &c : cases) {
        const QList<PersistedScan> list = scans(c.stored);
        const ViewLayout layout = entryView(c.family, list);
        // Expected texts are the header followed by titles in stored order, so the rows are the
        // first scans of the list, not a sorted or shuffled choice.
        QStringList expectedTexts{QStringLiteral("Saved Scans")};
        std::vector<QUrl> expectedLinks;
        for (int i = 0; i < c.shown; ++i) {
            expectedTexts.append(list[i].title);
            expectedLinks.push_back(DeepLink::url(list[i].date));
        }
        EXPECT_EQ(textsOf(layout), expectedTexts) << c.stored;
        EXPECT_EQ(linksOf(layout), expectedLinks) << c.stored;
        EXPECT_FALSE(layout.widgetURL());

        // Every row, the last one too, has its divider right below it.
        const auto links = placementsOf(layout, ViewKind::link);
        const auto dividers = placementsOf(layout, ViewKind::divider);
        ASSERT_EQ(dividers.size(), links.size()) << c.stored;
        for (std::size_t i = 0; i < links.size(); ++i) {
            // A divider begins no higher than its row's bottom and, except after the last row,
            // ends no lower than the next row's top, so rows and dividers alternate without
            // overlapping.
            EXPECT_GE(dividers[i].frame.top(), links[i].frame.bottom());
            if (i + 1 < links.size()) {
                EXPECT_LE(dividers[i].frame.bottom(), links[i + 1].frame.top());
            }
        }
    }
}

// linkAt maps a point to the link whose frame holds it. The middle row's centre gives the second
// scan's deep link, which DeepLink::matches accepts for that date, and the point (1, 1) lies in no
// row.
TEST(WidgetEntryView, AClickOnARowOpensThatRowsScan) {
    const QList<PersistedScan> list = scans(3);
    const ViewLayout layout = entryView(WidgetFamily::systemMedium, list);
    const auto links = placementsOf(layout, ViewKind::link);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(layout.linkAt(links[1].frame.center()), DeepLink::url(list[1].date));
    EXPECT_TRUE(DeepLink::matches(*layout.linkAt(links[1].frame.center()), list[1].date));
    EXPECT_FALSE(layout.linkAt(QPointF(1, 1)));
}

// An empty title must not shrink the row: the medium row stays 24 high with a 24 by 24 icon, and
// the small body still draws its 70 by 70 icon.
TEST(WidgetEntryView, ARowWithAnEmptyTitleKeepsItsIconAndHeight) {
    PersistedScan untitled{QString(), QStringLiteral("text\n"), Date(1.5)};
    const ViewLayout layout = layOut(WidgetBody_medium({untitled}, true).body(), WidgetFamily::systemMedium);
    const auto links = placementsOf(layout, ViewKind::link);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front().frame.height(), 24);
    const auto icons = placementsOf(layout, ViewKind::image);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons.front().frame.size(), QSizeF(24, 24));

    const ViewLayout small = layOut(WidgetBody_small{untitled, true}.body(), WidgetFamily::systemSmall);
    ASSERT_EQ(placementsOf(small, ViewKind::image).size(), 1u);
    EXPECT_EQ(placementsOf(small, ViewKind::image).front().frame.size(), QSizeF(70, 70));
}

// The small widget's title is limited to one line, cut with the ellipsis character U+2026, and is
// no wider than 170, the small widget's width.
TEST(WidgetEntryView, ALongTitleInTheSmallWidgetStaysOnOneLineCutShort) {
    const PersistedScan scan{QStringLiteral("A title much longer than a small widget is wide, by far"),
                             QString(), Date(3)};
    const ViewLayout layout = layOut(WidgetBody_small{scan, true}.body(), WidgetFamily::systemSmall);
    const auto texts = placementsOf(layout, ViewKind::text);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(texts.front().lines.size(), 1);
    EXPECT_TRUE(texts.front().lines.front().endsWith(QChar(0x2026)))
        << texts.front().lines.front().toStdString();
    EXPECT_LE(texts.front().frame.width(), 170);
}

// With margins on, every family draws two shapes, the gradient frame and the card, and one shadow.
// With margins off it draws neither, and marginBackground(false, …) is an EmptyView.
TEST(WidgetEntryView, MarginsOffDrawNoGradientFrameCardOrShadow) {
    for (const WidgetFamily family : allFamilies) {
        const ViewLayout with = entryView(family, scans(2), true);
        EXPECT_EQ(placementsOf(with, ViewKind::shape).size(), 2u) << "gradient frame and card";
        EXPECT_EQ(placementsOf(with, ViewKind::shadow).size(), 1u);

        const ViewLayout without = entryView(family, scans(2), false);
        EXPECT_TRUE(placementsOf(without, ViewKind::shape).empty());
        EXPECT_TRUE(placementsOf(without, ViewKind::shadow).empty());
    }
    EXPECT_EQ(marginBackground(false, WidgetBody_medium::defaultGradientColors()), EmptyView());
}

// Versions below 17.0.0 get one ordinary background; 17.0.0 and later get one container background
// instead. The rule holds in every family, both for the empty state (0 scans) and for rows (3
// scans).
TEST(WidgetEntryView, TheBackgroundIsTheContainersFrom17OnAndAnOrdinaryOneBefore) {
    const struct {
        PlatformVersion version;
        bool container;
    } cases[] = {{{16, 4, 0}, false}, {{17, 0, 0}, true}, {{18, 1, 0}, true}};
    for (const auto &c : cases) {
        // The scope lasts one case, so the variable is restored before the next version is set.
        PlatformVersionScope scope(c.version);
        for (const WidgetFamily family : allFamilies)
            for (const int count : {0, 3}) {
                const ViewLayout layout = entryView(family, scans(count));
                EXPECT_EQ(placementsOf(layout, ViewKind::containerBackground).size(), c.container ? 1u : 0u);
                EXPECT_EQ(placementsOf(layout, ViewKind::background).size(), c.container ? 0u : 1u);
            }
    }
}

// Two body() calls on one view compare equal, so the body depends only on the view's fields.
// Flipping only the entry's margin flag makes the bodies differ.
TEST(WidgetEntryView, ViewsAreValuesBuiltAlikeFromAlikeData) {
    const QList<PersistedScan> list = scans(3);
    for (const WidgetFamily family : allFamilies) {
        const LumquistWidgetEntryView view{family, SimpleEntry{Date(5), true}, list};
        EXPECT_EQ(view.body(), view.body());
        EXPECT_FALSE(view.body() ==
                     (LumquistWidgetEntryView{family, SimpleEntry{Date(5), false}, list}.body()));
    }
}

// Checks the declared kind, texts, three families and intent class. It then shows that the content
// reads the shared store each time it is called, not when the entry was made.
TEST(LumquistWidget, TheContentReadsTheStoreForEveryViewItBuilds) {
    const WidgetConfiguration widget = LumquistWidget().body();
    EXPECT_EQ(widget.kind, QStringLiteral("LumquistWidget"));
    EXPECT_EQ(widget.displayName.key, QStringLiteral("Lumquist"));
    EXPECT_EQ(widget.descriptionText.key, QStringLiteral("Quick access to your saved scans"));
    EXPECT_EQ(widget.families, QList<WidgetFamily>({WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                                    WidgetFamily::systemLarge}));
    EXPECT_EQ(widget.intentClassName, QStringLiteral("MarginStyleIntent"));

    // The shared store and key that the widget content reads; the test removes the key again at
    // its end.
    Preferences &store = *WidgetPersistence::shared().userDefaults;
    const QString key = WidgetPersistence::shared().accessKey;
    // One placeholder entry is reused for every view below, so any change in the texts can only
    // come from the store.
    const AnyTimelineEntry entry = widget.placeholder({});
    const auto texts = [&] {
        return textsOf(layOut(widget.content(entry, WidgetFamily::systemMedium), WidgetFamily::systemMedium));
    };

    // Whatever the store holds that is not a bare array of whole scans shows the empty state.
    const std::optional<PreferenceValue> unreadable[] = {
        std::nullopt,
        PreferenceValue(QStringLiteral(R"([{"title":"a","contents":"b","date":1}])")),
        PreferenceValue(QByteArray("[]")),
        PreferenceValue(
            QByteArray(R"([{"title":"a","contents":"b","date":1},{"title":"c","contents":"d"}])")),
        PreferenceValue(QByteArray(R"({"scans":[{"title":"a","contents":"b","date":1}]})")),
    };
    // Each value is written, or the key removed, before a view is built. A missing key, JSON
    // stored as a string instead of data, an empty array, an array with a scan lacking its date,
    // and an object wrapping the array all give the empty state.
    for (const auto &stored : unreadable) {
        if (stored)
            store.setObject(key, *stored);
        else
            store.removeObjectForKey(key);
        EXPECT_EQ(texts(), QStringList({QStringLiteral("No Scans"), QStringLiteral("Open the app")}));
    }

    // A scan saved after the entry was made shows in the next view built from the same entry.
    store.setData(key, *PersistedScan::encodeArray(scans(1)));
    // Encoded data for one scan, then for two, shows the header followed by those titles in stored
    // order.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Saved Scans"), QStringLiteral("Scan 0")}));
    store.setData(key, *PersistedScan::encodeArray(scans(2)));
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Saved Scans"), QStringLiteral("Scan 0"),
                                    QStringLiteral("Scan 1")}));
    // Leaves the key removed so the next test starts from an empty store.
    store.removeObjectForKey(key);
}
