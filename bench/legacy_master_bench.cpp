// The legacy product download's reader on 20 000 products, from XML and from
// JSON, against a bare parse of the same bytes; a 2 000-customer XML page the
// same way; and the case-insensitive lookup's exact hit, which must not
// allocate.
#include <benchmark/benchmark.h>

#include <QXmlStreamReader>
#include <atomic>
#include <cstdlib>
#include <new>

#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace {

// Atomic because allocations can happen on any thread. Constant initialisation sets it to zero
// before dynamic initialisers run, so allocations made by those are counted too. It only grows, so
// a reader takes the difference of two loads.
std::atomic<long> gAllocations{0};

}  // namespace

// Counts every allocation of the process, for the exact-hit check.
void* operator new(std::size_t size) {
    // Relaxed order is enough because the number guards no other data. The default array and
    // nothrow forms of new forward here, so they count as well.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    // This form of new may not return null. Callers use the result unchecked, so failure has to be
    // thrown.
    throw std::bad_alloc();
}
// Has to stay paired with the malloc above: memory from one allocator must not be released by
// another. Deleting null is fine, since free ignores it.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may choose this sized form when it knows the object's size, so it must release
// memory the same way. free needs no size.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace vyk::legacy_master_bench {

// Sets both the number of records generated and the number the readers must return, so the count
// checks follow a change here.
constexpr int kProducts = 20000;
// customerXml also writes this number as literal text in its Count element, so change the two
// together.
constexpr int kCustomers = 2000;

// arg() replaces each %1 in the record with the same number, padded to six digits. For i = 42 the
// id is 20241205000042, the code SP000042 and the unit id 000042.
QString productXml() {
    QString xml = QStringLiteral("<Products>");
    for (int i = 0; i < kProducts; ++i) {
        xml += QStringLiteral(
                   "<Product><ProductId>20241205%1</ProductId><ProductCode>SP%1</ProductCode>"
                   "<ProductName>Bia Sài Gòn lon 330ml số %1</ProductName><ProductType>1</ProductType>"
                   "<Price>15000</Price><PriceBigSale>14500</PriceBigSale><WholesalePrice>13800</WholesalePrice>"
                   "<DefaultProductUnitId>%1</DefaultProductUnitId><UnitName>lon</UnitName>"
                   "<DefaultProductCategoryId>12</DefaultProductCategoryId><CategoryName>Bia</CategoryName>"
                   "<DefaultTaxCategoryId>1</DefaultTaxCategoryId><TaxPercent>8</TaxPercent>"
                   "<DispStatus>1</DispStatus><ProductBalanceOption>1</ProductBalanceOption></Product>")
                   .arg(i, 6, 10, QLatin1Char('0'));
    }
    return xml + QStringLiteral("</Products>");
}

// Mixes quoted and bare values: Price is a number while ProductType is a string, so the reader
// meets both kinds.
QString productJson() {
    QString text = QStringLiteral("[");
    for (int i = 0; i < kProducts; ++i) {
        // The comma goes before each record but the first, because JSON allows none after the
        // last.
        if (i > 0) text += u',';
        // The offset of 100000 gives six digits without padding. DefaultProductUnitId is a bare
        // number, and JSON forbids leading zeros: i = 0 writes 100000, i = 19999 writes 119999.
        text += QStringLiteral(
                    R"({"ProductId":20241205%1,"ProductCode":"SP%1","ProductName":"Bia Sài Gòn lon 330ml số %1",)"
                    R"("ProductType":"1","Price":15000,"PriceBigSale":14500,"WholesalePrice":13800,)"
                    R"("DefaultProductUnitId":%1,"UnitName":"lon","DefaultProductCategoryId":12,"CategoryName":"Bia",)"
                    R"("DefaultTaxCategoryId":1,"TaxPercent":8,"DispStatus":"1","ProductBalanceOption":"1"})")
                    .arg(i + 100000);
    }
    return text + u']';
}

// Unlike the products, these records sit one level down, inside Items, so a reader has to find
// that container first.
QString customerXml() {
    QString xml = QStringLiteral("<Customers><Items>");
    for (int i = 0; i < kCustomers; ++i) {
        xml += QStringLiteral(
                   "<Customer><CustomerId>2024%1</CustomerId><CustomerCode>KH%1</CustomerCode>"
                   "<CustomerFullName>Nguyễn Văn Khách %1</CustomerFullName><ContactPhone>0909%1</ContactPhone>"
                   "<Phone>028%1</Phone><Address>12 Lê Lợi, Quận 1</Address><CustomerCategoryId>2</CustomerCategoryId>"
                   "<CategoryName>Thân thiết</CategoryName><IsClosePartner>0</IsClosePartner><DispStatus>1</DispStatus>"
                   "<IsDefault>0</IsDefault></Customer>")
                   .arg(i, 6, 10, QLatin1Char('0'));
    }
    return xml + QStringLiteral("</Items><Count>2000</Count></Customers>");
}

