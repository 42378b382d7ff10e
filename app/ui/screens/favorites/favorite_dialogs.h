#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace vyk {

class FavoriteGroupsNotifier;
class ProductSearchIndex;

/// The list name prompt: "List name" holding `initial`, "Cancel" and "Save"
/// (Enter saves). The trimmed name, or nothing when closed without saving.
QCoro::Task<std::optional<QString>> showFavoriteNamePrompt(QWidget* context, QString title, QString initial);

/// The product picker of the list at `listIndex`: ticks go to the server one
/// at a time; completes when "Done" or the close button closes it.
QCoro::Task<> showFavoritePickerDialog(QWidget* context, FavoriteGroupsNotifier& notifier, int listIndex,
                                       ProductSearchIndex catalogue);

}  // namespace vyk
