#pragma once

class QWidget;

namespace vyk {

/// Gives a page just shown the keys in its first field. Qt hands the focus
/// of a page change to the page's first control in Tab order (its Back
/// button), where a typed key goes nowhere and the next Enter leaves the
/// page. A page that put the focus on a field, a list or a grid of its own,
/// a page that takes the keys itself, or a dialog that holds them, keeps
/// them; a page with neither a field nor a list keeps them too.
void focusFirstFieldOf(QWidget* page);

/// The first field of `page` a user types in, in Tab order, that is shown,
/// enabled and under no dialog; without one, its first list or tile grid;
/// null when it has neither.
QWidget* firstFieldOf(QWidget* page);

/// Whether `widget` is a field a user types in (an editable line, text or
/// number box).
bool isTypingField(const QWidget* widget);

}  // namespace vyk
