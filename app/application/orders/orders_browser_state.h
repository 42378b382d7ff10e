#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>

#include "application/orders/orders_services.h"
#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class OrderPageSource;

/// The orders browser's host: the shared one plus the sheet.
class OrdersBrowserHost : public OrdersHost {
public:
    /// Opens the document's sheet (its lines already fetched when possible).
    virtual void openSheet(const SaleDocument& document) = 0;
};

/// The orders browser without its widgets: the store's invoices and orders
/// of a date range, newest first, 20 a page, from the server within the
/// viewer's lookup rights, else from this terminal.
///
/// Only the latest load started applies its result: one that ends after a
/// newer one began is dropped, so the table never shows another filter's
/// rows.
class OrdersBrowserState : public QObject {
    Q_OBJECT
public:
    enum class Notice { offlineFallback, partial, unauthorized, signedOut };
    static constexpr int kPageSize = 20;

    OrdersBrowserState(OrdersServices services, OrdersBrowserHost& host, QObject* parent = nullptr);
    ~OrdersBrowserState() override;

    // ---- fields ----
    const QString& searchText() const { return _search; }
    const DateTime& from() const { return _from; }
    const DateTime& to() const { return _to; }
    int pageIndex() const { return _pageIndex; }
    int pageCount() const;
    int rowCount() const;
    bool loading() const { return _loading; }
    std::optional<Notice> notice() const { return _notice; }
    /// The notice strip's text, "" without a notice.
    QString noticeText() const;
    /// The rows of the current page (at most 20 decoded).
    const std::vector<SaleDocument>& pageRows() const { return _pageRows; }
    /// "first - last / count".
    QString pagerText() const;
    bool canGoBack() const { return _pageIndex >= 1; }
    bool canGoForward() const { return _pageIndex < pageCount() - 1; }
    /// The range button's text: both days joined by " – ".
    QString rangeText() const;

    // ---- operations ----
    /// Stores the typed text without loading.
    void setSearchText(const QString& text) { _search = text; }
    /// Enter in the search field: stores the text and reloads.
    QCoro::Task<void> submitSearch(QString text);
    /// A picked range: the first day's start to the last day's end, reloaded.
    QCoro::Task<void> pickRange(QDate first, QDate last);
    QCoro::Task<void> load();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    /// The row of the current page: its lines fetched when it has none, then
    /// its sheet.
    QCoro::Task<void> openRow(int rowOnPage);

signals:
    void changed();

private:
    bool current(std::uint64_t serial) const;
    void setPage(int index);
    void applyRows(std::shared_ptr<OrderPageSource> source, std::optional<Notice> notice);

    OrdersServices _services;
    OrdersBrowserHost& _host;
    QString _search;
    DateTime _from;
    DateTime _to;
    int _pageIndex = 0;
    std::shared_ptr<OrderPageSource> _source;
    std::vector<SaleDocument> _pageRows;
    bool _loading = false;
    std::optional<Notice> _notice;
    std::exception_ptr _lastError;
    std::uint64_t _loadSerial = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vyk
