#pragma once

#include <QString>

class QLabel;
class QValidator;
class QWidget;

namespace vyk {

/// The red line a manage dialog shows a failed save in; hidden while empty.
QLabel* makeManageErrorLine(QWidget* parent = nullptr);
void setManageErrorLine(QLabel* line, const QString& text);
/// Digits with at most one point (promotion amounts and percentages).
QValidator* makeManageNumberRule(QWidget* parent = nullptr);

}  // namespace vyk
