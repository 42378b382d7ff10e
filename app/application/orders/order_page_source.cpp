/*
 * Serves an orders list in pages cut from a fixed sequence, which is either documents already in
 * memory or the ids of stored documents. Both sources clip a request to their count before
 * touching data. The stored one reads documents only when a page or a whole document is asked for,
 * and only it overrides `full`, which withStoredLines relies on to swap a listed row for its
 * complete document.
 */
#include "application/orders/order_page_source.h"

#include <algorithm>

#include "data/repositories/local_order_pages.h"

namespace vyk {

namespace {

class MemoryOrderPageSource final : public OrderPageSource {
public:
    MemoryOrderPageSource(std::vector<SaleDocument> rows, std::optional<std::vector<std::size_t>> order)
        : _rows(std::move(rows)), _order(std::move(order)) {}
    int count() const override { return static_cast<int>(_order ? _order->size() : _rows.size()); }
    std::vector<SaleDocument> rows(int offset, int limit) const override {
        const int begin = std::clamp(offset, 0, count());
        // The lower bound `begin` turns a negative limit into an empty page. With 45 rows, offset
        // 40 and limit 20 give rows 40 to 44.
        const int end = std::clamp(offset + std::max(limit, 0), begin, count());
        if (!_order) return {_rows.begin() + begin, _rows.begin() + end};
        std::vector<SaleDocument> page;
        page.reserve(static_cast<std::size_t>(end - begin));
        // `i` is a place in the list and the stored value a position in `_rows`; memoryOrderPages
        // has already dropped the positions that would fall outside.
        for (int i = begin; i < end; ++i) page.push_back(_rows[(*_order)[static_cast<std::size_t>(i)]]);
        return page;
    }

private:
    std::vector<SaleDocument> _rows;
    /// Positions into `_rows` in list order; the rows as they stand without.
    std::optional<std::vector<std::size_t>> _order;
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
        return _pages->summaries({_ids.begin() + begin, _ids.begin() + end});
    }
    std::optional<SaleDocument> full(const QString& id) const override {
        if (!_pages || id.isEmpty()) return std::nullopt;
        std::vector<SaleDocument> found = _pages->documents({id});
        if (found.empty()) return std::nullopt;
        return std::move(found.front());
    }

private:
    // Declared before `_pages` because members are destroyed in reverse order: the pages are
    // released while what they read from is still held.
    std::shared_ptr<const void> _keepAlive;
    std::shared_ptr<LocalOrderPages> _pages;
    std::vector<QString> _ids;
};

}  // namespace

SaleDocument withStoredLines(const std::shared_ptr<OrderPageSource>& source, SaleDocument listed) {
    // A row that already has lines is returned without a read.
    if (!listed.details.empty() || !source) return listed;
    // A stored row is listed with its list fields only: the whole stored
    // document replaces it even when that has no lines either.
    std::optional<SaleDocument> whole = source->full(listed.id);
    if (whole) return std::move(*whole);
    return listed;
}

std::shared_ptr<OrderPageSource> memoryOrderPages(std::vector<SaleDocument> rows) {
    return std::make_shared<MemoryOrderPageSource>(std::move(rows), std::nullopt);
}

std::shared_ptr<OrderPageSource> memoryOrderPages(std::vector<SaleDocument> rows, std::vector<std::size_t> order) {
    // The size is taken before `rows` is moved away below. Positions beyond it are erased, so
    // count() covers only rows that can be read.
    const std::size_t size = rows.size();
    std::erase_if(order, [size](std::size_t index) { return index >= size; });
    return std::make_shared<MemoryOrderPageSource>(std::move(rows), std::move(order));
}

std::shared_ptr<OrderPageSource> localOrderPageSource(std::shared_ptr<LocalOrderPages> pages,
                                                      std::vector<QString> ids, std::shared_ptr<const void> keepAlive) {
    return std::make_shared<LocalOrderPageSource>(std::move(pages), std::move(ids), std::move(keepAlive));
}

}  // namespace vyk
