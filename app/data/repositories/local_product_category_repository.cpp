/*
 * Keeps each location's product categories as one JSON array in the settings store. Reading and
 * writing build the setting's key in the same way, so a list is found again only under the id it
 * was written with. A write replaces the whole array, while a read parses it anew and turns a
 * failure into a warning and an empty list.
 */
#include "data/repositories/local_product_category_repository.h"

#include <stdexcept>

#include "data/local/pos_database.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

QString LocalProductCategoryRepository::key(const QString& locationId) {
    return QStringLiteral("catalog.productCategories.") + locationId;
}

std::vector<ProductCategory> LocalProductCategoryRepository::categories(const QString& locationId) {
    if (locationId.isEmpty()) return {};
    const std::optional<QString> stored = _database.getSetting(key(locationId));
    if (!stored || stored->isEmpty()) return {};
    try {
        const Json value = Json::parse(stored->toStdString());
        // Throwing sends valid JSON of the wrong kind, such as an object, down the same logged
        // path as malformed text.
        if (!value.is_array()) throw std::invalid_argument(std::string("not a JSON array but ") + value.type_name());
        std::vector<ProductCategory> result;
        for (const Json& element : value) {
            if (element.is_object()) result.push_back(ProductCategory::fromJson(element));
        }
        return result;
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("db"), QStringLiteral("product categories unreadable"),
                  QString::fromUtf8(error.what()));
        return {};
    }
}

void LocalProductCategoryRepository::replace(const QString& locationId,
                                             const std::vector<ProductCategory>& categories) {
    Json array = Json::array();
    for (const ProductCategory& category : categories) array.push_back(category.toJson());
    _database.setSetting(key(locationId), json::dumpString(array));
}

}  // namespace vyk
