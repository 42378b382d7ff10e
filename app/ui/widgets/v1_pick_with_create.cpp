#include "ui/widgets/v1_pick_with_create.h"

#include <QBoxLayout>
#include <QSet>
#include <algorithm>

#include "l10n/app_localizations.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dropdown.h"

namespace vyk {

QStringList V1PickWithCreate::menuNames(const std::optional<QString>& current, const QStringList& options) {
    QStringList names;
    QSet<QString> seen;
    for (const QString& option : options)
        if (!seen.contains(option)) {
            seen.insert(option);
            names << option;
        }
    if (current && !seen.contains(*current)) names << *current;
    // Character codes, not the locale's collation.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return names;
}

V1PickWithCreate::V1PickWithCreate(const std::optional<QString>& current, const QStringList& options,
                                   std::function<void(const std::optional<QString>&)> onChanged,
                                   const QString& createLabel, std::function<void()> onCreate, QWidget* parent)
    : QWidget(parent) {
    QList<V1MenuItem> items{{QVariant(), pickText(QStringLiteral("(chưa đặt)"), QStringLiteral("(not set)"),
                                                  QStringLiteral("(non défini)"))}};
    for (const QString& name : menuNames(current, options)) items.append({QVariant(name), name});
    _dropdown = new V1Dropdown(
        current ? QVariant(*current) : QVariant(), items,
        [onChanged = std::move(onChanged)](const QVariant& value) {
            if (!onChanged) return;
            onChanged(value.isValid() ? std::optional(value.toString()) : std::nullopt);
        },
        32, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(_dropdown, 1);
    row->addWidget(new V1Button(createLabel, std::move(onCreate),
                                V1ButtonStyle{.height = 32, .minWidth = 122, .fontSize = 13}, this));
}

}  // namespace vyk
