#pragma once

#include <exception>
#include <stdexcept>

#include <QString>

namespace vyk {

/// The serving terminal gave no response at all (refused, timed out, broken).
class LanServerUnreachable : public std::runtime_error {
public:
    LanServerUnreachable(QString host, QString causeText, std::exception_ptr cause = nullptr)
        : std::runtime_error(("LanServerUnreachable(" + host + "): " + causeText).toStdString()),
          _host(std::move(host)),
          _causeText(std::move(causeText)),
          _cause(std::move(cause)) {}

    const QString& host() const { return _host; }
    const QString& causeText() const { return _causeText; }
    /// The HTTP client's error.
    const std::exception_ptr& cause() const { return _cause; }

private:
    QString _host;
    QString _causeText;
    std::exception_ptr _cause;
};

/// The serving terminal answered that it has no such route: it runs an
/// earlier version that lacks the write asked for, and wrote nothing.
class LanServerOutdated : public std::runtime_error {
public:
    LanServerOutdated(QString host, QString route)
        : std::runtime_error(("LanServerOutdated(" + host + "): no route " + route).toStdString()),
          _host(std::move(host)),
          _route(std::move(route)) {}

    const QString& host() const { return _host; }
    const QString& route() const { return _route; }

private:
    QString _host;
    QString _route;
};

/// A store made without an upload engine cannot queue what it writes, so it
/// refuses every write rather than store a row the back end never gets.
class TableOrderUploadUnavailable : public std::runtime_error {
public:
    TableOrderUploadUnavailable()
        : std::runtime_error("table order not written: this terminal has no upload engine to queue it") {}
};

/// A table order of another account or store: a store serves only its own,
/// and never overwrites a row stored under another.
class ForeignTableOrder : public std::runtime_error {
public:
    explicit ForeignTableOrder(const QString& orderId)
        : std::runtime_error(("table order of another account or store: " + orderId).toStdString()) {}
};

}  // namespace vyk
