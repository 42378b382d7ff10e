// libFuzzer target of the device settings reader: any stored text gives
// settings (field by field, a bad field taking its default) or the format
// error, never a crash; what it gives writes back and reads again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "core/pos_settings.h"

using namespace vyk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        QStringList problems;
        const PosSettings settings = PosSettings::fromJsonText(text, &problems);
        QStringList again;
        if (PosSettings::fromJsonText(settings.toJsonText(), &again) != settings || !again.isEmpty()) std::abort();
        (void)settings.kitchenPrinterList();
        (void)settings.effectiveKitchenPrinter();
        (void)settings.hasStoreInfoOverride();
    } catch (const PosSettingsFormatError&) {
    }
    return 0;
}
