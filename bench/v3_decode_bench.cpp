// Reading pages of the current API the way the master-data pull does: the
// reply decoded by safeJsonDecode, then the master-data gateway's own readers
// fill a ProductPage (500 products with 3 units each, about 1 MB) or a
// CustomerPage (2000 customers). Goal: each read at most twice the bare
// ordered_json::parse of the same bytes, measured in the same run
// (BareParse*). SanitizeBigIdsOnly shows the cost of the separate text pass
// that the one-pass decoder avoids.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include "data/remote/v3/master_data_gateway_v3.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace v3_decode_bench {

namespace {

using namespace vyk;

// Builds the reply text by hand instead of serializing a Json value, so number and text spellings,
// key order and spacing stay exactly as written. The content depends only on the loop counters, so
// each call returns the same bytes and the benchmarks that call it measure equal input.
QByteArray productPage() {
    QByteArray page = R"({"success":true,"count":18000,"data":[)";
    for (int i = 0; i < 500; ++i) {
        if (i) page += ',';
        const QByteArray n = QByteArray::number(i);
        // Fields of similar meaning deliberately differ in JSON type: price is the text "35000"
        // while wholesale_price is the number 21000.5, and flags appear as "0", 1 and true. The
        // ids near 1.2e18 and 6e18 fit a signed 64-bit integer but lie above 2^53, where a double
        // can no longer hold every whole number. The barcode is 893 plus the index padded to ten
        // digits, so index 7 gives 8930000000007.
        page += R"({"product_id":)" + QByteArray::number(1234567890123456000LL + i) +
                R"(,"account_id":"A12","location_id":"L7","product_code":"SP)" + n +
                R"(","product_name":"Cà phê sữa đá loại đặc biệt số )" + n +
                R"(","product_type":"1","product_category_id":)" + QByteArray::number(4000 + i % 40) +
                R"(,"category_name":"Đồ uống pha chế","manufacture_id":null,"manufacture_name":"",)"
                R"("base_unit_id":77,"base_unit_name":"Ly","price":"35000","wholesale_price":21000.5,)"
                R"("tax_percent":"8","tax_category_id":"2","barcode":"893)" +
                n.rightJustified(10, '0') +
                R"(","is_hidden":"0","allow_sale":1,"has_balance":true,"min_quantity":"0","max_quantity":"100",)"
                R"("image_url":"/media/products/)" +
                n +
                R"(.jpg","image_version":"v3",)"
                R"("description":"Hương vị đậm đà, pha từ hạt Robusta rang mộc, thêm sữa đặc và đá viên.",)"
                R"("upd_dttm":"2024-03-05 08:09:10","reg_dttm":"2023-01-01 00:00:00","status":"1",)"
                R"("short_name":"CF sữa đá )" +
                n + R"(","search_key":"ca phe sua da loai dac biet so )" + n +
                R"(","brand_name":"Nhà rang Sài Gòn","origin":"Việt Nam","weight":"0.25","volume":"350",)"
                R"("promotion_price":"32000","member_price":"33000","online_price":"36000","point_rate":"1000",)"
                R"("supplier_id":4410000000000000123,"supplier_name":"Công ty TNHH Cà phê Việt",)"
                R"("warranty_months":"0","expiry_days":"30","location_name":"Cửa hàng Quận 1",)"
                R"("created_by_name":"Quản trị viên","tags":["đồ uống","cà phê","bán chạy"],)"
                R"("stock_quantity":"124.5","reserved_quantity":"3","min_stock":"10","max_stock":"500",)"
                R"("cost_price":"20999.75","last_import_price":"21000","vat_included":0,"is_combo":"0",)"
                R"("reg_user":"admin@store","upd_user":"manager@store","kitchen_printer_id":)" +
                QByteArray::number(6000000000000000000LL + i) + R"(,"sort_order":)" + n +
                R"(,)"
                R"("product_unit_products":[)";
        // Unit ids advance by three per product, so i * 3 + u does not repeat: product 0 gets
        // offsets 0 to 2 and product 1 gets 3 to 5. The largest offset is 1499, which keeps
        // 9000000000000000000 plus the offset inside the signed 64-bit range.
        for (int u = 0; u < 3; ++u) {
            if (u) page += ',';
            // The factor u * 6 + 1 gives quantities 1, 7 and 13, so the price texts are 35000,
            // 245000 and 455000. Only the first unit has default_unit true.
            page += R"({"product_unit_id":)" + QByteArray::number(9000000000000000000LL + i * 3 + u) +
                    R"(,"product_id":)" + QByteArray::number(1234567890123456000LL + i) + R"(,"unit_name":"Hộp )" +
                    QByteArray::number(u) + R"(","quantity":")" + QByteArray::number(u * 6 + 1) + R"(","price":")" +
                    QByteArray::number(35000 * (u * 6 + 1)) + R"(","price_big_sale":")" +
                    QByteArray::number(34000 * (u * 6 + 1)) + R"(","wholesale_price":")" +
                    QByteArray::number(30000 * (u * 6 + 1)) + R"(","barcode":"89300)" + n + QByteArray::number(u) +
                    R"(","default_unit":)" + (u == 0 ? "true" : "false") +
                    R"(,"disp_status":"1","upd_dttm":"2024-03-05 08:09:10"})";
        }
        // At product level default_unit is an object, while inside each unit the same key holds a
        // truth value. Closing the unit array first keeps the two apart.
        page += R"(],"default_unit":{"unit_name":"Ly"},"default_category":{"category_name":"Đồ uống pha chế"},)"
                R"("custom_fields":[{"field_id":"F1","value":"x","archived":0}]})";
    }
    page += "]}";
    return page;
}

