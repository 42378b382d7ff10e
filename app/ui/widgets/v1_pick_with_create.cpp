#include "ui/widgets/v1_pick_with_create.h"

#include <QBoxLayout>
#include <QSet>
#include <QSignalBlocker>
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

namespace {
QList<V1MenuItem> pickWithCreateItems(const std::optional<QString>& current, const QStringList& options) {
    QList<V1MenuItem> items{{QVariant(), pickText(QStringLiteral("(chưa đặt)"), QStringLiteral("(not set)"),
                                                  QStringLiteral("(non défini)"))}};
    for (const QString& name : V1PickWithCreate::menuNames(current, options)) items.append({QVariant(name), name});
    return items;
}
}  // namespace

V1PickWithCreate::V1PickWithCreate(const std::optional<QString>& current, const QStringList& options,
                                   std::function<void(const std::optional<QString>&)> onChanged,
                                   const QString& createLabel, std::function<void()> onCreate, QWidget* parent)
    : V1PickWithCreate(
          current, [options] { return options; }, std::move(onChanged), createLabel, std::move(onCreate), parent) {
    _dropdown->ensureItems();
}

V1PickWithCreate::V1PickWithCreate(const std::optional<QString>& current, std::function<QStringList()> options,
                                   std::function<void(const std::optional<QString>&)> onChanged,
                                   const QString& createLabel, std::function<void()> onCreate, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    // Until the names are read the menu holds "(not set)" and the current name.
    _dropdown = new V1Dropdown(
        current ? QVariant(*current) : QVariant(), pickWithCreateItems(current, {}),
        [onChanged = std::move(onChanged)](const QVariant& value) {
            if (!onChanged) return;
            onChanged(value.isValid() ? std::optional(value.toString()) : std::nullopt);
        },
        32, this);
    _dropdown->setLateItems([current, options = _options] {
        return pickWithCreateItems(current, options ? options() : QStringList());
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(_dropdown, 1);
    row->addWidget(new V1Button(createLabel, std::move(onCreate),
                                V1ButtonStyle{.height = 32, .minWidth = 122, .fontSize = 13}, this));
}

void V1PickWithCreate::setCurrent(const std::optional<QString>& current) {
    // As made anew: "(not set)" and the current name until the names are
    // read again, which the next use of the box does.
    const QSignalBlocker quiet(_dropdown);
    _dropdown->clear();
    for (const V1MenuItem& item : pickWithCreateItems(current, {})) _dropdown->addItem(item.text, item.value);
    _dropdown->setCurrentIndex(current ? 1 : 0);
    _dropdown->setLateItems([current, options = _options] {
        return pickWithCreateItems(current, options ? options() : QStringList());
    });
    _dropdown->update();
}

}  // namespace vyk
