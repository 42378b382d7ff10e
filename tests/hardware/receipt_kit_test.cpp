#include <gtest/gtest.h>

#include <QPainter>

#include "core/app_fonts.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "domain/qr/emvco_qr.h"
#include "hardware/printer/bitmap_document.h"
#include "hardware/printer/code128.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/receipt_block.h"
#include "hardware/printer/receipt_graphics.h"
#include "hardware/printer/receipt_row.h"
#include "hardware/printer/receipt_text.h"
#include "hardware/printer/thermal_logo.h"
#include "hardware/printer/thermal_raster.h"
#include "l10n/app_localizations.h"
#include "support/code_reader.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "wait_for_task.h"

namespace vyk {
namespace {

class ReceiptKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadAppFonts();
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
    }
    void TearDown() override { AppLog::reset(); }

    static QStringList warnings() {
        QStringList result;
        for (const LogRecord& record : AppLog::queuedRecords()) {
            if (record.level == LogLevel::Warn) result << record.message;
        }
        return result;
    }
};

std::shared_ptr<ReceiptText> text(const QString& value, ReceiptTextStyle style,
                                  ReceiptText::Fit fit = ReceiptText::Fit::wrap) {
    return std::make_shared<ReceiptText>(value, style, fit);
}

/// A logo with a transparent background around a dark disc.
QImage transparentLogo(int width, int height) {
    QImage logo(width, height, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setBrush(QColor(30, 30, 30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    return logo;
}

/// A receipt built from every kind of block.
ReceiptColumn sampleReceipt(int baseSize, const QString& qrData, const QString& code) {
    const ReceiptTextStyle body{.pixelSize = baseSize};
    const ReceiptTextStyle centred = body.withAlign(Qt::AlignHCenter);
    const ReceiptTextStyle right = body.withAlign(Qt::AlignRight);
    ReceiptColumn column({}, ReceiptMargins{10, 6, 10, 6});
    column.add(std::make_shared<ReceiptBarcode>(code, QSize(360, 44))).add(std::make_shared<ReceiptSpace>(8));
    const QImage logo =
        *ThermalLogo::decode(ThermalLogo::normalizeForThermal(test::pngBytes(transparentLogo(300, 200))));
    column.add(std::make_shared<ReceiptImage>(logo, QSize(8 * baseSize, 7 * baseSize)));
    column.add(text(QStringLiteral("CỬA HÀNG TIỆN LỢI PHƯƠNG NAM"), centred.withBold().withSize(baseSize + 1)));
    column.add(text(QStringLiteral("12 Nguyễn Huệ, Phường Bến Nghé, Quận 1, Thành phố Hồ Chí Minh"), centred));
    column.add(std::make_shared<ReceiptDivider>());
    column.add(std::make_shared<ReceiptRow>(std::vector<ReceiptRow::Cell>{
        ReceiptRow::weighted(text(QStringLiteral("Tên hàng"), body.withBold(), ReceiptText::Fit::shrinkToOneLine), 18),
        ReceiptRow::fixed(8),
        ReceiptRow::weighted(text(QStringLiteral("SL"), body.withBold(), ReceiptText::Fit::shrinkToOneLine), 18),
        ReceiptRow::weighted(text(QStringLiteral("Đơn giá"), right.withBold(), ReceiptText::Fit::shrinkToOneLine), 22),
        ReceiptRow::weighted(text(QStringLiteral("KM"), right.withBold(), ReceiptText::Fit::shrinkToOneLine), 16),
        ReceiptRow::weighted(text(QStringLiteral("T.Tiền"), right.withBold(), ReceiptText::Fit::shrinkToOneLine), 26),
    }));
    column.add(std::make_shared<ReceiptDivider>(2, 2));
    column.add(text(QStringLiteral("Cà phê sữa đá Sài Gòn ly lớn không đường thêm sữa đặc"), body));
    column.add(std::make_shared<ReceiptRow>(std::vector<ReceiptRow::Cell>{
        ReceiptRow::weighted(nullptr, 18),
        ReceiptRow::fixed(10),
        ReceiptRow::weighted(text(QStringLiteral("2 ly"), body), 18),
        ReceiptRow::weighted(text(QStringLiteral("29.000"), right), 22),
        ReceiptRow::weighted(text(QStringLiteral("10%"), right), 16),
        ReceiptRow::weighted(text(QStringLiteral("52.200"), right), 26),
    }));
    column.add(std::make_shared<ReceiptDivider>());
    column.add(std::make_shared<ReceiptRow>(std::vector<ReceiptRow::Cell>{
        ReceiptRow::weighted(text(QStringLiteral("Tổng tiền (VND):"), right.withBold().withSize(baseSize + 2)), 7),
        ReceiptRow::fixed(18),
        ReceiptRow::weighted(text(QStringLiteral("52.200"), right.withBold().withSize(baseSize + 2)), 4),
    }));
    column.add(std::make_shared<ReceiptSpace>(10));
    column.add(std::make_shared<ReceiptQr>(qrData.toLatin1(), 190));
    column.add(std::make_shared<ReceiptSpace>(32));
    return column;
}

TEST_F(ReceiptKitTest, ReceiptsPrintAndTheirCodesReadBack) {
    const QString qrData = EmvcoQr{.bankBin = QStringLiteral("970436"),
                                   .accountNumber = QStringLiteral("0071000888999"),
                                   .amount = QStringLiteral("52200"),
                                   .purpose = QStringLiteral("BL 241214 3 00012")}
                               .data();
    const QString code = QStringLiteral("BL.241214.3.00012");
    test::TcpCaptureServer printer;
    struct Paper {
        const char* name;
        int width;
        int baseSize;
    };
    for (const Paper& paper : {Paper{"k58", 384, 19}, Paper{"k80", 576, 23}}) {
        const ReceiptColumn receipt = sampleReceipt(paper.baseSize, qrData, code);
        const ThermalRaster raster = renderLayoutToRaster(receipt, paper.width);
        EXPECT_EQ(raster.heightLines, receipt.heightFor(paper.width)) << paper.name;
        const QByteArray bytes = bitmapDocumentBytes(raster, {.copies = 1, .feedLines = 5, .openDrawer = true});
        const int before = static_cast<int>(printer.jobs().size());
        testing::waitForTask(
            EscPosOutput::sendTo(bytes, PrinterTarget{.host = QStringLiteral("127.0.0.1"), .port = printer.port()}));
        ASSERT_TRUE(printer.waitForJobs(before + 1)) << paper.name;

        const test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().last());
        ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
        EXPECT_EQ(decoded.raster.width(), paper.width);
        EXPECT_EQ(decoded.raster.height(), raster.heightLines);
        EXPECT_EQ(decoded.cuts, 1);
        EXPECT_EQ(decoded.drawerKicks, 1);
        EXPECT_EQ(decoded.events.last(), QStringLiteral("drawer"));
        test::saveReceiptPng(decoded.raster, QStringLiteral("kit_sample_") + QLatin1String(paper.name));
        ASSERT_TRUE(test::codeReaderAvailable()) << "zbarimg is not installed: run scripts/setup";
        QStringList codes = test::readCodes(decoded.raster);
        codes.sort();
        EXPECT_EQ(codes, (QStringList{QStringLiteral("CODE-128:") + code, QStringLiteral("QR-Code:") + qrData}))
            << paper.name;
    }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ReceiptKitTest, ThresholdAt200) {
    QImage image(16, 1, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(0, 0, qRgb(199, 199, 199));
    image.setPixel(1, 0, qRgb(200, 200, 200));
    image.setPixel(9, 0, qRgb(0, 0, 0));
    const ThermalRaster raster = imageToRaster(image, 12);  // the image is wider than the paper
    ASSERT_EQ(raster.raster.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(raster.raster[0]), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(raster.raster[1]), 0x40);
    EXPECT_EQ(imageToRaster(QImage(), 384).heightLines, 0);
}

TEST_F(ReceiptKitTest, AnOverlongReceiptIsCutWithAVisibleMark) {
    ReceiptColumn tall;
    tall.add(std::make_shared<ReceiptSpace>(25000));
    const QImage image = renderReceiptImage(tall, 384, &lookupAppLocalizations(AppLanguage::En));
    EXPECT_EQ(image.height(), kMaxReceiptRows);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("receipt is 25000 rows tall, printed the first 20000")});
    const ThermalRaster raster = imageToRaster(image, 384);
    const auto blackIn = [&](int fromRow, int toRow) {
        return raster.raster.mid(fromRow * 48, (toRow - fromRow) * 48).count('\0') < (toRow - fromRow) * 48;
    };
    EXPECT_FALSE(blackIn(0, kMaxReceiptRows - 100));
    EXPECT_TRUE(blackIn(kMaxReceiptRows - 60, kMaxReceiptRows));
    test::saveReceiptPng(image.copy(0, kMaxReceiptRows - 120, 384, 120), QStringLiteral("kit_cut_mark"));
}

TEST_F(ReceiptKitTest, TextWrapsOrShrinksToOneLine) {
    const ReceiptTextStyle style{.pixelSize = 20};
    const int line = 27;  // 20 × 1.35
    const QString longText = QStringLiteral("Bánh mì thịt nướng đặc biệt thêm pa tê và chả lụa");
    EXPECT_EQ(ReceiptText(QStringLiteral("Phở"), style).heightFor(300), line);
    EXPECT_EQ(ReceiptText(QString(), style).heightFor(300), line);
    const int wrapped = ReceiptText(longText, style).heightFor(200);
    EXPECT_GE(wrapped, 3 * line);
    EXPECT_EQ(wrapped % line, 0);
    // A word wider than the line breaks inside the word.
    EXPECT_GE(ReceiptText(QString(60, u'W'), style).heightFor(100), 2 * line);
    EXPECT_EQ(ReceiptText(longText, style, ReceiptText::Fit::shrinkToOneLine).heightFor(200), line);
    EXPECT_EQ(ReceiptText(QStringLiteral("SL"), style, ReceiptText::Fit::shrinkToOneLine).heightFor(200), line);
}

TEST_F(ReceiptKitTest, WeightedColumnsFillTheWidth) {
    struct Probe : ReceiptBlock {
        mutable std::vector<int> widths;
        int heightFor(int width) const override {
            widths.push_back(width);
            return width / 10;
        }
        void paint(QPainter&, const QRect& rect) const override { widths.push_back(rect.width()); }
    };
    auto a = std::make_shared<Probe>();
    auto b = std::make_shared<Probe>();
    auto c = std::make_shared<Probe>();
    const ReceiptRow row({ReceiptRow::weighted(a, 7), ReceiptRow::fixed(18, b), ReceiptRow::weighted(c, 4)});
    EXPECT_EQ(row.heightFor(556), 34);  // (556 - 18) × 7 / 11 = 342
    EXPECT_EQ(a->widths.back(), 342);
    EXPECT_EQ(b->widths.back(), 18);
    EXPECT_EQ(c->widths.back(), 196);
}

TEST_F(ReceiptKitTest, Code128AndItsFallback) {
    const auto bars = Code128::modules(QStringLiteral("BL.241214.3.00012"));
    ASSERT_TRUE(bars.has_value());
    EXPECT_EQ(bars->size() % 11, 2u);  // symbols of 11 modules and a 13-module stop
    EXPECT_FALSE(Code128::modules(QStringLiteral("Hóa đơn")).has_value());
    EXPECT_FALSE(Code128::modules(QString()).has_value());

    const std::vector<bool> units = Code128::fallbackPatternUnits(QStringLiteral("A"));
    // 'A' is 0x41 = 01000001.
    const std::vector<bool> expected{1, 0, 1, 0, 1, 1, 0, 0,  //
                                     0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 0,
                                     0,  //
                                     1, 1, 0, 1, 0, 1};
    EXPECT_EQ(units, expected);

    for (const QString& value : {QStringLiteral("12345678"), QStringLiteral("A1234567B"), QStringLiteral("x9")}) {
        ReceiptColumn column;
        column.add(std::make_shared<ReceiptBarcode>(value, QSize(360, 44)));
        const QImage image = renderReceiptImage(column, 576);
        ASSERT_TRUE(test::codeReaderAvailable()) << "zbarimg is not installed: run scripts/setup";
        EXPECT_EQ(test::readCodes(image), QStringList{QStringLiteral("CODE-128:") + value}) << value.toStdString();
    }

    // An invoice code of 200 modules: one-dot bars in the 360 box. On 80 mm
    // paper the line holds two-dot bars with their quiet zones, and they
    // read; on 58 mm it does not, and the bars stay in the box.
    const struct {
        int paperDots;
        int narrowest;
        int span;
    } papers[] = {{576, 2, 400}, {384, 1, 200}};
    const QString invoiceCode = QStringLiteral("BL.241214.3.00012");
    ASSERT_EQ(bars->size(), 200u);
    for (const auto& paper : papers) {
        ReceiptColumn column;
        column.add(std::make_shared<ReceiptBarcode>(invoiceCode, QSize(360, 44)));
        const QImage image = renderReceiptImage(column, paper.paperDots);
        int first = -1, last = -1, narrowest = image.width(), run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const bool black = image.pixelColor(x, 20).lightness() < 128;
            if (black) {
                if (first < 0) first = x;
                last = x;
                ++run;
            } else if (run > 0) {
                narrowest = std::min(narrowest, run);
                run = 0;
            }
        }
        EXPECT_EQ(narrowest, paper.narrowest) << paper.paperDots;
        EXPECT_EQ(last - first + 1, paper.span) << paper.paperDots;  // from the start bar to the final bar
        if (paper.narrowest == 2) {
            EXPECT_EQ(test::readCodes(image), QStringList{QStringLiteral("CODE-128:") + invoiceCode});
        }
    }

    ReceiptColumn fallback;
    fallback.add(std::make_shared<ReceiptBarcode>(QStringLiteral("Hóa đơn"), QSize(360, 44)));
    const QImage image = renderReceiptImage(fallback, 576);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("barcode render failed, using fallback")});
    EXPECT_LT(image.pixelColor(108, 0).lightness(), 50);  // the first unit of the pattern is black
}

