#pragma once

#include <QString>

namespace vyk {

/// Registers the bundled fonts with the font database once per process. Needs
/// a QGuiApplication; later calls do nothing. Returns false when a font could
/// not be registered (the caller still gets a fallback family from Qt).
bool loadAppFonts();

/// The family of screens and thermal receipts ("Inter").
QString appFontFamily();

/// The family of PDF documents ("Roboto").
QString documentFontFamily();

}  // namespace vyk
