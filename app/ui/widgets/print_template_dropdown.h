#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "core/pos_settings_enums.h"
#include "core/print_template_choice.h"
#include "ui/widgets/v1_dropdown.h"

namespace vyk {

/// The drop-down that picks the receipt layout for one template type: the
/// offered choices, each labelled for the paper, starting at the chosen one.
/// Its owner rebuilds it with setChoices(); a new paper, chosen choice or list
/// starts it afresh instead of keeping the user's last pick.
class PrintTemplateDropdown : public V1Dropdown {
    Q_OBJECT
public:
    using ChangeAction = std::function<void(const PrintTemplateChoice&)>;

    PrintTemplateDropdown(PaperSize paper, QList<PrintTemplateChoice> choices, PrintTemplateChoice chosen,
                          ChangeAction onChanged, bool expanded = true, QWidget* parent = nullptr);

    /// Rebuilds the items when the identity key changes; nothing otherwise.
    void setChoices(PaperSize paper, QList<PrintTemplateChoice> choices, PrintTemplateChoice chosen);
    /// Paper name, chosen and offered choices.
    const QString& identityKey() const { return _key; }
    const QList<PrintTemplateChoice>& choices() const { return _choices; }

private:
    void fill(PaperSize paper);

    QList<PrintTemplateChoice> _choices;
    PrintTemplateChoice _chosen;
    QString _key;
    ChangeAction _onChanged;
};

}  // namespace vyk
