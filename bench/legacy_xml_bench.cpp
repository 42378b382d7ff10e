// The legacy XML documents: writing a 300-line invoice beside the sale-document
// JSON codec writing the same document, its gzip, and reading a reply of 1 000
// invoices of 10 lines beside a bare QXmlStreamReader pass over the same text.
#include <benchmark/benchmark.h>

#include <QXmlStreamReader>

#include "data/remote/legacy/dto/invoice_xml_dto.h"
#include "data/remote/legacy/gzip_compat_io.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/order_json_dto.h"

namespace legacy_xml_bench {

namespace {

using namespace vyk;

// The seed changes only the id and code; the lines are the same for each seed. Seed 7 gives
// DEMO01-7 and BL.241205.7.00007.
SaleDocument invoice(int lines, int seed) {
    SaleDocument document{.id = QStringLiteral("DEMO01-%1").arg(seed),
                          .code = QStringLiteral("BL.241205.7.%1").arg(seed, 5, 10, QLatin1Char('0')),
                          .accountId = QStringLiteral("2024120500000000001"),
                          .accountNo = QStringLiteral("DEMO01"),
                          .locationId = QStringLiteral("2024120500010000001"),
                          .storeId = QStringLiteral("2024120500030000001"),
                          .customerName = QStringLiteral("Nguyễn Thị Lan"),
                          .updUser = QStringLiteral("thungan"),
                          .updDttm = DateTime::local(2024, 12, 5, 14, 25, 1),
                          .sessionId = QStringLiteral("SS-1"),
                          .invoiceNote = QStringLiteral("giao trước 5 giờ")};
    for (int i = 0; i < lines; ++i) {
        // Quantities cycle through 1, 2 and 3.
        const Decimal quantity = Decimal(1 + i % 3);
        const Decimal price = Decimal::parse(std::string_view("29000.5")) + Decimal(i);
        document.details.push_back(
            SaleLine{.id = QStringLiteral("L%1").arg(i),
                     .productId = QStringLiteral("2024120500040%1").arg(i, 6, 10, QLatin1Char('0')),
                     .productCode = QStringLiteral("SP%1").arg(i, 5, 10, QLatin1Char('0')),
                     .productName = QStringLiteral("Cà phê sữa đá số %1").arg(i),
                     .categoryName = QStringLiteral("Đồ uống"),
                     .unitName = QStringLiteral("Ly"),
                     .quantity = quantity,
                     .baseQuantity = quantity,
                     .productPrice = price,
                     .price = price,
                     .amount = quantity * price,
                     .productAmount = quantity * price,
                     .receiveAmount = quantity * price,
                     .taxPercent = Decimal(8),
                     .includeTaxAmount = quantity * price,
                     .updDttm = DateTime::local(2024, 12, 5, 14, 0, i % 60)});
        // The header totals grow with the lines and so agree with them. Three lines give 29000.5 +
        // 58003 + 87007.5 = 174011 and a quantity of 6.
        document.amount += quantity * price;
        document.quantity += quantity;
    }
    document.totalAmount = document.amount;
    return document;
}

// The loop index is the seed, so the invoices differ in id and code. The line breaks put
// whitespace text between the elements.
QString reply(int invoices, int lines) {
    QString text = QStringLiteral("<Invoices>");
    for (int i = 0; i < invoices; ++i) text += u'\n' + InvoiceXmlDto::toXml(invoice(lines, i));
    text += QStringLiteral("\n</Invoices>");
    return text;
}

void InvoiceToXml300Lines(benchmark::State& state) {
    const SaleDocument document = invoice(300, 1);
    for (auto _ : state) benchmark::DoNotOptimize(InvoiceXmlDto::toXml(document));
}

// Encodes the same document as InvoiceToXml300Lines, so the two times can be compared. This one
// yields bytes, while toXml yields a QString that is not yet UTF-8.
void InvoiceToJsonCodec300Lines(benchmark::State& state) {
    const SaleDocument document = invoice(300, 1);
    for (auto _ : state) benchmark::DoNotOptimize(OrderJsonDto::encode(document));
}

void InvoiceGzip300Lines(benchmark::State& state) {
    // XML writing and UTF-8 conversion are done once here, leaving only the compression in the
    // loop.
    const QByteArray xml = InvoiceXmlDto::toXml(invoice(300, 1)).toUtf8();
    for (auto _ : state) benchmark::DoNotOptimize(gzipEncode(xml));
    // Counts the uncompressed input, so the rate is XML bytes taken in per second, not gzip bytes
    // put out.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

void ReplyFromXml1000x10(benchmark::State& state) {
    const QString text = reply(1000, 10);
    for (auto _ : state) {
        const QjXmlNode document = QjXml::parse(text);
        std::vector<SaleDocument> read;
        // Matches the 1000 invoices requested above, so the vector does not regrow while timed.
        read.reserve(1000);
        for (const auto& node : document.firstElement()->children()) {
            // Passes over children that are not invoice elements, such as whitespace text if the
            // tree holds any.
            if (node.isElement() && node.key() == u"invoice") read.push_back(InvoiceXmlDto::fromXml(node));
        }
        benchmark::DoNotOptimize(read.data());
    }
    // A QString holds UTF-16 units of two bytes, hence the factor: 1000 units count as 2000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 2));
}

// The floor for ReplyFromXml1000x10: the same text is tokenised, with no tree and no documents
// built.
void ReplyBareStreamReader1000x10(benchmark::State& state) {
    const QString text = reply(1000, 10);
    for (auto _ : state) {
        QXmlStreamReader reader(text);
        std::size_t tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    // Uses the same byte count as ReplyFromXml1000x10, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 2));
}

// The single-document runs report microseconds, the 1000-invoice replies milliseconds.
BENCHMARK(InvoiceToXml300Lines)->Unit(benchmark::kMicrosecond);
BENCHMARK(InvoiceToJsonCodec300Lines)->Unit(benchmark::kMicrosecond);
BENCHMARK(InvoiceGzip300Lines)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplyFromXml1000x10)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyBareStreamReader1000x10)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace legacy_xml_bench
