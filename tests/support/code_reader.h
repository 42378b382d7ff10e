#pragma once

// Reads the barcodes and QR codes in an image back with zbarimg, a decoder
// that is not ours, so a test knows a scanner would read what we print.
#include <QImage>
#include <QStringList>

namespace vyk::test {

/// True when zbarimg is installed.
bool codeReaderAvailable();

/// The kinds of symbol zbarimg looks for.
enum class CodeKinds { qrAndCode128, code128Only };

/// Every symbol zbarimg finds, as "TYPE:data" ("QR-Code:…", "CODE-128:…").
/// Looking for bar codes only spares the QR finder's pass over the image.
QStringList readCodes(const QImage& image, CodeKinds kinds = CodeKinds::qrAndCode128);

}  // namespace vyk::test
