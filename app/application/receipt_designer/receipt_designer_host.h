#pragma once

#include <QString>

namespace vyk {

class AppLocalizations;

/// What the receipt designer's state needs of its screen: whether it is
/// still shown, the snack bar, closing, and the language.
class ReceiptDesignerHost {
public:
    virtual ~ReceiptDesignerHost() = default;

    /// The screen is still mounted.
    virtual bool isShown() const = 0;
    /// Whether snack bars can be shown at all.
    virtual bool hasSnackBarHost() const = 0;
    virtual void showSnackBar(const QString& text) = 0;
    /// Pops the page if the navigator lets it.
    virtual void close() = 0;
    /// The screen's language.
    virtual const AppLocalizations& l10n() const = 0;
};

}  // namespace vyk