// Customer counterpart of productPage: the same envelope around smaller, flat records without
// nested lists.
QByteArray customerPage() {
    QByteArray page = R"({"success":true,"count":12000,"data":[)";
    for (int i = 0; i < 2000; ++i) {
        if (i) page += ',';
        const QByteArray n = QByteArray::number(i);
        // Some rows differ by index. Where i is a multiple of 11 the mobile is two spaces instead
        // of 0909 plus six digits, which gives 182 blank-looking numbers in 2000 rows; where i is
        // a multiple of 9 is_close_partner is "1". Index 42 yields code KH00042, mobile 0909000042
        // and category 1.
        page += R"({"customer_id":)" + QByteArray::number(2024120500070000000LL + i) + R"(,"customer_code":"KH)" +
                n.rightJustified(5, '0') + R"(","customer_full_name":"Nguyễn Thị Minh Khai số )" + n +
                R"(","mobile":")" + (i % 11 ? "0909" + n.rightJustified(6, '0') : QByteArray("  ")) +
                R"(","phone":"","contact_phone":"028)" + n.rightJustified(8, '0') + R"(","address":")" + n +
                R"( Nguyễn Trãi, Phường 7, Quận 5, TP.HCM","customer_category_id":)" + QByteArray::number(i % 3 + 1) +
                R"(,"category_name":"Khách lẻ","is_close_partner":")" + (i % 9 ? "0" : "1") +
                R"(","is_default":"0","disp_status":"1","location_id":"L7",)"
                R"("upd_dttm":"2024-03-05 08:09:10","reg_dttm":"2023-01-01 00:00:00","email":"kh)" +
                n + R"(@example.vn","birthday":"1990-01-01","loyalty_point":")" + n + R"("})";
    }
    page += "]}";
    return page;
}

// Base address handed to the product reader; the generated image_url values are paths without a
// host.
const QString kBase = QStringLiteral("https://api.example.vn/api/");

// Baseline for ReadProductPage. The page is built before the loop, so generating it is not timed.
void BareParseProductPage(benchmark::State& state) {
    const QByteArray page = productPage();
    // Parsing from a pointer range avoids first copying the bytes into another string type. The
    // parsed tree is a temporary, so freeing it is part of each timed iteration.
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(page.constData(), page.constData() + page.size()));
    state.counters["bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BareParseProductPage)->Unit(benchmark::kMillisecond);

// Times the whole path from bytes to ProductPage: decode, locate the rows, fill the products. The
// intermediate objects are local to the loop body, so destroying them counts as well, just as the
// baseline pays for freeing its tree.
void ReadProductPage(benchmark::State& state) {
    const QByteArray page = productPage();
    std::size_t products = 0;
    for (auto _ : state) {
        // The decoded tree is put under shared ownership and then moved into _searchPageOf, so the
        // loop keeps no reference of its own.
        auto body = std::make_shared<const Json>(*v3::safeJsonDecode(page));
        const auto found = MasterDataGatewayV3::_searchPageOf(std::move(body), std::nullopt);
        // "L7" equals the location_id written into every generated product; keep the two in step
        // when changing the page.
        const ProductPage read = MasterDataGatewayV3::_productPageOf(found, QStringLiteral("L7"), kBase);
        products += read.products.size();
        benchmark::DoNotOptimize(read.products.data());
    }
    // The total covers all iterations and kIsRate divides it by the measured time. At 500 products
    // per page, 2 ms per iteration would show as 250000 per second.
    state.counters["products"] = benchmark::Counter(static_cast<double>(products), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadProductPage)->Unit(benchmark::kMillisecond);

// Baseline for ReadCustomerPage; compare it only with that benchmark, since the product page has
// different bytes.
void BareParseCustomerPage(benchmark::State& state) {
    const QByteArray page = customerPage();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(page.constData(), page.constData() + page.size()));
    state.counters["bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BareParseCustomerPage)->Unit(benchmark::kMillisecond);

// Same steps as ReadProductPage, but the customer reader needs neither a location nor a base
// address.
void ReadCustomerPage(benchmark::State& state) {
    const QByteArray page = customerPage();
    std::size_t customers = 0;
    for (auto _ : state) {
        auto body = std::make_shared<const Json>(*v3::safeJsonDecode(page));
        const auto found = MasterDataGatewayV3::_searchPageOf(std::move(body), std::nullopt);
        const CustomerPage read = MasterDataGatewayV3::_customerPageOf(found);
        customers += read.items.size();
        benchmark::DoNotOptimize(read.items.data());
    }
    state.counters["customers"] = benchmark::Counter(static_cast<double>(customers), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadCustomerPage)->Unit(benchmark::kMillisecond);

// Splits the cost of ReadProductPage: the excess over BareParseProductPage is what the decoder
// adds to plain parsing, and the rest up to ReadProductPage is roughly the work of the gateway
// readers.
void SafeJsonDecodeOnly(benchmark::State& state) {
    const QByteArray page = productPage();
    for (auto _ : state) benchmark::DoNotOptimize(v3::safeJsonDecode(page));
}
BENCHMARK(SafeJsonDecodeOnly)->Unit(benchmark::kMillisecond);

// Runs on the same bytes as the product benchmarks and parses nothing, so its time has to be added
// to a bare parse before comparing it with SafeJsonDecodeOnly.
void SanitizeBigIdsOnly(benchmark::State& state) {
    const QByteArray page = productPage();
    for (auto _ : state) benchmark::DoNotOptimize(v3::sanitizeBigIds(page));
}
BENCHMARK(SanitizeBigIdsOnly)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace v3_decode_bench
