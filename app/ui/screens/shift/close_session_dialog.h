#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>

#include "domain/shift/session_summary.h"
#include "domain/shift/work_session.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vyk {

class CloseSessionState;
class ProviderContainer;
class V1Button;
class V1DialogRoute;

/// The end-of-shift dialog's body: the summary rows (rebuilt on every change
/// of the counted cash), the counted-cash field and the error line; its two
/// actions run `finish` and stay disabled while it runs.
class CloseSessionPanel : public QWidget {
    Q_OBJECT
public:
    CloseSessionPanel(CloseSessionState* state, QWidget* parent = nullptr);

    CloseSessionState& state() const { return *_state; }
    QLineEdit* countedField() const { return _field; }
    V1Button* endButton() const { return _end; }
    V1Button* endPrintButton() const { return _endPrint; }
    QString errorText() const;
    /// "label=value" per row, headings as "# heading", in order.
    QStringList rowTexts() const;

    // The dialog gives the panel the height it has, not the height its
    // wrapped error asks for: the rows scroll inside, the actions stay whole.
    bool hasHeightForWidth() const override { return false; }

private:
    void bind();
    void rebuildRows();

    CloseSessionState* _state;
    QWidget* _rows = nullptr;
    QVBoxLayout* _rowsLayout = nullptr;
    QLineEdit* _field = nullptr;
    QLabel* _error = nullptr;
    V1Button* _end = nullptr;
    V1Button* _endPrint = nullptr;
};

/// Shows the end-of-shift dialog over `context` and completes when it
/// closed; a finished close signs out and goes to "/login" by `navigate`.
QCoro::Task<void> showCloseSessionDialog(QWidget* context, ProviderContainer& container,
                                         std::function<void(const QString&)> navigate, WorkSession shift,
                                         SessionSummary summary);

}  // namespace vyk