// Tokenises the text and keeps nothing, which gives the lowest cost to compare a real XML reader
// with. A reader is used up by one pass, so each iteration makes its own. atEnd() also turns true
// on a parse error, so malformed text would end the pass early and look fast.
void bareXmlPass(benchmark::State& state, const QString& text) {
    for (auto _ : state) {
        QXmlStreamReader reader(text);
        long tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
}

void BM_ProductsBareXmlPass(benchmark::State& state) {
    bareXmlPass(state, productXml());
}

// The whole path from text to products. Building and freeing the records and products both fall
// inside the timing, while generating the text does not.
void BM_ProductsFromXml(benchmark::State& state) {
    const QString text = productXml();
    for (auto _ : state) {
        std::vector<Product> products;
        // Reserving the known count keeps regrowth of the vector out of the figure.
        products.reserve(kProducts);
        for (const Json& record : MasterDataGatewayLegacy::_listOfMaps(text))
            products.push_back(MasterDataGatewayLegacy::_productFromMap(record));
        // A reader that drops records would look faster, so a wrong count marks the run as failed.
        if (products.size() != std::size_t(kProducts)) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(products);
    }
}

void BM_ProductsQjXmlParse(benchmark::State& state) {
    const QString text = productXml();
    for (auto _ : state) benchmark::DoNotOptimize(QjXml::parse(text));
}

// Together with BM_ProductsFromRecords this splits BM_ProductsFromXml in two: text to records
// here, records to products there.
void BM_ProductsRecordsFromXml(benchmark::State& state) {
    const QString text = productXml();
    for (auto _ : state) benchmark::DoNotOptimize(MasterDataGatewayLegacy::_listOfMaps(text));
}

void BM_ProductsFromRecords(benchmark::State& state) {
    // Parsed once outside the loop, so only the mapping to Product is timed.
    const std::vector<Json> records = MasterDataGatewayLegacy::_listOfMaps(productXml());
    for (auto _ : state) {
        std::vector<Product> products;
        products.reserve(records.size());
        for (const Json& record : records) products.push_back(MasterDataGatewayLegacy::_productFromMap(record));
        benchmark::DoNotOptimize(products);
    }
}

void BM_ProductsBareJsonDecode(benchmark::State& state) {
    // The conversion to UTF-8 is done before timing starts. BM_ProductsFromJson hands over the
    // QString itself, so any conversion needed there is part of its time.
    const QByteArray bytes = productJson().toUtf8();
    for (auto _ : state) benchmark::DoNotOptimize(v3::safeJsonDecode(bytes));
}

void BM_ProductsFromJson(benchmark::State& state) {
    const QString text = productJson();
    for (auto _ : state) {
        std::vector<Product> products;
        products.reserve(kProducts);
        // The same call as for XML, with no format argument: the reader has to tell the two apart
        // from the text.
        for (const Json& record : MasterDataGatewayLegacy::_listOfMaps(text))
            products.push_back(MasterDataGatewayLegacy::_productFromMap(record));
        if (products.size() != std::size_t(kProducts)) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(products);
    }
}

void BM_CustomersBareXmlPass(benchmark::State& state) {
    bareXmlPass(state, customerXml());
}

/// What the customer download does with an XML page: parse, find the
/// container, read each record.
void BM_CustomersFromXml(benchmark::State& state) {
    const QString text = customerXml();
    for (auto _ : state) {
        const QjXmlNode document = QjXml::parse(text);
        // Neither pointer is checked for null. This relies on customerXml writing a root element
        // with an Items child.
        const QjXmlNode* container = QjXml::child(*document.firstElement(), QStringLiteral("Items"));
        std::vector<Customer> customers;
        customers.reserve(kCustomers);
        for (const QjXmlNode* element : container->elements())
            customers.push_back(
                MasterDataGatewayLegacy::_customerFromMap(MasterDataGatewayLegacy::_xmlToMap(*element)));
        if (customers.size() != std::size_t(kCustomers)) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(customers);
    }
}

void BM_CiExactHit(benchmark::State& state) {
    // value() throws if the text does not parse, so the lookup never runs on a missing record.
    const Json record = json::parse(std::string_view(R"({"ProductId":"1","ProductName":"A","Price":"10"})")).value();
    long allocations = 0;
    for (auto _ : state) {
        // Only the lookup sits between the two loads. The counter covers the whole process, so an
        // allocation by another thread in that moment would be included.
        const long before = gAllocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(MasterDataGatewayLegacy::_ci(record, "Price"));
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    // The total over all iterations, not an average, so a single allocation in any of them fails
    // the check below.
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("an exact hit allocated");
}

BENCHMARK(BM_ProductsBareXmlPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsFromXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsQjXmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsRecordsFromXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsFromRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsBareJsonDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersBareXmlPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersFromXml)->Unit(benchmark::kMillisecond);
// Keeps the default unit of nanoseconds, as one lookup is far too short for milliseconds.
BENCHMARK(BM_CiExactHit);

}  // namespace vyk::legacy_master_bench
