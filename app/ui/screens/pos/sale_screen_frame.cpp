/*
 * Builds the margin-free rows and columns of the sale screens through one shared template, and
 * wraps a screen's content in its key handler.
 */
#include "ui/screens/pos/sale_screen_frame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/pos_shortcuts.h"

namespace vyk {

namespace {

template <typename Layout>
Layout* bareLayout(QWidget* holder, int spacing) {
    auto* layout = new Layout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Zero counts as a real value here and removes the gap; only negative numbers skip the call.
    if (spacing >= 0) layout->setSpacing(spacing);
    return layout;
}

}  // namespace

QHBoxLayout* bareRow(QWidget* holder, int spacing) {
    return bareLayout<QHBoxLayout>(holder, spacing);
}

QVBoxLayout* bareColumn(QWidget* holder, int spacing) {
    return bareLayout<QVBoxLayout>(holder, spacing);
}

PosShortcuts* fillWithShortcuts(QWidget* screen, QWidget* content) {
    auto* shortcuts = new PosShortcuts({}, new PosSafeBody(content), screen);
    bareColumn(screen)->addWidget(shortcuts);
    return shortcuts;
}

}  // namespace vyk
