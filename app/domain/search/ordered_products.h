#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "domain/catalog/product.h"
#include "domain/search/sorted_list_moves.h"

namespace vyk {

/// Products in list order, each kept in a slot that never moves: the order
/// is a list of slot numbers. A product added, moved or removed in the
/// middle of a whole store moves a few bytes per product after it, not the
/// products themselves. Slots freed by a removal are taken again by the
/// next product added, so side tables kept by slot stay the same length.
class OrderedProducts {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = Product;
        using difference_type = std::ptrdiff_t;
        using pointer = const Product*;
        using reference = const Product&;

        const_iterator() = default;
        const_iterator(const OrderedProducts* list, std::size_t at) : _list(list), _at(static_cast<difference_type>(at)) {}

        reference operator*() const { return (*_list)[static_cast<std::size_t>(_at)]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return (*_list)[static_cast<std::size_t>(_at + n)]; }
        const_iterator& operator++() { ++_at; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++_at; return was; }
        const_iterator& operator--() { --_at; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --_at; return was; }
        const_iterator& operator+=(difference_type n) { _at += n; return *this; }
        const_iterator& operator-=(difference_type n) { _at -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a._at - b._at; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a._at == b._at; }
        friend std::strong_ordering operator<=>(const const_iterator& a, const const_iterator& b) { return a._at <=> b._at; }

    private:
        const OrderedProducts* _list = nullptr;
        difference_type _at = 0;
    };

    OrderedProducts() = default;
    /// Takes `products` in their order.
    explicit OrderedProducts(std::vector<Product> products) : _slots(std::move(products)) {
        _order.reserve(_slots.size());
        for (std::size_t i = 0; i < _slots.size(); ++i) _order.push_back(static_cast<std::uint32_t>(i));
    }

    std::size_t size() const { return _order.size(); }
    bool empty() const { return _order.empty(); }
    const Product& operator[](std::size_t at) const { return _slots[_order[at]]; }
    Product& operator[](std::size_t at) { return _slots[_order[at]]; }
    const Product& front() const { return (*this)[0]; }
    const Product& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    /// The slot of the product at `at`, and how many slots there are (side
    /// tables kept by slot have this length).
    std::uint32_t slotAt(std::size_t at) const { return _order[at]; }
    std::size_t slotCount() const { return _slots.size(); }

    void reserve(std::size_t count) {
        _slots.reserve(count);
        _order.reserve(count);
    }
    /// Adds `product` at the end; gives its slot.
    std::uint32_t push_back(Product product) { return insert(size(), std::move(product)); }
    /// Adds `product` so that it is at `at`; gives its slot (a new one is
    /// slotCount() - 1 afterwards, else a freed one is taken again).
    std::uint32_t insert(std::size_t at, Product product) {
        std::uint32_t slot;
        if (_free.empty()) {
            slot = static_cast<std::uint32_t>(_slots.size());
            _slots.push_back(std::move(product));
        } else {
            slot = _free.back();
            _free.pop_back();
            _slots[slot] = std::move(product);
        }
        _order.insert(_order.begin() + static_cast<std::ptrdiff_t>(at), slot);
        return slot;
    }
    /// Removes the product at `at`; gives the slot it freed.
    std::uint32_t erase(std::size_t at) {
        const std::uint32_t slot = _order[at];
        _order.erase(_order.begin() + static_cast<std::ptrdiff_t>(at));
        _slots[slot] = Product{};  // its texts are let go now
        _free.push_back(slot);
        return slot;
    }
    /// Moves the product at `from` to `to` (its place once it has left `from`).
    void move(std::size_t from, std::size_t to) { moveWithinList(_order, from, to); }

    /// A plain copy in list order.
    std::vector<Product> toVector() const {
        std::vector<Product> products;
        products.reserve(size());
        for (std::uint32_t slot : _order) products.push_back(_slots[slot]);
        return products;
    }

private:
    std::vector<Product> _slots;
    std::vector<std::uint32_t> _order;
    std::vector<std::uint32_t> _free;
};

}  // namespace vyk
