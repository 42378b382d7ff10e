/*
 * Lays out a receipt template as an editable picture: text boxes on a white strip, with checks
 * that show or hide lines. rebuild() turns the template into rows, creates or reuses the widgets
 * and places them from top to bottom; refresh() then fills in text, fonts and highlights without
 * moving rows. Edits, ticks and focus go to the shared ReceiptDesignerState, which holds the
 * template. Text boxes are kept by line name across rebuilds, while the other row widgets are made
 * afresh. Two flags, _applying and _rebuilding, stop changes made by the code from being taken for
 * the user's.
 */
#include "ui/screens/receipt_designer/designer_canvas.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

#include "application/receipt_designer/designer_sample.h"
#include "application/receipt_designer/receipt_designer_state.h"
#include "hardware/printer/designed_receipt_blocks.h"
#include "l10n/app_localizations.h"
#include "ui/screens/receipt_designer/designer_controls.h"

namespace vyk {

namespace {

// The white strip is 339 wide and rows keep 10 clear on both sides, so an unindented row runs from
// x 10 to 329.
constexpr int kCanvasStrip = 339;
constexpr int kCanvasInset = 10;
constexpr int kCanvasBox = 23;

QString designerCheckLabel(bool visible) {
    return visible ? pickText(QStringLiteral("Hiện"), QStringLiteral("Visible"), QStringLiteral("Visible"))
                   : pickText(QStringLiteral("Ẩn"), QStringLiteral("Invisible"), QStringLiteral("Invisible"));
}

// Sizes are rounded to whole pixels and held at 8 or more, as setPixelSize() needs a positive
// number: 12.6 gives 13 and 5 gives 8. Bold lines use Medium weight.
QFont designerLineFont(const TemplateBill& bill, const TemplateLine& line) {
    QFont font(designedFontFamily(bill.fontFamily));
    font.setPixelSize(std::max(8, int(line.fontSize + 0.5)));
    font.setWeight(line.bold ? QFont::Medium : QFont::Normal);
    font.setItalic(line.italic);
    font.setUnderline(line.underline);
    return font;
}

// Names must match exactly, case included; anything else falls back to left.
Qt::Alignment designerBoxAlignment(const QString& alignment) {
    if (alignment == u"Center") return Qt::AlignHCenter;
    if (alignment == u"Right") return Qt::AlignRight;
    if (alignment == u"Stretch") return Qt::AlignJustify;
    return Qt::AlignLeft;
}

}  // namespace

DesignerCanvas::DesignerCanvas(ReceiptDesignerState& state, QWidget* parent) : QWidget(parent), _state(state) {
    setObjectName(QStringLiteral("designer.canvas"));
}

// Returns the editor for a line, made on first use and then kept, so its signal connection and
// event filter are set up once. The kind is settled by that first call: multiline has no effect on
// an existing box. The caller places and shows it.
QWidget* DesignerCanvas::boxFor(const QString& name, bool multiline) {
    if (QWidget* existing = _boxes.value(name)) return existing;
    QWidget* box = nullptr;
    if (multiline) {
        auto* edit = new QPlainTextEdit(this);
        // Otherwise Tab would type a tab character and the chain built in rebuild() would stop
        // here.
        edit->setTabChangesFocus(true);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, name] {
            // textChanged also fires for setPlainText(), so setBoxText() raises _applying to keep
            // its own writes from going back to the state.
            if (!_applying) _state.setLineText(name, edit->toPlainText());
        });
        box = edit;
    } else {
        auto* edit = new QLineEdit(this);
        // Only what the user types goes back: setText from a selection writes nothing.
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& text) { _state.setLineText(name, text); });
        box = edit;
    }
    box->setObjectName(QStringLiteral("designer.text.") + name);
    // eventFilter() reads the line name from here, and rebuild() uses the property to tell text
    // boxes from checks.
    box->setProperty("designerLine", name);
    box->setStyleSheet(QStringLiteral("background: transparent; color: black; border: 1px solid #C8C8C8;"
                                      "selection-background-color: #FACF0F; selection-color: black;"));
    box->installEventFilter(this);
    _boxes.insert(name, box);
    return box;
}

