#include <gtest/gtest.h>

#include <QPainter>

#include "domain/qr/emvco_qr.h"
#include "hardware/printer/qr_matrix.h"
#include "hardware/printer/qr_slip.h"
#include "l10n/app_localizations.h"
#include "support/code_reader.h"
#include "support/escpos_decoder.h"

namespace vyk {
namespace {

/// The QR a printer would print for a stored payload, drawn with 6-pixel
/// modules inside a quiet zone.
QImage redraw(const QByteArray& payload) {
    const std::optional<QrMatrix> matrix = QrMatrix::encode(payload);
    if (!matrix) return {};
    const int module = 6;
    QImage image((matrix->size + 8) * module, (matrix->size + 8) * module, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix->size; ++y) {
        for (int x = 0; x < matrix->size; ++x) {
            if (matrix->dark(x, y)) painter.fillRect((x + 4) * module, (y + 4) * module, module, module, Qt::black);
        }
    }
    return image;
}

TEST(QrSlipTest, TheSlipDecodesToItsLinesAndItsQrReadsBack) {
    const QString payload = EmvcoQr{.bankBin = QStringLiteral("970436"),
                                    .accountNumber = QStringLiteral("0071000888999"),
                                    .amount = QStringLiteral("125000"),
                                    .purpose = QStringLiteral("BL2412140001")}
                                .data();
    const QrSlipContent content{.amountText = QStringLiteral("125.000"),
                                .accountNumber = QStringLiteral("0071000888999"),
                                .accountHolder = QStringLiteral("NGUYỄN VĂN AN"),
                                .bankName = QString(),
                                .reference = QStringLiteral("BL2412140001"),
                                .payload = payload};
    struct Case {
        int width;
        int module;
    };
    for (const Case c : {Case{32, 4}, Case{48, 6}}) {
        const test::DecodedEscPos decoded =
            test::decodeEscPos(qrSlipBytes(content, c.width, lookupAppLocalizations(AppLanguage::Vi)));
        ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
        EXPECT_EQ(decoded.textLines(), (QStringList{QStringLiteral("CHUYEN KHOAN VIETQR"), QString(c.width, u'-'),
                                                    QString(), QStringLiteral("125.000 d"),
                                                    QStringLiteral("NGUYỄN VĂN AN"), QStringLiteral("0071000888999"),
                                                    QString(c.width, u'-'), QStringLiteral("ND: BL2412140001"),
                                                    QString(), QString(), QString(), QString(), QString()}))
            << c.width;
        EXPECT_TRUE(decoded.lines.at(3).tall);
        EXPECT_EQ(decoded.cuts, 1);
        ASSERT_EQ(decoded.qrCodes.size(), 1);
        EXPECT_EQ(decoded.qrCodes[0].moduleSize, c.module);
        EXPECT_TRUE(decoded.qrCodes[0].printed);
        EXPECT_EQ(decoded.qrCodes[0].payload, payload.toLatin1());
        ASSERT_TRUE(test::codeReaderAvailable()) << "zbarimg is not installed: run scripts/setup";
        EXPECT_EQ(test::readCodes(redraw(decoded.qrCodes[0].payload)),
                  QStringList{QStringLiteral("QR-Code:") + payload});
    }
}

TEST(QrSlipTest, AGivenTitleAndTheOtherLanguages) {
    QrSlipContent content{
        .amountText = QStringLiteral("5"), .reference = QStringLiteral("R"), .payload = QStringLiteral("x")};
    content.title = QStringLiteral("Đặt cọc");
    EXPECT_EQ(test::decodeEscPos(qrSlipBytes(content, 48, lookupAppLocalizations(AppLanguage::En))).textLines().first(),
              QStringLiteral("Dat coc"));
    content.title.reset();
    const QStringList french =
        test::decodeEscPos(qrSlipBytes(content, 48, lookupAppLocalizations(AppLanguage::Fr))).textLines();
    EXPECT_EQ(french.first(), QStringLiteral("VIREMENT VIETQR"));
    EXPECT_TRUE(french.contains(QStringLiteral("Ref: R")));
}

}  // namespace
}  // namespace vyk
