/*
 * Fills the drop-down with one item per offered template choice and reports the user's pick back
 * as a choice. Each item carries its position in _choices, so list and items must change together;
 * fill() does that for both the constructor and setChoices().
 */
#include "ui/widgets/print_template_dropdown.h"

#include <QSignalBlocker>

#include "application/print_settings/print_template_label.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

PrintTemplateDropdown::PrintTemplateDropdown(PaperSize paper, QList<PrintTemplateChoice> choices,
                                             PrintTemplateChoice chosen, ChangeAction onChanged, bool expanded,
                                             QWidget* parent)
    : V1Dropdown(
          QVariant(), {},
          [this](const QVariant& value) {
              // The item's value is a position in _choices; a value outside the list or an empty
              // callback is ignored.
              const int index = value.toInt();
              if (index < 0 || index >= _choices.size() || !_onChanged) return;
              _onChanged(_choices.at(index));
          },
          36, parent),
      _choices(std::move(choices)),
      _chosen(std::move(chosen)),
      _onChanged(std::move(onChanged)) {
    setFont(kitFont(14));
    setSizePolicy(expanded ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    fill(paper);
}

void PrintTemplateDropdown::setChoices(PaperSize paper, QList<PrintTemplateChoice> choices,
                                       PrintTemplateChoice chosen) {
    // The key is compared before the arguments are moved from; an equal key keeps the user's
    // current pick.
    if (printTemplateDropdownKey(paper, chosen, choices) == _key) return;
    _choices = std::move(choices);
    _chosen = std::move(chosen);
    fill(paper);
}

void PrintTemplateDropdown::fill(PaperSize paper) {
    const QSignalBlocker quiet(this);
    _key = printTemplateDropdownKey(paper, _chosen, _choices);
    clear();
    const AppLocalizations& l = appL10n();
    for (int i = 0; i < _choices.size(); ++i) addItem(printTemplateChoiceLabel(l, paper, _choices.at(i)), i);
    // indexOf() gives -1 for a chosen template that is not offered, so the first item is shown.
    setCurrentIndex(qMax(0, static_cast<int>(_choices.indexOf(_chosen))));
}

}  // namespace vyk
