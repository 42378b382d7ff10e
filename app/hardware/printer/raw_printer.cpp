/*
 * Sends printer requests to the runner over a method channel and turns its replies into Qt values.
 * Each public coroutine gets its channel from channel(), so a messenger set with setMessenger
 * takes effect from the next call. The calls differ in how they fail: printRaw logs and rethrows,
 * isOffline answers false for the two channel errors it catches, and the two lookups log and
 * return an empty value.
 */
#include "hardware/printer/raw_printer.h"

#include <atomic>

#include "core/app_log.h"
#include "core/log_record.h"
#include "hardware/runner_channel.h"
#include "domain/log.h"

namespace vyk {

namespace {

// Atomic, so one thread may store a messenger while another starts a call. Only the pointer is
// kept, so the messenger has to outlive the calls made through it.
std::atomic<VykMessenger*> overrideMessenger{nullptr};

RunnerChannel channel() {
    // Loaded once into a local, so the null test and the use see the same pointer even if
    // setMessenger runs in between.
    VykMessenger* messenger = overrideMessenger.load();
    return RunnerChannel(RawPrinter::kChannel, messenger ? messenger : runnerMessenger());
}

// Renders a reply for the log, recursing into map keys and values: a map holding offline = true
// becomes "{offline: true}". A type without a case of its own becomes "…".
QString describeValue(const channels::EncodableValue& value) {
    using Type = channels::EncodableValue::Type;
    switch (value.type()) {
        case Type::Null:
            return QStringLiteral("null");
        case Type::Bool:
            return *value.asBool() ? QStringLiteral("true") : QStringLiteral("false");
        case Type::Int32:
        case Type::Int64:
            return QString::number(*value.asInteger());
        case Type::String:
            return QString::fromStdString(*value.asString());
        case Type::Map: {
            QStringList parts;
            for (const auto& [key, item] : *value.getIf<channels::EncodableMap>()) {
                parts << describeValue(key) + QStringLiteral(": ") + describeValue(item);
            }
            return u'{' + parts.join(QStringLiteral(", ")) + u'}';
        }
        default:
            return QStringLiteral("…");
    }
}

}  // namespace

void RawPrinter::setMessenger(VykMessenger* messenger) {
    overrideMessenger.store(messenger);
}

QCoro::Task<> RawPrinter::printRaw(QString printer, QByteArray bytes) {
    channels::EncodableMap arguments{
        {channels::EncodableValue("printer"), channels::EncodableValue(printer.toStdString())},
        {channels::EncodableValue("data"), channels::EncodableValue(channels::ByteList(bytes.begin(), bytes.end()))},
    };
    try {
        co_await channel().invokeMethod(QStringLiteral("printRaw"), channels::EncodableValue(std::move(arguments)));
    } catch (const std::exception& error) {
        AppLog::error(log::tag::print, QStringLiteral("raw print to ") + printer + QStringLiteral(" failed"),
                      describeError(error));
        // Without the rethrow the coroutine would finish normally and the caller would take the
        // job as printed.
        throw;
    }
}

QCoro::Task<bool> RawPrinter::isOffline(QString printer) {
    channels::EncodableValue reply;
    try {
        reply = co_await channel().invokeMethod(QStringLiteral("printerState"),
                                                channels::EncodableValue(printer.toStdString()));
    } catch (const PlatformChannelError& error) {
        AppLog::warn(log::tag::print, QStringLiteral("printer state lookup failed"), describeError(error));
        co_return false;
    } catch (const MissingChannelError& error) {
        AppLog::warn(log::tag::print, QStringLiteral("printer state not in this build"), describeError(error));
        co_return false;
    }
    const channels::EncodableValue* offline = reply.find("offline");
    // A reply without the key leaves a null pointer and a value that is not a bool gives an empty
    // optional; both come out as false.
    const bool isOffline = offline && offline->asBool().value_or(false);
    if (isOffline) {
        AppLog::warn(log::tag::print, QStringLiteral("printer ") + printer + QStringLiteral(" offline: ") + describeValue(reply));
    }
    co_return isOffline;
}

QCoro::Task<QString> RawPrinter::defaultPrinter() {
    try {
        const channels::EncodableValue reply = co_await channel().invokeMethod(QStringLiteral("defaultPrinter"));
        if (const std::string* name = reply.asString()) co_return QString::fromStdString(*name);
        // A reply that is not a string, null included, gives the empty name without a log entry.
        co_return QString();
    } catch (const std::exception& error) {
        AppLog::error(log::tag::print, QStringLiteral("default printer lookup failed"), describeError(error));
        co_return QString();
    }
}

QCoro::Task<QStringList> RawPrinter::listPrinters() {
    try {
        const channels::EncodableValue reply = co_await channel().invokeMethod(QStringLiteral("listPrinters"));
        QStringList names;
        if (const auto* list = reply.getIf<channels::EncodableList>()) {
            for (const auto& item : *list) {
                // Entries that are not strings are skipped, so the result can be shorter than the
                // reply.
                if (const std::string* name = item.asString()) names << QString::fromStdString(*name);
            }
        }
        co_return names;
    } catch (const std::exception& error) {
        AppLog::error(log::tag::print, QStringLiteral("list printers failed"), describeError(error));
        co_return QStringList();
    }
}

}  // namespace vyk
