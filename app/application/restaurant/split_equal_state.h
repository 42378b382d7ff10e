#pragma once

#include <QString>
#include <functional>

#include "domain/sale/sale_document.h"

namespace vyk {

/// The equal split of a bill without its widgets: the number of ways (at
/// least 2, starting at the order's guests) and the share built for it.
class SplitEqualState {
public:
    /// Builds one share of `order` for a number of ways (the controller's).
    using ShareBuilder = std::function<SaleDocument(const SaleDocument& order, int ways)>;

    SplitEqualState(SaleDocument order, ShareBuilder buildShare);

    int ways() const { return _ways; }
    bool canMinus() const { return _ways >= 3; }
    void minus();
    void plus();
    const SaleDocument& order() const { return _order; }
    const SaleDocument& share() const { return _share; }

    QString tableName() const;
    QString customerName() const;
    QString amountEach() const;  ///< "Amount each: 33.333"

private:
    void rebuild();

    SaleDocument _order;
    ShareBuilder _buildShare;
    int _ways = 2;
    SaleDocument _share;
};

}  // namespace vyk
