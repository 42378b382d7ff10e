/*
 * Small pieces shared by the manage list screens: the empty text and its label, the filter row,
 * the switch between rows and empty label, the delete question, and key and focus handling. They
 * keep no state of their own and act on the widgets and callbacks passed in.
 */
#include "ui/screens/manage/manage_list_parts.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "l10n/app_localizations.h"
#include "ui/screens/manage/manage_list_filter.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

// Nothing is put between the lead and the quote, so the lead must end in its own space: "Tap " and
// "Add" give: Tap "Add".
QString manageEmptyText(const QString& lead, const QString& addText) {
    const QString quoted = appL10n().language() == AppLanguage::Fr
                               ? QStringLiteral("« ") + addText + QStringLiteral(" »")
                               : u'"' + addText + u'"';
    return lead + quoted + u'.';
}

QLabel* makeManageEmptyLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* empty = new QLabel(text, parent);
    empty->setObjectName(name);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setFont(kitFont(15));
    empty->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    return empty;
}

QWidget* makeManageFilterRow(ManageListFilter& filter, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    // The layout makes the row the field's parent, so deleting the row deletes the field that the
    // filter still points to.
    layout->addWidget(filter.field());
    return row;
}

void showManageRowsOrEmpty(QAbstractItemView* list, QLabel* empty, bool noRows) {
    list->setVisible(!noRows);
    empty->setVisible(noRows);
    // A current row that is still valid is kept; otherwise the first is chosen. The list must have
    // its model by the time noRows is false.
    if (!noRows && !list->currentIndex().isValid()) list->setCurrentIndex(list->model()->index(0, 0));
}

// The texts are taken by value so that the coroutine owns them while it waits for the answer;
// references could outlive the caller's strings.
QCoro::Task<bool> confirmManageDelete(QWidget* context, QString question, QString title) {
    const AppLocalizations& l = appL10n();
    // Named locals: temporaries inside a co_await expression are not safe with every compiler.
    V1ConfirmLabels labels{
        .danger = true,
        .yesLabel = l.pick(QStringLiteral("Xóa"), QStringLiteral("Delete"), QStringLiteral("Supprimer")),
        .noLabel = l.pick(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler"))};
    co_return co_await showV1Confirm(context, question, title, labels);
}

bool takeManageScreenKey(QKeyEvent* event, ManageListFilter* filter, const std::function<void()>& back) {
    // The filter comes first so that Escape clears a search before a second Escape leaves the
    // screen.
    if (filter && filter->takeKey(event)) {
        event->accept();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        if (back) back();
        event->accept();
        return true;
    }
    return false;
}

void refocusManageScreen(QWidget* screen) {
    // The screen's focus proxy is its list (or its add button while empty).
    if (screen && screen->isVisible()) screen->setFocus(Qt::OtherFocusReason);
}

}  // namespace vyk
