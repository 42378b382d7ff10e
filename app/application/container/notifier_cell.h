#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "application/container/cell.h"

namespace vyk {

/// The element of a notifier cell: one notifier object for the element's
/// life; each rebuild runs the cell's rebuild step on that same object.
/// Watchers hear whenever the notifier emits `changed`.
template <typename N, auto Signal = &N::changed>
class NotifierElement : public ElementBase {
public:
    using Create = std::function<std::unique_ptr<N>(const Ref&)>;
    using Rebuild = std::function<void(N&, const Ref&)>;

    NotifierElement(ProviderContainer& container, const CellBase& cell, Create create, Rebuild rebuild)
        : ElementBase(container, cell), _create(std::move(create)), _rebuild(std::move(rebuild)) {}

    N& get() const {
        if (_error) std::rethrow_exception(_error);
        return *_notifier;
    }
    bool hasValue() const { return _notifier != nullptr && !_error; }

protected:
    bool performBuild(const Ref& ref) override {
        _error = nullptr;
        try {
            if (!_notifier) {
                _notifier = _create(ref);
                QObject::connect(_notifier.get(), Signal, _notifier.get(), [this] { valueChanged(); });
            }
            if (_rebuild) _rebuild(*_notifier, ref);
        } catch (...) {
            _error = std::current_exception();
            return true;
        }
        // Watchers hear of the notifier's own `changed`, not of a rebuild.
        return false;
    }
    void releaseValue() override { _notifier.reset(); }

private:
    Create _create;
    Rebuild _rebuild;
    std::unique_ptr<N> _notifier;
    std::exception_ptr _error;
};

/// A provider of a notifier (a QObject with `state()` and a `changed`
/// signal, or the signal given). `create` runs once per element and should
/// only `read`; `rebuild` runs on every build (the first included) and may
/// `watch`.
template <typename N, auto Signal = &N::changed>
class NotifierCell : public TypedCell<NotifierElement<N, Signal>> {
public:
    using Element = NotifierElement<N, Signal>;
    using Create = typename Element::Create;
    using Rebuild = typename Element::Rebuild;

    explicit NotifierCell(std::string name, Create create = defaultCreate(), Rebuild rebuild = {},
                          CellLifetime lifetime = CellLifetime::keepAlive)
        : TypedCell<Element>(std::move(name), lifetime == CellLifetime::autoDispose),
          _create(std::move(create)),
          _rebuild(std::move(rebuild)) {}

    std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const override {
        return std::make_unique<Element>(container, *this, _create, _rebuild);
    }

    Override overrideWith(Create create, Rebuild rebuild = {}) const {
        return {this, [this, create = std::move(create), rebuild = std::move(rebuild)](ProviderContainer& container) {
                    return std::unique_ptr<ElementBase>(std::make_unique<Element>(container, *this, create, rebuild));
                }};
    }

    static Create defaultCreate() {
        return [](const Ref&) { return std::make_unique<N>(); };
    }

private:
    Create _create;
    Rebuild _rebuild;
};

}  // namespace vyk
