#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "application/receipt_designer/designer_canvas_rows.h"

class QLabel;

namespace vyk {

class DesignerStatusCheck;
class DesignerDetailCheck;
class ReceiptDesignerState;

/// The editor canvas: a white strip with one label box per catalogue line
/// and its visibility check. Label boxes live for the screen's life, one per
/// line Name, and write back only what the user types.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(ReceiptDesignerState& state, QWidget* parent = nullptr);

    /// The label box of a line Name (a QLineEdit or QPlainTextEdit), if any.
    QWidget* labelBox(const QString& name) const { return _boxes.value(name); }
    /// Lays the rows out again (after a template was selected).
    void rebuild();
    /// Takes the working template's texts, styles and checks.
    void refresh();
    QSize sizeHint() const override { return {339 + 80, _height}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* boxFor(const QString& name, bool multiline);
    void styleBox(const QString& name);
    void setBoxText(const QString& name, const QString& text);

    ReceiptDesignerState& _state;
    QHash<QString, QWidget*> _boxes;
    QHash<QString, DesignerStatusCheck*> _checks;
    QHash<QString, DesignerDetailCheck*> _detailChecks;
    QHash<QString, QLabel*> _values;
    QHash<QString, QWidget*> _docks;
    QList<QPointer<QWidget>> _rowWidgets;  // rebuilt with the rows
    std::vector<DesignerCanvasRow> _rows;
    bool _applying = false;  // texts set by the state, not typed
    bool _rebuilding = false;  // focus moved by the rebuild chooses no line
    int _height = 0;
};

}  // namespace vyk