void DesignerCanvas::setBoxText(const QString& name, const QString& text) {
    QWidget* box = _boxes.value(name);
    _applying = true;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        // Equal text is not written again, since that would move the caret and drop the selection
        // while the user types.
        if (line->text() != text) line->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        if (plain->toPlainText() != text) plain->setPlainText(text);
    }
    _applying = false;
}

bool DesignerCanvas::eventFilter(QObject* watched, QEvent* event) {
    // Focus that jumps between boxes while rebuild() hides and deletes widgets is not the user's
    // choice and must not change the selected line.
    if (event->type() == QEvent::FocusIn && !_rebuilding) {
        const QString name = watched->property("designerLine").toString();
        if (!name.isEmpty()) {
            _state._onLineFocused(name);
            // After the click that gave focus has placed the cursor.
            QPointer<QObject> target(watched);
            QTimer::singleShot(0, this, [target] {
                // The pointer turns null if the box is gone by now, and both casts then give null.
                if (auto* line = qobject_cast<QLineEdit*>(target.data())) line->selectAll();
                if (auto* plain = qobject_cast<QPlainTextEdit*>(target.data())) plain->selectAll();
            });
        }
    }
    // The event is observed, not consumed, so the box still gets its focus.
    return QWidget::eventFilter(watched, event);
}

