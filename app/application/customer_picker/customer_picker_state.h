#pragma once

// The customer picker's state, free of widgets: the query, the rows over the
// kept search index of the terminal's customers plus the server's answers,
// the current row, and the one delayed server search per query.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "application/sale/picked_customer.h"
#include "core/current_sale.h"
#include "core/error_handling.h"
#include "domain/catalog/customer.h"
#include "domain/search/customer_search.h"
#include "l10n/app_localizations.h"

namespace vyk {

/// The picker's debounce timer; tests give a fake one they fire by hand.
class CustomerPickerTimer {
public:
    virtual ~CustomerPickerTimer() = default;
    virtual void start(int milliseconds, std::function<void()> onTimeout) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

/// The real timer: a single-shot QTimer on the UI thread.
class QtCustomerPickerTimer : public CustomerPickerTimer {
public:
    QtCustomerPickerTimer() {
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            if (auto run = std::move(_onTimeout)) run();
        });
    }
    void start(int milliseconds, std::function<void()> onTimeout) override {
        _onTimeout = std::move(onTimeout);
        _timer.start(milliseconds);
    }
    void cancel() override {
        _timer.stop();
        _onTimeout = nullptr;
    }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
    std::function<void()> _onTimeout;
};

/// What the picker reads of the application.
struct CustomerPickerSources {
    /// The active customers with their search keys (copies share them).
    std::function<CustomerSearchIndex()> activeIndex{};
    /// The server's customers for a query; an empty list when it cannot answer.
    std::function<QCoro::Task<std::vector<Customer>>(QString query)> lookup{};
    /// Category id -> name of the store's customer categories.
    QHash<QString, QString> categoryNames{};
};

class CustomerPickerState {
public:
    static constexpr int kServerDelayMs = 400;
    static constexpr int kServerMinimumLength = 3;

    /// One listed customer: from the local index, or one of the server's.
    struct Row {
        bool fromServer = false;
        std::size_t index = 0;
    };

    enum class ListStatus { rows, searching, notFound };

    CustomerPickerState(CustomerPickerSources sources, std::unique_ptr<CustomerPickerTimer> timer)
        : _sources(std::move(sources)), _timer(std::move(timer)) {
        reloadIndex();
    }
    ~CustomerPickerState() {
        *_alive = false;
        if (_timer) _timer->cancel();
    }
    CustomerPickerState(const CustomerPickerState&) = delete;
    CustomerPickerState& operator=(const CustomerPickerState&) = delete;

    /// Runs after every change of rows or status (the view's reset).
    void setOnChanged(std::function<void()> onChanged) { _onChanged = std::move(onChanged); }

    const QString& query() const { return _query; }
    const std::vector<Row>& rows() const { return _rows; }
    const QSet<QString>& sentQueries() const { return _sent; }
    const std::optional<QString>& searching() const { return _searching; }
    const std::vector<Customer>& serverRows() const { return _server; }
    int currentRow() const { return _rows.empty() ? -1 : _current; }

    const Customer& customerAt(std::size_t row) const {
        const Row& r = _rows.at(row);
        return r.fromServer ? _server.at(r.index) : _index.customer(r.index);
    }

    /// Every edit of the search field: cancels the pending server search and
    /// filters again; the first row becomes the current one.
    void setQuery(const QString& query) {
        _query = query;
        if (_timer) _timer->cancel();
        refilter();
    }

    /// The terminal's customers changed (a lookup writes those it found).
    void reloadIndex() {
        if (_sources.activeIndex) _index = _sources.activeIndex();
        refilter();
    }
    /// The same with the changed index at hand.
    void setIndex(CustomerSearchIndex index) {
        _index = std::move(index);
        refilter();
    }

    void moveCurrent(int delta) {
        if (_rows.empty()) return;
        _current = std::clamp(_current + delta, 0, int(_rows.size()) - 1);
        if (_onChanged) _onChanged();
    }
    void setCurrentRow(int row) {
        if (row >= 0 && row < int(_rows.size())) _current = row;
    }

    ListStatus status() const {
        if (!_rows.empty()) return ListStatus::rows;
        const QString trimmed = _query.trimmed();
        if ((_searching && *_searching == trimmed) || (_timer && _timer->isActive())) return ListStatus::searching;
        return ListStatus::notFound;
    }

