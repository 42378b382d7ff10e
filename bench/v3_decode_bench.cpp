// Decoding one page of the product search of the current API (500 products,
// about 1 MB of JSON) through safeJsonDecode and the wire readers, as the
// master-data pull does for every page. Goal: under 20 ms per page.
// safeJsonDecode parses in one pass with the large-id rule built in
// (SanitizeBigIdsOnly shows the cost of the separate text pass it avoids).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace {

using namespace vyk;

QByteArray productPage() {
    QByteArray page = R"({"success":true,"count":18000,"data":[)";
    for (int i = 0; i < 500; ++i) {
        if (i) page += ',';
        const QByteArray n = QByteArray::number(i);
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
                R"("units":[)";
        for (int u = 0; u < 3; ++u) {
            if (u) page += ',';
            page += R"({"product_unit_id":)" + QByteArray::number(9000000000000000000LL + i * 3 + u) +
                    R"(,"unit_name":"Hộp )" + QByteArray::number(u) + R"(","conversion_rate":")" +
                    QByteArray::number(u * 6 + 1) + R"(","price":")" + QByteArray::number(35000 * (u * 6 + 1)) +
                    R"(","barcode":"89300)" + n + QByteArray::number(u) + R"(","is_default":)" + (u == 0 ? "1" : "0") +
                    R"(,"upd_dttm":"2024-03-05 08:09:10"})";
        }
        page += R"(],"custom_fields":[{"field_id":"F1","value":"x","archived":0}]})";
    }
    page += "]}";
    return page;
}

struct ProductRead {
    QString id, code, name, type, categoryId, categoryName, unitId, unitName, barcode, image;
    Decimal price, wholesale, tax;
    bool hidden = false, balance = false;
    std::optional<DateTime> updated;
    int units = 0;
};

void DecodeProductPage(benchmark::State& state) {
    const QByteArray page = productPage();
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto body = v3::safeJsonDecode(page);
        std::vector<ProductRead> products;
        const auto list = v3::dataList(*body);
        products.reserve(list.size());
        for (const Json* row : list) {
            ProductRead p;
            p.id = v3::id(v3::pick(*row, {"product_id", "productId"}));
            p.code = v3::str(v3::pick(*row, {"product_code", "productCode"}));
            p.name = v3::str(v3::pick(*row, {"product_name", "productName"}));
            p.type = v3::strOr(v3::pick(*row, {"product_type", "productType"}), QStringLiteral("1"));
            p.categoryId = v3::id(v3::pick(*row, {"product_category_id", "productCategoryId"}));
            p.categoryName = v3::str(v3::pick(*row, {"category_name", "categoryName"}));
            p.unitId = v3::id(v3::pick(*row, {"base_unit_id", "baseUnitId"}));
            p.unitName = v3::str(v3::pick(*row, {"base_unit_name", "baseUnitName"}));
            p.barcode = v3::str(v3::pick(*row, {"barcode"}));
            p.image = v3::resolveMediaUrl(v3::str(v3::pick(*row, {"image_url", "imageUrl"})),
                                          QStringLiteral("https://api.example/api/"));
            p.price = v3::dec(v3::pick(*row, {"price"}));
            p.wholesale = v3::dec(v3::pick(*row, {"wholesale_price", "wholesalePrice"}));
            p.tax = v3::dec(v3::pick(*row, {"tax_percent", "taxPercent"}));
            p.hidden = v3::flag(v3::pick(*row, {"is_hidden", "isHidden"}));
            p.balance = v3::flag(v3::pick(*row, {"has_balance", "hasBalance"}));
            p.updated = v3::dateOf(v3::pick(*row, {"upd_dttm", "updDttm"}));
            const Json& units = v3::pick(*row, {"units"});
            if (units.is_array()) {
                for (const Json& unit : units) {
                    benchmark::DoNotOptimize(v3::id(v3::pick(unit, {"product_unit_id"})));
                    benchmark::DoNotOptimize(v3::dec(v3::pick(unit, {"price"})));
                    ++p.units;
                }
            }
            products.push_back(std::move(p));
        }
        rows += products.size();
        benchmark::DoNotOptimize(products.data());
    }
    state.counters["bytes"] = static_cast<double>(page.size());
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeProductPage)->Unit(benchmark::kMillisecond);

void SafeJsonDecodeOnly(benchmark::State& state) {
    const QByteArray page = productPage();
    for (auto _ : state) benchmark::DoNotOptimize(v3::safeJsonDecode(page));
}
BENCHMARK(SafeJsonDecodeOnly)->Unit(benchmark::kMillisecond);

void SanitizeBigIdsOnly(benchmark::State& state) {
    const QByteArray page = productPage();
    for (auto _ : state) benchmark::DoNotOptimize(v3::sanitizeBigIds(page));
}
BENCHMARK(SanitizeBigIdsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