void DesignerCanvas::rebuild() {
    // Hiding the boxes sends the keys to whatever Qt finds next: the chosen
    // line's box takes them back once the rows stand again.
    const bool hadKeys = isAncestorOf(QApplication::focusWidget());
    const QString chosenLine = _state.selectedLine().value_or(QString());
    _rebuilding = true;
    // A QPointer is null for a widget already gone. The four maps below point at these same
    // widgets, so they must be emptied together with this list.
    for (const QPointer<QWidget>& widget : _rowWidgets) delete widget.data();
    _rowWidgets.clear();
    _checks.clear();
    _detailChecks.clear();
    _values.clear();
    _docks.clear();
    // Boxes are hidden, not deleted; rows that still exist show theirs again below.
    for (QWidget* box : std::as_const(_boxes)) box->hide();
    if (!_state.workingTemplate()) {
        // The flag must be dropped on this way out too, or later focus changes would be ignored.
        _rebuilding = false;
        _height = 0;
        updateGeometry();
        return;
    }
    const TemplateBill& bill = *_state.workingTemplate();
    _rows = designerCanvasRows(bill, _state.selectedType(), _state.restaurant());
    const QMap<QString, QString> placeholders = designerPreviewValues(appL10n());
    const int right = kCanvasStrip - kCanvasInset;
    int y = 12;
    int logoBottom = 0;
    QList<QWidget*> tabChain;
    // Widgets are created in row order so Tab walks label box, then its check.
    for (const DesignerCanvasRow& row : _rows) {
        const int left = kCanvasInset + row.leftIndent;
        int height = kCanvasBox;
        auto addCheck = [&](int top) {
            if (!row.hasCheck) return;
            // The callback keeps its own copy of the name, because row refers into _rows, which
            // the next rebuild replaces.
            auto* check = new DesignerStatusCheck(row.checked, designerCheckLabel(row.checked),
                                                  [this, name = row.name](bool v) { _state._setVisible(name, v); }, this);
            check->setObjectName(QStringLiteral("designer.chk.") + row.name);
            if (row.kind == DesignerRowKind::logo) {
                // The logo's check goes on the logo itself: the next row starts 7 lower and may
                // put its own check in the right-hand column.
                check->move(kCanvasInset + 2, top + 2);
            } else {
                check->move(kCanvasStrip + 6, top + 2);
            }
            check->resize(check->sizeHint());
            check->show();
            tabChain.append(check);
            _checks.insert(row.name, check);
            _rowWidgets.append(check);
        };
        switch (row.kind) {
        case DesignerRowKind::label: {
            height = row.multiline ? 2 * kCanvasBox : kCanvasBox;
            QWidget* box = boxFor(row.name, row.multiline);
            box->setGeometry(left, y, right - left, height);
            box->show();
            // A kept box can be older than the widgets made in this pass, so it is lifted above
            // them.
            box->raise();
            tabChain.append(box);
            addCheck(y);
            break;
        }
        case DesignerRowKind::imageBox: {
            height = 30;
            auto* bar = new QLabel(row.text, this);
            bar->setObjectName(QStringLiteral("designer.box.") + row.name);
            bar->setTextFormat(Qt::PlainText);
            bar->setAlignment(Qt::AlignCenter);
            bar->setStyleSheet(QStringLiteral("background: #3A3A3A; color: white;"));
            bar->setGeometry(left, y, right - left, height);
            bar->show();
            _rowWidgets.append(bar);
            addCheck(y);
            break;
        }
        case DesignerRowKind::logo: {
            auto* logo = new QLabel(row.text, this);
            logo->setObjectName(QStringLiteral("designer.box.Logo"));
            logo->setTextFormat(Qt::PlainText);
            logo->setAlignment(Qt::AlignCenter);
            logo->setWordWrap(true);
            logo->setStyleSheet(QStringLiteral("background: #3A3A3A; color: white;"));
            logo->setGeometry(kCanvasInset, y + 4, 80, 80);
            logo->show();
            _rowWidgets.append(logo);
            addCheck(y + 4);
            // The rows that follow start beside the logo, so its lower edge is remembered: with
            // the logo row at y 12 it is 96, while the next row starts at 19.
            logoBottom = y + 4 + 80;
            height = 4;  // the location rows stand beside the logo
            break;
        }
        case DesignerRowKind::dock: {
            height = 20;
            auto* dock = new QWidget(this);
            dock->setObjectName(QStringLiteral("designer.dock.") + row.name);
            dock->setGeometry(left, y, right - left, height);
            dock->show();
            _rowWidgets.append(dock);
            _docks.insert(row.name, dock);
            QWidget* box = boxFor(row.name, false);
            box->setGeometry(left + 1, y + 1, row.labelWidth, height - 2);
            box->show();
            box->raise();
            tabChain.append(box);
            auto* value = new QLabel(placeholders.value(row.name), this);
            value->setObjectName(QStringLiteral("designer.value.") + row.name);
            value->setTextFormat(Qt::PlainText);  // placeholders look like tags
            value->setAlignment((row.valueRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            value->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
            // With labelWidth 100 and left 10, the box covers x 11 to 111 and the value 116 to
            // 327, two short of the right edge.
            value->setGeometry(left + row.labelWidth + 6, y + 1, right - left - row.labelWidth - 8, 18);
            value->show();
            _values.insert(row.name, value);
            _rowWidgets.append(value);
            addCheck(y);
            break;
        }
        case DesignerRowKind::items: {
            // The item table takes the full width, so it starts below the logo even if few rows
            // stood beside it. With the gap of 3 after the previous row, the extra 6 makes room
            // for checks that rise 8 above the cells.
            y = std::max(y, logoBottom) + 6;
            int x = left;
            const int fixed = 80 + 69 + 60 + 80;
            const int available = right - left;
            for (const DesignerItemCell& cell : row.items) {
                // A cell without a width of its own takes what the 289 of fixed widths leaves: 319
                // - 289 = 30 in an unindented row, which is also the minimum.
                const int w = cell.width > 0 ? cell.width : std::max(30, available - fixed);
                QWidget* box = boxFor(cell.name, false);
                // Cut at the strip's inner edge when the widths add up to more than the row has.
                box->setGeometry(x, y, std::min(w, right - x), kCanvasBox);
                box->show();
                box->raise();
                tabChain.append(box);
                if (cell.hasCheck) {
                    auto* check = new DesignerDetailCheck(
                        cell.checked, [this, name = cell.name](bool v) { _state._setDetailVisible(name, v); }, this);
                    check->setObjectName(QStringLiteral("designer.chk.") + cell.name);
                    // Overlaps the top left corner of its cell, so it has to lie above the box.
                    check->move(x - 2, y - 8);
                    check->show();
                    check->raise();
                    tabChain.append(check);
                    _detailChecks.insert(cell.name, check);
                    _rowWidgets.append(check);
                }
                x += w;
            }
            height = kCanvasBox + 6;
            break;
        }
        }
        y += height + 3;
        // Rows after this one no longer stand beside the logo, so y moves to at least 3 below its
        // lower edge: 99 for a logo that ends at 96.
        if (row.name == u"LocationHotline") y = std::max(y, logoBottom + 3);
    }
    for (qsizetype i = 1; i < tabChain.size(); ++i) QWidget::setTabOrder(tabChain[i - 1], tabChain[i]);
    _height = y + 12;
    // The extra 80 holds the checks, which start at x 345, to the right of the strip.
    setMinimumSize(kCanvasStrip + 80, _height);
    updateGeometry();
    // The boxes are placed but not yet filled; this sets their text and look, and needs _docks and
    // the check maps to be complete.
    refresh();
    // Cleared before the focus is given back, so that eventFilter() reports the line to the state
    // and selects its text.
    _rebuilding = false;
    if (!hadKeys) return;
    QWidget* chosen = _boxes.value(chosenLine);
    // isVisibleTo() asks whether the box is shown within the canvas, which can hold even while the
    // window is hidden. If the chosen line has no such box, the first text box in Tab order gets
    // the keys.
    if (!chosen || !chosen->isVisibleTo(this)) {
        const auto box = std::find_if(tabChain.cbegin(), tabChain.cend(),
                                      [](const QWidget* w) { return w->property("designerLine").isValid(); });
        chosen = box == tabChain.cend() ? nullptr : *box;
    }
    if (chosen) chosen->setFocus(Qt::OtherFocusReason);
}

// Does nothing for a name without a box or without a line in the template. A dock row's value
// label gets the same font, so both halves match.
void DesignerCanvas::styleBox(const QString& name) {
    QWidget* box = _boxes.value(name);
    const std::optional<TemplateBill>& bill = _state.workingTemplate();
    if (!box || !bill) return;
    const std::optional<TemplateLine> line = bill->line(name);
    if (!line) return;
    box->setFont(designerLineFont(*bill, *line));
    if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->setAlignment(designerBoxAlignment(line->horizontalAlignment));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        QTextOption option = plain->document()->defaultTextOption();
        option.setAlignment(designerBoxAlignment(line->horizontalAlignment));
        plain->document()->setDefaultTextOption(option);
    }
    const bool selected = _state.selectedLine() == name;
    // In a dock row refresh() colours the dock behind the box, and the box stays transparent so
    // the grey runs under label and value alike.
    const bool highlight = selected && !_docks.contains(name);
    box->setStyleSheet(QStringLiteral("color: black; border: 1px solid #C8C8C8;"
                                      "selection-background-color: #FACF0F; selection-color: black; background: ") +
                       (highlight ? QStringLiteral("#E6E6E6;") : QStringLiteral("transparent;")));
    if (QLabel* value = _values.value(name)) value->setFont(designerLineFont(*bill, *line));
}

void DesignerCanvas::refresh() {
    const std::optional<TemplateBill>& bill = _state.workingTemplate();
    if (!bill) return;
    // Hidden boxes are brought up to date as well, so they are right when shown again; a name the
    // template lacks keeps its old text.
    for (auto it = _boxes.constBegin(); it != _boxes.constEnd(); ++it) {
        if (const std::optional<TemplateLine> line = bill->line(it.key())) setBoxText(it.key(), line->text);
        styleBox(it.key());
    }
    for (auto it = _checks.constBegin(); it != _checks.constEnd(); ++it) {
        const bool visible = bill->isVisible(it.key());
        it.value()->setState(visible, designerCheckLabel(visible));
        // The caption changes with the state, and its words differ in width.
        it.value()->resize(it.value()->sizeHint());
    }
    for (auto it = _detailChecks.constBegin(); it != _detailChecks.constEnd(); ++it) {
        it.value()->setTicked(bill->isVisible(it.key()));
    }
    for (auto it = _docks.constBegin(); it != _docks.constEnd(); ++it) {
        const bool selected = _state.selectedLine() == it.key();
        it.value()->setStyleSheet(selected ? QStringLiteral("background: #E6E6E6;")
                                           : QStringLiteral("background: transparent;"));
    }
    update();
}

void DesignerCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Stops at the strip's edge, so the checks stand outside the paper.
    painter.fillRect(QRect(0, 0, kCanvasStrip, height()), Qt::white);
}

}  // namespace vyk
