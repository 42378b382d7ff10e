#pragma once

#include <QString>

#include "hardware/printer/pdf_blocks.h"

class QDateTime;

namespace vyk {

/// Grey of the signature hints.
inline const QColor kPdfHintGrey(97, 97, 97);

/// A centred signature block: bold 10-point title, 9-point grey hint, then
/// 46 points of room to sign.
PdfBlockPtr pdfSignatureBlock(const QString& title, const QString& hint);
/// Two signature blocks spread evenly across the width.
PdfBlockPtr pdfSignatureRow(PdfBlockPtr first, PdfBlockPtr second);
/// A label in a fixed-width box and the value in the rest, `below` points under.
PdfBlockPtr pdfLabelValue(const QString& label, PdfBlockPtr value, double labelWidth, double below,
                          PdfTextStyle style = {});
/// dd/MM/yyyy HH:mm, the year unpadded; with seconds when asked.
QString pdfDateText(const QDateTime& value, bool withSeconds);
/// Centred text.
PdfBlockPtr pdfCentred(const QString& text, PdfTextStyle style);

}  // namespace vyk
