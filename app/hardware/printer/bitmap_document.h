#pragma once

#include <QByteArray>

namespace vyk {

struct ThermalRaster;

/// What goes around a rendered receipt on paper.
struct BitmapDocumentOptions {
    int copies = 1;           ///< 0 or less prints one
    int feedLines = 5;        ///< before each cut (3 for a provisional bill)
    bool openDrawer = false;  ///< one kick after the last copy
};

/// The ESC/POS document of a raster: initialisation, then per copy the
/// raster, the feed and the cut, then the drawer kick. One raster serves
/// every copy.
QByteArray bitmapDocumentBytes(const ThermalRaster& raster, BitmapDocumentOptions options);

}  // namespace vyk
