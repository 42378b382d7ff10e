#pragma once

#include <QList>

class QWidget;

namespace vyk {

/// The controls inside `area` that Tab stops at (a scaled row by its view),
/// in the window's present Tab order: how a screen hands an area whose
/// controls come and go (tabs rebuilt, a panel's rows) to its reading-order
/// chain as one piece.
QList<QWidget*> tabStopsInside(QWidget* area);

}  // namespace vyk
