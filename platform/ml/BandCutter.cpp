#include "BandCutter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// A horizontal run of ink pixels in one row; x1 is inclusive.
struct Run {
    int y = 0;
    int x0 = 0;
    int x1 = 0;
};

// A connected patch of ink (8-connected), with its bounding box.
struct Component {
    int left = std::numeric_limits<int>::max();
    int right = -1;
    int top = std::numeric_limits<int>::max();
    int bottom = -1;
    bool touchesEdge = false;
    // The band that owns it; -1 for ink that is not text, which no band keeps.
    int band = -1;
};

// A row of text: consecutive pixel rows that hold text ink.
struct TextRow {
    int top = 0;
    int bottom = 0;
    int left = std::numeric_limits<int>::max();
    int right = -1;
    long cost = 0;
};

int findRoot(std::vector<int> &parent, int i) {
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

void unite(std::vector<int> &parent, int a, int b) {
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a != b)
        parent[size_t(std::max(a, b))] = std::min(a, b);
}

// The page's ink as runs, each with the index of its component.
struct Ink {
    std::vector<Run> runs;
    std::vector<int> componentOfRun;
    std::vector<int> firstRunOfRow; // one more entry than the page has rows
    std::vector<Component> components;
    int paper = 255;
};

Ink findInk(const QImage &gray, int threshold) {
    Ink ink;
    const int width = gray.width();
    const int height = gray.height();
    std::array<long, 256> paperHistogram{};
    ink.firstRunOfRow.reserve(size_t(height) + 1);
    for (int y = 0; y < height; ++y) {
        ink.firstRunOfRow.push_back(int(ink.runs.size()));
        const uchar *line = gray.constScanLine(y);
        int x = 0;
        while (x < width) {
            if (line[x] >= threshold) {
                ++paperHistogram[line[x]];
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && line[x] < threshold)
                ++x;
            ink.runs.push_back({y, start, x - 1});
        }
    }
    ink.firstRunOfRow.push_back(int(ink.runs.size()));

    // Runs of neighbouring rows that touch, diagonally included, are one component.
    std::vector<int> parent(ink.runs.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (int y = 1; y < height; ++y) {
        int above = ink.firstRunOfRow[size_t(y - 1)];
        const int aboveEnd = ink.firstRunOfRow[size_t(y)];
        int here = aboveEnd;
        const int hereEnd = ink.firstRunOfRow[size_t(y) + 1];
        while (above < aboveEnd && here < hereEnd) {
            const Run &a = ink.runs[size_t(above)];
            const Run &h = ink.runs[size_t(here)];
            if (a.x1 < h.x0 - 1) {
                ++above;
            } else if (h.x1 < a.x0 - 1) {
                ++here;
            } else {
                unite(parent, above, here);
                if (a.x1 < h.x1)
                    ++above;
                else
                    ++here;
            }
        }
    }

    std::vector<int> componentOfRoot(ink.runs.size(), -1);
    ink.componentOfRun.resize(ink.runs.size());
    for (size_t i = 0; i < ink.runs.size(); ++i) {
        const int root = findRoot(parent, int(i));
        int &component = componentOfRoot[size_t(root)];
        if (component < 0) {
            component = int(ink.components.size());
            ink.components.emplace_back();
        }
        ink.componentOfRun[i] = component;
        Component &c = ink.components[size_t(component)];
        const Run &run = ink.runs[i];
        c.left = std::min(c.left, run.x0);
        c.right = std::max(c.right, run.x1);
        c.top = std::min(c.top, run.y);
        c.bottom = std::max(c.bottom, run.y);
        c.touchesEdge =
            c.touchesEdge || run.x0 == 0 || run.x1 == width - 1 || run.y == 0 || run.y == height - 1;
    }

    // The paper's grey: the median of what is not ink.
    const long paperPixels = std::accumulate(paperHistogram.begin(), paperHistogram.end(), 0L);
    long seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += paperHistogram[size_t(level)];
        if (paperPixels > 0 && 2 * seen >= paperPixels) {
            ink.paper = level;
            break;
        }
    }
    return ink;
}

// Text ink only: patches cut by the frame's edge (a neighbouring page, a shadow) and patches
// taller than a quarter of the page (rules, a finger) would make empty rows look full.
bool isText(const Component &c, int pageHeight) {
    return !c.touchesEdge && c.bottom - c.top + 1 <= pageHeight / 4;
}

