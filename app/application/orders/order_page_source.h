#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "domain/sale/sale_document.h"

namespace vyk {

class LocalOrderPages;

/// The rows of an orders list, read a page at a time: the server's rows
/// held in memory, or the documents stored on this terminal, decoded only
/// when their page is read.
class OrderPageSource {
public:
    virtual ~OrderPageSource() = default;
    virtual int count() const = 0;
    /// Rows [offset, offset + limit) clipped to the count; a local row whose
    /// payload no longer decodes is left out.
    virtual std::vector<SaleDocument> rows(int offset, int limit) const = 0;
    /// The whole document of a listed row, lines included, when this source
    /// holds more than its rows show (stored documents are listed without
    /// their lines); nothing otherwise.
    virtual std::optional<SaleDocument> full(const QString& /*id*/) const { return std::nullopt; }
};

/// The listed document as `source` stores it in full (lines included) when it
/// holds more than the row, else as listed.
SaleDocument withStoredLines(const std::shared_ptr<OrderPageSource>& source, SaleDocument listed);

std::shared_ptr<OrderPageSource> memoryOrderPages(std::vector<SaleDocument> rows);
/// The rows listed in `order` (positions into `rows`, as latestPerCodeOrder
/// gives them): thousands of server rows are ordered without moving one.
std::shared_ptr<OrderPageSource> memoryOrderPages(std::vector<SaleDocument> rows, std::vector<std::size_t> order);
/// `ids` as LocalOrderPages::matchingIds gave them.
/// `keepAlive` holds what the pages read from (the database) while the
/// source lives.
std::shared_ptr<OrderPageSource> localOrderPageSource(std::shared_ptr<LocalOrderPages> pages,
                                                      std::vector<QString> ids,
                                                      std::shared_ptr<const void> keepAlive = nullptr);

}  // namespace vyk
