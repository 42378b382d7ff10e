/*
 * Converts the settings enumerations to and from the names used in stored documents. Each
 * enumeration has one table that serves both directions, so writing and reading cannot drift
 * apart; the public overloads only pick the table.
 */
#include "core/pos_settings_enums.h"

#include <array>
#include <utility>

namespace vyk {
namespace {

template <typename E, std::size_t N>
QString nameIn(const std::array<std::pair<E, const char16_t*>, N>& table, E value) {
    // Linear search, as the tables have at most four entries.
    for (const auto& [entry, name] : table)
        if (entry == value) return QString::fromUtf16(name);
    // A value missing from its table is written under the first entry's name, so a new enumerator
    // without an entry would read back as a different value.
    return QString::fromUtf16(table.front().second);
}

// Names must match exactly, case included: "k80" is found, "K80" gives nothing.
template <typename E, std::size_t N>
std::optional<E> valueIn(const std::array<std::pair<E, const char16_t*>, N>& table, QStringView name) {
    for (const auto& [entry, entryName] : table)
        if (name == QStringView(entryName)) return entry;
    return std::nullopt;
}

// These names are the stored format: renaming one makes documents that hold the old name fall back
// to a default. Keep the array size equal to the number of entries, since too few initialisers
// still compile and leave an entry with a null name.
constexpr std::array<std::pair<PrinterTransport, const char16_t*>, 2> kTransports{{
    {PrinterTransport::tcp, u"tcp"},
    {PrinterTransport::windows, u"windows"},
}};
constexpr std::array<std::pair<PaperSize, const char16_t*>, 4> kPapers{{
    {PaperSize::k58, u"k58"},
    {PaperSize::k80, u"k80"},
    {PaperSize::a4, u"a4"},
    {PaperSize::a5, u"a5"},
}};
constexpr std::array<std::pair<ReceiptTemplate, const char16_t*>, 3> kTemplates{{
    {ReceiptTemplate::standard, u"standard"},
    {ReceiptTemplate::compact, u"compact"},
    {ReceiptTemplate::large, u"large"},
}};
constexpr std::array<std::pair<SaleMode, const char16_t*>, 3> kSaleModes{{
    {SaleMode::button, u"button"},
    {SaleMode::normal, u"normal"},
    {SaleMode::order, u"order"},
}};
constexpr std::array<std::pair<LanMode, const char16_t*>, 3> kLanModes{{
    {LanMode::standalone, u"standalone"},
    {LanMode::server, u"server"},
    {LanMode::client, u"client"},
}};

}  // namespace

QString enumName(PrinterTransport value) {
    return nameIn(kTransports, value);
}
QString enumName(PaperSize value) {
    return nameIn(kPapers, value);
}
QString enumName(ReceiptTemplate value) {
    return nameIn(kTemplates, value);
}
QString enumName(SaleMode value) {
    return nameIn(kSaleModes, value);
}
QString enumName(LanMode value) {
    return nameIn(kLanModes, value);
}

std::optional<PrinterTransport> printerTransportByName(QStringView name) {
    return valueIn(kTransports, name);
}
std::optional<PaperSize> paperSizeByName(QStringView name) {
    return valueIn(kPapers, name);
}
std::optional<ReceiptTemplate> receiptTemplateByName(QStringView name) {
    return valueIn(kTemplates, name);
}
std::optional<SaleMode> saleModeByName(QStringView name) {
    return valueIn(kSaleModes, name);
}
std::optional<LanMode> lanModeByName(QStringView name) {
    return valueIn(kLanModes, name);
}

}  // namespace vyk