    QString statusText() const {
        switch (status()) {
            case ListStatus::searching:
                return pickText(QStringLiteral("Đang tìm trên máy chủ…"), QStringLiteral("Searching the server…"),
                                QStringLiteral("Recherche sur le serveur…"));
            case ListStatus::notFound:
                return pickText(QStringLiteral("Không tìm thấy khách hàng"), QStringLiteral("Customer not found"),
                                QStringLiteral("Client introuvable"));
            case ListStatus::rows:
                break;
        }
        return QString();
    }

    /// The group column: the customer's own category name, the store's name
    /// for its category, or the walk-in group.
    QString groupOf(const Customer& customer) const {
        const QString own = customer.customerCategoryName.value_or(QString()).trimmed();
        if (!own.isEmpty()) return own;
        const QString named = _sources.categoryNames.value(customer.customerCategoryId.value_or(QString()));
        if (!named.isEmpty()) return named;
        return pickText(QStringLiteral("Nhóm khách lẻ"), QStringLiteral("Walk-in group"),
                        QStringLiteral("Groupe client de passage"));
    }

    /// The choice a listed customer makes.
    static CurrentSale::CustomerChoice choiceOf(const Customer& customer, bool keepDefaultFlag = true) {
        return pickedCustomerOf(customer, keepDefaultFlag);
    }
    static CurrentSale::CustomerChoice walkIn() { return CurrentSale::CustomerChoice{}; }

    /// The current row's choice (Enter), none without rows.
    std::optional<CurrentSale::CustomerChoice> pickCurrent() const {
        if (_rows.empty()) return std::nullopt;
        return choiceOf(customerAt(std::size_t(_current)));
    }

    /// The name a new customer starts with: the trimmed query, unless it is
    /// empty or looks like a phone number being typed.
    std::optional<QString> newCustomerName() const {
        const QString trimmed = _query.trimmed();
        if (trimmed.isEmpty()) return std::nullopt;
        for (const QChar c : trimmed)
            if (!(c.isDigit() || c == u' ' || c == u'+' || c == u'.' || c == u'-')) return trimmed;
        return std::nullopt;
    }

private:
    void refilter() {
        const CustomerSearchQuery query(_query);
        _rows.clear();
        QSet<QString> localIds;
        for (const std::size_t i : _index.matching(query)) _rows.push_back(Row{false, i});
        if (!_server.empty()) {
            for (std::size_t i = 0; i < _index.size(); ++i) localIds.insert(_index.customer(i).customerId);
            for (std::size_t i = 0; i < _server.size(); ++i) {
                const Customer& c = _server[i];
                if (!localIds.contains(c.customerId) && query.matches(CustomerSearchKeys::of(c)))
                    _rows.push_back(Row{true, i});
            }
        }
        _current = 0;
        if (_rows.empty()) askServerLater(_query.trimmed());
        if (_onChanged) _onChanged();
    }

    void askServerLater(const QString& trimmed) {
        if (trimmed.size() < kServerMinimumLength || _sent.contains(trimmed) || !_timer || _timer->isActive()) return;
        _timer->start(kServerDelayMs, [this, trimmed] { askServer(trimmed); });
    }

    void askServer(const QString& query) {
        if (_query.trimmed() != query || _sent.contains(query) || !_sources.lookup) {
            if (_onChanged) _onChanged();  // the delay has ended: "Searching" gives way
            return;
        }
        _sent.insert(query);
        _searching = query;
        if (_onChanged) _onChanged();
        startGuarded(runServerSearch(this, _alive, query));
    }

    // Detached: the reply lands only while the picker is still open.
    static QCoro::Task<> runServerSearch(CustomerPickerState* self, std::shared_ptr<bool> alive, QString query) {
        std::vector<Customer> found;
        try {
            found = co_await self->_sources.lookup(query);
        } catch (...) {
            found.clear();  // the lookup answers empty on failure; stay quiet either way
        }
        if (!*alive) co_return;
        if (self->_searching == query) self->_searching.reset();
        if (self->_query.trimmed() == query) self->_server = std::move(found);
        self->refilter();
    }

    CustomerPickerSources _sources;
    std::unique_ptr<CustomerPickerTimer> _timer;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    CustomerSearchIndex _index;
    QString _query;
    std::vector<Row> _rows;
    std::vector<Customer> _server;
    QSet<QString> _sent;
    std::optional<QString> _searching;
    int _current = 0;
    std::function<void()> _onChanged;
};

}  // namespace vyk