std::vector<TextRow> findRows(const Ink &ink, int height, std::vector<long> &rowInk) {
    rowInk.assign(size_t(height), 0);
    std::vector<int> rowLeft(size_t(height), std::numeric_limits<int>::max()), rowRight(size_t(height), -1);
    for (size_t i = 0; i < ink.runs.size(); ++i) {
        const Run &run = ink.runs[i];
        if (!isText(ink.components[size_t(ink.componentOfRun[i])], height))
            continue;
        rowInk[size_t(run.y)] += run.x1 - run.x0 + 1;
        rowLeft[size_t(run.y)] = std::min(rowLeft[size_t(run.y)], run.x0);
        rowRight[size_t(run.y)] = std::max(rowRight[size_t(run.y)], run.x1);
    }
    // A few specks of noise do not join two rows of text.
    const long peak = rowInk.empty() ? 0 : *std::max_element(rowInk.begin(), rowInk.end());
    const long empty = peak / 100;
    std::vector<TextRow> rows;
    for (int y = 0; y < height; ++y) {
        if (rowInk[size_t(y)] <= empty)
            continue;
        if (rows.empty() || rows.back().bottom != y - 1)
            rows.push_back({y, y});
        TextRow &row = rows.back();
        row.bottom = y;
        row.left = std::min(row.left, rowLeft[size_t(y)]);
        row.right = std::max(row.right, rowRight[size_t(y)]);
    }
    return rows;
}

// Drops rows too thin to be text and prices the others: the engine's time follows the characters,
// so a row costs its ink's width times the lines it holds.
int priceRows(std::vector<TextRow> &rows) {
    std::vector<int> heights;
    for (const TextRow &row : rows)
        if (row.bottom - row.top + 1 >= 3)
            heights.push_back(row.bottom - row.top + 1);
    if (heights.empty()) {
        rows.clear();
        return 0;
    }
    std::nth_element(heights.begin(), heights.begin() + long(heights.size() / 2), heights.end());
    const int typical = heights[heights.size() / 2];
    const int thinnest = std::max(3, typical / 3);
    std::erase_if(rows, [&](const TextRow &row) { return row.bottom - row.top + 1 < thinnest; });
    for (TextRow &row : rows) {
        const int lines = std::max(1, int(std::lround(double(row.bottom - row.top + 1) / typical)));
        row.cost = long(row.right - row.left + 1) * lines;
    }
    return typical;
}

// Splits the rows into `bands` runs of at least minRows rows each, so that the dearest run costs
// as little as it can. Answers the index of each run's first row, the first run's left out.
std::vector<int> partition(const std::vector<TextRow> &rows, int bands, int minRows) {
    const int count = int(rows.size());
    std::vector<long> prefix(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        prefix[size_t(i) + 1] = prefix[size_t(i)] + rows[size_t(i)].cost;
    constexpr long none = std::numeric_limits<long>::max();
    // best[k][i]: the dearest run when the first i rows form k runs; from[k][i]: where the last starts.
    std::vector<std::vector<long>> best(size_t(bands) + 1, std::vector<long>(size_t(count) + 1, none));
    std::vector<std::vector<int>> from(size_t(bands) + 1, std::vector<int>(size_t(count) + 1, 0));
    best[0][0] = 0;
    for (int k = 1; k <= bands; ++k)
        for (int i = k * minRows; i <= count; ++i)
            for (int j = (k - 1) * minRows; j <= i - minRows; ++j) {
                if (best[size_t(k - 1)][size_t(j)] == none)
                    continue;
                const long dearest =
                    std::max(best[size_t(k - 1)][size_t(j)], prefix[size_t(i)] - prefix[size_t(j)]);
                if (dearest < best[size_t(k)][size_t(i)]) {
                    best[size_t(k)][size_t(i)] = dearest;
                    from[size_t(k)][size_t(i)] = j;
                }
            }
    std::vector<int> starts(size_t(bands - 1));
    int end = count;
    for (int k = bands; k > 1; --k) {
        end = from[size_t(k)][size_t(end)];
        starts[size_t(k - 2)] = end;
    }
    return starts;
}

// The emptiest pixel row between two rows of text, the one nearest the middle of the gap when
// several are as empty.
int cutBetween(const TextRow &above, const TextRow &below, const std::vector<long> &rowInk) {
    const int middle = (above.bottom + below.top) / 2;
    int cut = middle;
    for (int y = above.bottom + 1; y < below.top; ++y) {
        const long inkHere = rowInk[size_t(y)];
        const long inkAtCut = rowInk[size_t(cut)];
        if (inkHere < inkAtCut || (inkHere == inkAtCut && std::abs(y - middle) < std::abs(cut - middle)))
            cut = y;
    }
    return cut;
}

} // namespace

BandCutter::BandCutter(int maxBands) : BandCutter(maxBands, Settings{}) {}

BandCutter::BandCutter(int maxBands, Settings settings)
    : maxBands(std::max(1, maxBands)), settings(settings) {}

