#pragma once

#include "RecognizedText.h"

#include <QImage>
#include <QList>

// Cuts a page into horizontal bands between its rows of text, each band holding about the same
// amount of text, so that several engines can read one page at once. Every connected patch of
// ink belongs to the one band that holds its centre; in each band's image the other bands' ink is
// painted over with the paper's grey, so a line that reaches across a cut is read once, whole.
// Ink taller than a quarter of the page (a rule, a finger) is not text and belongs to no band: it
// is painted over in every band.
class BandCutter {
public:
    struct Band {
        // The page row of the band image's first row (above the page when the image starts with
        // added paper); its columns are the page's.
        int top = 0;
        // Grayscale8, as wide as the page.
        QImage image;
    };

    // Settings chosen by measurement on camera-like 640x480 frames of printed pages.
    struct Settings {
        // Darker than this is ink.
        int inkThreshold = 130;
        // Fewer rows than this in a band made the engine misjudge the size of large text.
        int minRowsPerBand = 2;
        // Text whose rows are taller than this needs minRowsPerLargeBand rows in each band.
        int largeRowHeight = 36;
        int minRowsPerLargeBand = 4;
        // Rows of a band image above and below the ink it owns, at the least.
        int margin = 2;
        // Rows of paper added beyond a cut, at the least; a typical row's height when that is more.
        int padding = 8;
        // How far around another band's ink its image is painted over with paper.
        int paintedRim = 2;
    };

    explicit BandCutter(int maxBands);
    BandCutter(int maxBands, Settings settings);

    // The page (any format; read as grey) in at most maxBands bands from top to bottom. A page
    // with too little text for more than one band comes back whole as one band, unchanged; a band
    // that would own no ink is left out.
    QList<Band> cut(const QImage &page) const;

    // The bands' readings, top band first and already framed in the page's pixels, as one reading
    // of the whole page gives them: one block holding every line in order. Empty readings add nothing.
    static RecognizedText join(QList<RecognizedText> readings);

private:
    int maxBands;
    Settings settings;
};
