/*
 * Turns catalog levels, products and customers into rows for list views. Each set method builds
 * the complete new list in display order and passes it to applyRows, with prices and labels
 * already formatted. The data methods then answer by role from those rows. Stock is the exception:
 * it is looked up at each read, so balanceArrived only has to announce that it changed.
 */
#include "application/restaurant/restaurant_list_models.h"

#include <QLocale>

#include "application/restaurant/restaurant_browse_rules.h"
#include "core/money_format.h"
#include "domain/search/customer_search.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {
// Upper-cases by the rules of the app's language, not those of the system locale.
QString listModelUpper(const QString& text) { return QLocale(appL10n().localeName()).toUpper(text); }
}  // namespace

void CatalogTilesModel::setLevel(const CategoryLevel& level) {
    std::vector<CatalogTile> next;
    next.reserve(level.children.size() + level.products.size());
    // Folders come before products. The prefixes keep row ids distinct when both share an id:
    // folder 12 becomes "f:12" and product 12 "p:12".
    for (const auto& node : level.children)
        next.push_back({QStringLiteral("f:") + node.id, true, node.name, QString(), std::nullopt});
    for (const auto& product : level.products)
        next.push_back({QStringLiteral("p:") + product.productId, false, product.productName, fmtMoney(product.price),
                        product.imageData});
    applyRows(_tiles, std::move(next));
}

QVariant CatalogTilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_tiles.size())) return {};
    const CatalogTile& tile = _tiles[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole: return tile.folder ? listModelUpper(tile.name) : tile.name;
        // Escaped so that a name with angle brackets is not taken for markup.
        case Qt::ToolTipRole: return tile.name.toHtmlEscaped();
        // Drops the prefix, "f:12" giving "12", so each prefix must stay two characters long.
        // FolderRole tells which kind the bare id belongs to.
        case IdRole: return tile.id.mid(2);
        case FolderRole: return tile.folder;
        case PriceTextRole: return tile.priceText;
        case ImageDataRole: return tile.imageData.value_or(QString());
        default: return {};
    }
}

ProductRowsModel::ProductRowsModel(BalanceLookup balanceOf, QObject* parent)
    : IdDiffListModel(parent), _balanceOf(std::move(balanceOf)) {}

void ProductRowsModel::setProducts(const std::vector<Product>& products) {
    std::vector<ProductRow> next;
    next.reserve(products.size());
    for (const auto& product : products)
        next.push_back({product.productId, product.productName, browse_rules::categoryOf(product),
                        fmtMoney(product.price)});
    applyRows(_rows, std::move(next));
}

// The lookup must already return the new balance when this is called, since views answer the
// signal by reading the roles again.
void ProductRowsModel::balanceArrived(const QString& productId) {
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        if (_rows[i].id == productId) emit dataChanged(index(int(i)), index(int(i)), {StockTextRole, StockLowRole});
    }
}

QVariant ProductRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_rows.size())) return {};
    const ProductRow& row = _rows[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole: return row.name;
        case Qt::ToolTipRole: return row.name.toHtmlEscaped();
        case IdRole: return row.id;
        case CategoryRole: return row.category;
        case PriceTextRole: return row.priceText;
        case StockTextRole:
        case StockLowRole: {
            const std::optional<Decimal> balance = _balanceOf ? _balanceOf(row.id) : std::nullopt;
            // An unknown balance shows no text and does not count as low, unlike a known zero.
            if (!balance) return role == StockTextRole ? QVariant(QString()) : QVariant(false);
            // Zero and negative balances are low; 0.5 is not.
            if (role == StockLowRole) return *balance <= Decimal();
            return pickText("Tồn: %1", "In stock: %1", "Stock: %1").arg(balance->toString());
        }
        default: return {};
    }
}

void CustomerRowsModel::setGroups(const QStringList& groups) {
    std::vector<CustomerRow> next;
    // The id keeps the group's original spelling and only the title is upper-cased, so the id
    // still equals what customerGroupOf returns. Groups and customers fill the same rows, each
    // call replacing the other's.
    for (const auto& group : groups) next.push_back({group, listModelUpper(group), QString()});
    applyRows(_rows, std::move(next));
}

void CustomerRowsModel::setCustomers(const std::vector<Customer>& customers) {
    std::vector<CustomerRow> next;
    next.reserve(customers.size());
    for (const auto& customer : customers) {
        // Joined from a list so that a customer without a phone gets the group alone, with no
        // stray separator.
        QStringList parts;
        if (const auto phone = customerDisplayPhone(customer)) parts << *phone;
        parts << browse_rules::customerGroupOf(customer);
        next.push_back({customer.customerId, customer.customerName, parts.join(QStringLiteral(" · "))});
    }
    applyRows(_rows, std::move(next));
}

QVariant CustomerRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_rows.size())) return {};
    const CustomerRow& row = _rows[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole: return row.title;
        case Qt::ToolTipRole: return row.title.toHtmlEscaped();
        case IdRole: return row.id;
        case SubtitleRole: return row.subtitle;
        default: return {};
    }
}

}  // namespace vyk