TEST_F(ReceiptKitTest, LogoConversion) {
    struct Case {
        const char* name;
        QSize size;
        QSize expected;
    };
    for (const Case& c : {Case{"wide", {600, 300}, {220, 110}}, Case{"narrow", {200, 120}, {200, 120}}}) {
        const QByteArray out =
            ThermalLogo::normalizeForThermal(test::pngBytes(transparentLogo(c.size.width(), c.size.height())));
        const std::optional<QImage> image = ThermalLogo::decode(out);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size(), c.expected) << c.name;
        // The transparent corner prints white, the disc black.
        EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::white)) << c.name;
        EXPECT_EQ(image->pixelColor(c.expected.width() / 2, c.expected.height() / 2), QColor(Qt::black)) << c.name;
    }

    // Not an image: the bytes stay as they are, and decoding says why.
    EXPECT_EQ(ThermalLogo::normalizeForThermal(QByteArray("not a picture")), QByteArray("not a picture"));
    EXPECT_FALSE(ThermalLogo::decode(QByteArray("not a picture")));
    EXPECT_FALSE(ThermalLogo::decode(QByteArray()));
}

TEST_F(ReceiptKitTest, AHugeImageIsRefusedBeforeDecoding) {
    QImage huge(5000, 4000, QImage::Format_Mono);  // 20 megapixels in a small file
    huge.fill(0);
    const QByteArray bytes = test::pngBytes(huge);
    ASSERT_LT(bytes.size(), 2 * 1024 * 1024);
    EXPECT_FALSE(ThermalLogo::decode(bytes));
    EXPECT_EQ(ThermalLogo::normalizeForThermal(bytes), bytes);
    EXPECT_TRUE(warnings().contains(QStringLiteral("image decode failed")));
}

}  // namespace
}  // namespace vyk
