/*
 * Repeats image, feed and cut in one builder, so three copies become three separately cut receipts
 * in a single byte string, with the drawer opened once at most.
 */
#include "hardware/printer/bitmap_document.h"

#include <algorithm>

#include "hardware/printer/escpos_builder.h"
#include "hardware/printer/thermal_raster.h"

namespace vyk {

QByteArray bitmapDocumentBytes(const ThermalRaster& raster, BitmapDocumentOptions options) {
    EscPosBuilder builder;
    for (int copy = 0; copy < std::max(1, options.copies); ++copy) {
        builder.imageRaster(raster.raster, raster.widthDots, raster.heightLines).feed(options.feedLines).cut();
    }
    if (options.openDrawer) builder.openDrawer();
    return builder.build();
}

}  // namespace vyk
