#pragma once

// Reads the barcodes and QR codes in an image back with zbarimg, a decoder
// that is not ours, so a test knows a scanner would read what we print.
#include <QImage>
#include <QStringList>

namespace vyk::test {

/// True when zbarimg is installed.
bool codeReaderAvailable();

/// Every symbol zbarimg finds, as "TYPE:data" ("QR-Code:…", "CODE-128:…").
QStringList readCodes(const QImage& image);

}  // namespace vyk::test
