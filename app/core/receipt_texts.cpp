/*
 * Chooses the title, footer and hotline a receipt prints from several candidates. Configured texts
 * are trimmed before they are tested. One that is empty or equal to the built-in wording yields to
 * a usable fallback.
 */
#include "core/receipt_texts.h"

#include "core/receipt_template_config.h"

namespace vyk {

QString ReceiptTexts::title(const ReceiptTemplateConfig& config, const QString& fallback) {
    const QString configured = config.title.trimmed();
    if (!configured.isEmpty() && configured != ReceiptTemplateConfig::builtInTitle()) return configured;
    const QString given = fallback.trimmed();
    if (!given.isEmpty()) return given;
    return configured;
}

QString ReceiptTexts::footer(const ReceiptTemplateConfig& config, const QString& fallback, bool honorShowFooter) {
    if (honorShowFooter && !config.showFooter) return {};
    const QString configured = config.footer.trimmed();
    if (config.showFooter && !configured.isEmpty() && configured != ReceiptTemplateConfig::builtInFooter())
        return configured;
    const QString given = fallback.trimmed();
    if (!given.isEmpty()) return given;
    // With the switch off but not honoured, only the fallback may print, so the configured footer
    // is withheld here too.
    return config.showFooter ? configured : QString();
}

QString ReceiptTexts::orderTitle(const std::optional<QString>& storeTitle, const QString& fallback) {
    const QString title = storeTitle.value_or(QString()).trimmed();
    if (!title.isEmpty() && title != ReceiptTemplateConfig::builtInTitle()) return title;
    return fallback;
}

std::optional<QString> receiptHotlineLine(const std::optional<QString>& hotline, const std::optional<QString>& phone) {
    const QString line = hotline.value_or(QString()).trimmed();
    // Compared as trimmed text, so the same number spaced differently counts as another and is
    // printed.
    if (line.isEmpty() || line == phone.value_or(QString()).trimmed()) return std::nullopt;
    return line;
}

}  // namespace vyk
