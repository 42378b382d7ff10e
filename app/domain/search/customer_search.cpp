#include "domain/search/customer_search.h"

#include "domain/search/vn_search_key.h"

namespace vyk {

namespace {
constexpr char16_t kSeparator = u'\u0001';
}

struct CustomerSearchIndex::Data {
    std::vector<Customer> customers;
    std::vector<CustomerSearchKeys> keys;
};

CustomerSearchKeys CustomerSearchKeys::of(const Customer& customer) {
    const QString parts[] = {
        customer.customerCode.value_or(QString()),  customer.customerName,
        customer.customerPhone.value_or(QString()), customer.landline.value_or(QString()),
        customer.address.value_or(QString()),
    };
    CustomerSearchKeys keys;
    for (const QString& part : parts) {
        if (&part != &parts[0]) keys.text += kSeparator;
        keys.text += vnSearchKey(part);
    }
    for (const auto& phone : {customer.customerPhone, customer.landline}) {
        const QString key = vnPhoneKey(phone.value_or(QString()));
        if (key.isEmpty()) continue;
        if (!keys.phone.isEmpty()) keys.phone += kSeparator;
        keys.phone += key;
    }
    return keys;
}

CustomerSearchQuery::CustomerSearchQuery(const QString& query)
    : _query(query), _key(vnSearchKey(query.trimmed())), _phoneKey(vnPhoneKey(_key)) {}

bool CustomerSearchQuery::matches(const CustomerSearchKeys& keys) const {
    if (_key.isEmpty()) return true;
    if (keys.text.contains(_key)) return true;
    return !_phoneKey.isEmpty() && keys.phone.contains(_phoneKey);
}

bool customerMatchesSearch(const Customer& customer, const QString& query) {
    thread_local CustomerSearchQuery last;
    if (last.query() != query) last = CustomerSearchQuery(query);
    return last.matches(CustomerSearchKeys::of(customer));
}

std::optional<QString> customerDisplayPhone(const Customer& customer) {
    for (const auto& phone : {customer.customerPhone, customer.landline}) {
        const QString trimmed = phone.value_or(QString()).trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return std::nullopt;
}

CustomerSearchIndex::CustomerSearchIndex() : CustomerSearchIndex(std::vector<Customer>()) {}

CustomerSearchIndex::CustomerSearchIndex(std::vector<Customer> customers) {
    auto data = std::make_shared<Data>();
    data->customers = std::move(customers);
    data->keys.reserve(data->customers.size());
    for (const Customer& customer : data->customers) data->keys.push_back(CustomerSearchKeys::of(customer));
    _data = std::move(data);
}

const std::vector<Customer>& CustomerSearchIndex::customers() const {
    return _data->customers;
}

const CustomerSearchKeys& CustomerSearchIndex::keys(std::size_t index) const {
    return _data->keys.at(index);
}

std::vector<std::size_t> CustomerSearchIndex::matching(const CustomerSearchQuery& query,
                                                       std::optional<std::size_t> limit) const {
    std::vector<std::size_t> result;
    const std::size_t cap = limit.value_or(_data->keys.size());
    for (std::size_t i = 0; i < _data->keys.size() && result.size() < cap; ++i)
        if (query.matches(_data->keys[i])) result.push_back(i);
    return result;
}

}  // namespace vyk