QList<BandCutter::Band> BandCutter::cut(const QImage &page) const {
    const QImage gray =
        page.format() == QImage::Format_Grayscale8 ? page : page.convertToFormat(QImage::Format_Grayscale8);
    const QList<Band> whole{{0, gray}};
    if (maxBands < 2 || gray.isNull())
        return whole;
    const int width = gray.width();
    const int height = gray.height();

    Ink ink = findInk(gray, settings.inkThreshold);
    std::vector<long> rowInk;
    std::vector<TextRow> rows = findRows(ink, height, rowInk);
    const int typical = priceRows(rows);
    const int minRows = std::max(1, typical > settings.largeRowHeight ? settings.minRowsPerLargeBand
                                                                      : settings.minRowsPerBand);
    const int bandCount = std::min(maxBands, int(rows.size()) / minRows);
    if (bandCount < 2)
        return whole;

    // Cuts between rows: band k owns the ink whose centre lies in [cuts[k], cuts[k + 1]).
    std::vector<int> cuts{0};
    for (const int start : partition(rows, bandCount, minRows))
        cuts.push_back(cutBetween(rows[size_t(start - 1)], rows[size_t(start)], rowInk));
    cuts.push_back(height);

    std::vector<int> bandTop(size_t(bandCount), height), bandBottom(size_t(bandCount), -1);
    for (Component &c : ink.components) {
        if (c.bottom - c.top + 1 > height / 4)
            continue;
        const int doubledCentre = c.top + c.bottom;
        c.band =
            int(std::upper_bound(cuts.begin() + 1, cuts.end() - 1, doubledCentre / 2) - cuts.begin()) - 1;
        bandTop[size_t(c.band)] = std::min(bandTop[size_t(c.band)], c.top);
        bandBottom[size_t(c.band)] = std::max(bandBottom[size_t(c.band)], c.bottom);
    }

    // A band's image reaches from the cut above to the cut below, and further where its own ink
    // does, plus paper beyond a cut: the engine places a line within its image, and a line with
    // only two rows of paper under it was misread ("ou non." as "aan").
    const int padding = std::max(settings.padding, typical);
    QList<Band> bands;
    for (int k = 0; k < bandCount; ++k) {
        if (bandBottom[size_t(k)] < 0)
            continue;
        // Not to the frame's own edges: a band of a few lines over a wide empty margin (and the dark
        // wedge a tilted page leaves there) was read as garbage.
        const int ownTop = bandTop[size_t(k)] - settings.margin;
        const int ownBottom = bandBottom[size_t(k)] + settings.margin;
        const int top = std::max(0, k == 0 ? ownTop : std::min(cuts[size_t(k)], ownTop));
        const int bottom = std::min(
            height - 1, k == bandCount - 1 ? ownBottom : std::max(cuts[size_t(k) + 1] - 1, ownBottom));
        const int paddingAbove = top > 0 ? padding : 0;
        const int paddingBelow = bottom < height - 1 ? padding : 0;
        QImage image(width, bottom - top + 1 + paddingAbove + paddingBelow, QImage::Format_Grayscale8);
        image.fill(uchar(ink.paper));
        for (int y = top; y <= bottom; ++y)
            std::copy_n(gray.constScanLine(y), width, image.scanLine(y - top + paddingAbove));
        const int imageTop = top - paddingAbove;
        // Everyone else's ink, grown all round to take its blurred rim along, then the band's own
        // ink again where the two came close.
        const int grow = settings.paintedRim;
        const int firstRow = std::max(0, top - grow);
        const int lastRow = std::min(height - 1, bottom + grow);
        const int runsBegin = ink.firstRunOfRow[size_t(firstRow)];
        const int runsEnd = ink.firstRunOfRow[size_t(lastRow) + 1];
        for (int i = runsBegin; i < runsEnd; ++i) {
            if (ink.components[size_t(ink.componentOfRun[size_t(i)])].band == k)
                continue;
            const Run &run = ink.runs[size_t(i)];
            const int x0 = std::max(0, run.x0 - grow);
            const int x1 = std::min(width - 1, run.x1 + grow);
            for (int y = std::max(top, run.y - grow); y <= std::min(bottom, run.y + grow); ++y)
                std::fill(image.scanLine(y - imageTop) + x0, image.scanLine(y - imageTop) + x1 + 1,
                          uchar(ink.paper));
        }
        for (int i = runsBegin; i < runsEnd; ++i) {
            const Run &run = ink.runs[size_t(i)];
            if (run.y < top || run.y > bottom ||
                ink.components[size_t(ink.componentOfRun[size_t(i)])].band != k)
                continue;
            std::copy(gray.constScanLine(run.y) + run.x0, gray.constScanLine(run.y) + run.x1 + 1,
                      image.scanLine(run.y - imageTop) + run.x0);
        }
        bands.append({imageTop, std::move(image)});
    }
    return bands;
}

RecognizedText BandCutter::join(QList<RecognizedText> readings) {
    RecognizedText text;
    for (RecognizedText &reading : readings)
        for (RecognizedText::Block &block : reading.blocks) {
            if (block.lines.isEmpty())
                continue;
            if (text.blocks.isEmpty())
                text.blocks.append({block.frame, {}});
            text.blocks.first().frame |= block.frame;
            text.blocks.first().lines.append(std::move(block.lines));
        }
    return text;
}
