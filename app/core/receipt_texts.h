#pragma once

#include <QString>
#include <optional>

namespace vyk {

struct ReceiptTemplateConfig;

/// Which title and footer a receipt prints when the device settings, the
/// printing code and the store each offer one. A configuration text equal to
/// the built-in one counts as not customised.
class ReceiptTexts {
public:
    /// A customised title, else the fallback, else the configuration's title.
    static QString title(const ReceiptTemplateConfig& config, const QString& fallback);
    /// "" when the footer is switched off (and that switch is honoured); else
    /// a customised footer, the fallback, or the configuration's footer.
    static QString footer(const ReceiptTemplateConfig& config, const QString& fallback, bool honorShowFooter = true);
    /// The store's order-slip title when customised, else the fallback as given.
    static QString orderTitle(const std::optional<QString>& storeTitle, const QString& fallback);
};

/// The hotline to print, or none when empty or the same as the telephone.
std::optional<QString> receiptHotlineLine(const std::optional<QString>& hotline, const std::optional<QString>& phone);

}  // namespace vyk
