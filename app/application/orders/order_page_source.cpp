#include "application/orders/order_page_source.h"

#include <algorithm>

#include "data/repositories/local_order_pages.h"

namespace vyk {

namespace {

class MemoryOrderPageSource final : public OrderPageSource {
public:
    explicit MemoryOrderPageSource(std::vector<SaleDocument> rows) : _rows(std::move(rows)) {}
    int count() const override { return static_cast<int>(_rows.size()); }
    std::vector<SaleDocument> rows(int offset, int limit) const override {
        const int begin = std::clamp(offset, 0, count());
        const int end = std::clamp(offset + std::max(limit, 0), begin, count());
        return {_rows.begin() + begin, _rows.begin() + end};
    }

private:
    std::vector<SaleDocument> _rows;
};

class LocalOrderPageSource final : public OrderPageSource {
public:
    LocalOrderPageSource(std::shared_ptr<LocalOrderPages> pages, std::vector<QString> ids,
                         std::shared_ptr<const void> keepAlive)
        : _keepAlive(std::move(keepAlive)), _pages(std::move(pages)), _ids(std::move(ids)) {}
    int count() const override { return static_cast<int>(_ids.size()); }
    std::vector<SaleDocument> rows(int offset, int limit) const override {
        const int begin = std::clamp(offset, 0, count());
        const int end = std::clamp(offset + std::max(limit, 0), begin, count());
        if (!_pages || begin == end) return {};
        return _pages->documents({_ids.begin() + begin, _ids.begin() + end});
    }

private:
    std::shared_ptr<const void> _keepAlive;
    std::shared_ptr<LocalOrderPages> _pages;
    std::vector<QString> _ids;
};

}  // namespace

std::shared_ptr<OrderPageSource> memoryOrderPages(std::vector<SaleDocument> rows) {
    return std::make_shared<MemoryOrderPageSource>(std::move(rows));
}

std::shared_ptr<OrderPageSource> localOrderPageSource(std::shared_ptr<LocalOrderPages> pages,
                                                      std::vector<QString> ids, std::shared_ptr<const void> keepAlive) {
    return std::make_shared<LocalOrderPageSource>(std::move(pages), std::move(ids), std::move(keepAlive));
}

}  // namespace vyk
