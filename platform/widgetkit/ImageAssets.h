#pragma once

#include <QHash>
#include <QImage>
#include <QPair>
#include <QSize>
#include <QString>

#include <mutex>

namespace widgetkit {

// Image assets by name under a prefix (a resource path such as ":/widget/" or a folder), loaded
// once and kept: widgets are redrawn often from the same few pictures. Safe from any thread.
class ImageAssets {
public:
    static ImageAssets &shared();

    // The asset `prefix + name`, with ".png" added when the bare name is not found; a null image
    // (with a warning, once) when neither exists.
    QImage image(const QString &prefix, const QString &name);

    // The same asset smoothly scaled to a size in pixels, kept too: scaling on every drawing would
    // cost more than all the rest of a widget.
    QImage scaled(const QString &prefix, const QString &name, QSize pixels);

private:
    QImage loaded(const QString &path, const QString &prefix, const QString &name);

    std::mutex mutex;
    QHash<QString, QImage> images;
    QHash<QPair<QString, QSize>, QImage> scaledImages;
};

} // namespace widgetkit
