/*
 * Builds the receipt designer as a centred dialog on a dimmed page: template list at the left, two
 * toolbar rows, and a scrolled body with the editor canvas beside the live preview. Control runs
 * in a circle: buttons and combos call the state, the state emits changed, and refresh() copies it
 * back into the controls, canvas and preview. A replaced template also rebuilds the canvas rows.
 * The state has to exist before build(), and the dialog's widgets have to go before the state.
 * Resizing re-seats the action buttons at once and lays out the body a turn later.
 */
#include "ui/screens/receipt_designer/receipt_designer_screen.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "application/receipt_designer/designer_rules.h"
#include "application/receipt_designer/receipt_designer_state.h"
#include "core/app_fonts.h"
#include "l10n/app_localizations.h"
#include "ui/screens/receipt_designer/designer_canvas.h"
#include "ui/screens/receipt_designer/designer_controls.h"
#include "ui/screens/receipt_designer/designer_preview.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dropdown.h"

namespace vyk {

namespace {

QLabel* designerLabel(const QString& text, QWidget* parent, int size = 13, bool bold = false) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from reading markup into a label, which matters for the message label
    // since it also shows the load error.
    label->setTextFormat(Qt::PlainText);
    QFont font(appFontFamily());
    font.setPixelSize(size);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #EDEDED; background: transparent;"));
    return label;
}

}  // namespace

ReceiptDesignerScreen::ReceiptDesignerScreen(ProviderContainer& container, std::function<void()> close,
                                             QWidget* parent, bool autoLoad)
    : TabRoundPage(parent), _close(std::move(close)) {
    // The screen passes itself as the host while still being constructed. build() has to follow,
    // because its widgets and connections take a reference to the state.
    _state = ReceiptDesignerState::fromContainer(container, *this);
    build();
    if (autoLoad) {
        // Loading waits for the event loop, so the constructor returns first. The timer is tied to
        // this and lapses if the screen is destroyed before it fires.
        QTimer::singleShot(0, this, [this] { _state->_init(); });
    }
}

// Takes its state from the factory, which gets this screen as the host. No load is started here:
// build() shows what the state already holds, and later changes arrive by its signals.
ReceiptDesignerScreen::ReceiptDesignerScreen(
    std::function<std::unique_ptr<ReceiptDesignerState>(ReceiptDesignerHost&)> makeState, std::function<void()> close,
    QWidget* parent)
    : TabRoundPage(parent), _close(std::move(close)) {
    _state = makeState(*this);
    build();
}

ReceiptDesignerScreen::~ReceiptDesignerScreen() {
    // The widgets read the state: they go first.
    if (_state) _state->disconnect(this);
    // Left to the QWidget base, the box would be deleted after members such as _state, and the
    // canvas and preview inside it would meanwhile hold dangling references. Disconnecting first
    // keeps a late signal from reaching refresh() with the box gone.
    delete _box;
}

void ReceiptDesignerScreen::showSnackBar(const QString& text) {
    PosSnackBar::show(this, text);
}

void ReceiptDesignerScreen::close() {
    if (_close) _close();
}

const AppLocalizations& ReceiptDesignerScreen::l10n() const {
    return appL10n();
}

void ReceiptDesignerScreen::build() {
    setObjectName(QStringLiteral("ReceiptDesignerScreen"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    ReceiptDesignerState& s = *_state;

    _box = new QWidget(this);
    _box->setObjectName(QStringLiteral("designer.dialog"));
    _box->setAutoFillBackground(true);
    // The backslash escapes the dot in the object name, since a bare dot in a style sheet selector
    // would begin a class name. Selecting by name also keeps the border off the child widgets.
    _box->setStyleSheet(QStringLiteral("QWidget#designer\\.dialog { background: #1E1E1E; border: 1px solid #7F7F7F; }"));
    auto* outer = new QVBoxLayout(_box);
    outer->setContentsMargins(12, 8, 12, 12);
    outer->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(designerLabel(pickText(QStringLiteral("Thiết kế mẫu hóa đơn"), QStringLiteral("Design invoice template"),
                                             QStringLiteral("Concevoir modèle de facture")),
                                    _box, 18, true));
    header->addStretch();
    header->addWidget(new V1CloseButton([this] { _state->_close(); }, _box));
    outer->addLayout(header);

    auto* main = new QHBoxLayout;
    main->setSpacing(10);
    outer->addLayout(main, 1);

    // The template list.
    _list = new QWidget(_box);
    _list->setFixedWidth(210);
    auto* list = new QVBoxLayout(_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(6);
    list->addWidget(designerLabel(pickText(QStringLiteral("Mẫu hóa đơn thiết kế"), QStringLiteral("Design invoice templates"),
                                           QStringLiteral("Modèles de facture concevoir")),
                                  _list, 13, true));
    _invoiceItem = new DesignerTemplateItem(QString(), false, false, [this] {
        // The entry is looked up when tapped, not captured, so the row opens whatever the state
        // then holds; without an entry the tap does nothing. Label, selection and tick start blank
        // and come from refresh().
        if (_state->invoiceEntry()) _state->_handleSelect(*_state->invoiceEntry());
    }, _list);
    _invoiceItem->setObjectName(QStringLiteral("designer.item.Invoice"));
    list->addWidget(_invoiceItem);
    list->addSpacing(8);
    _secondTitle = designerLabel(QString(), _list, 13, true);
    list->addWidget(_secondTitle);
    _secondItem = new DesignerTemplateItem(QString(), false, false, [this] {
        if (_state->secondEntry()) _state->_handleSelect(*_state->secondEntry());
    }, _list);
    list->addWidget(_secondItem);
    list->addStretch();
    main->addWidget(_list);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    main->addLayout(right, 1);

    // Toolbar, row 1.
    auto* row1 = _row1 = new QHBoxLayout;
    row1->setSpacing(6);
    row1->addWidget(designerLabel(pickText(QStringLiteral("Khổ giấy"), QStringLiteral("Paper size"), QStringLiteral("Taille de papier")), _box));
    _paper = new V1Dropdown(QStringLiteral("K80"),
                            {{QStringLiteral("K80"), QStringLiteral("K80")}, {QStringLiteral("K58"), QStringLiteral("K58")}},
                            [this](const QVariant& v) {
                                if (!v.toString().isEmpty()) _state->_changePaper(v.toString());
                            },
                            32, _box);
    _paper->setObjectName(QStringLiteral("designer.paper"));
    _paper->setFixedWidth(80);
    row1->addWidget(_paper);
    row1->addWidget(designerLabel(pickText(QStringLiteral("Số dòng"), QStringLiteral("Number line"), QStringLiteral("Nombre de ligne")), _box));
    _numberLine = new V1Dropdown(
        2,
        {{2, pickText(QStringLiteral("2 dòng"), QStringLiteral("2 lines"), QStringLiteral("2 lignes"))},
         {1, pickText(QStringLiteral("1 dòng"), QStringLiteral("1 line"), QStringLiteral("1 ligne"))}},
        [this](const QVariant& v) {
            if (v.isValid()) _state->setNumberLine(v.toInt());
        },
        32, _box);
    _numberLine->setObjectName(QStringLiteral("designer.numberLine"));
    _numberLine->setFixedWidth(104);  // "2 lignes" whole
    row1->addWidget(_numberLine);
    row1->addWidget(designerLabel(pickText(QStringLiteral("Phông chữ"), QStringLiteral("Font"), QStringLiteral("Police")), _box));
    QList<V1MenuItem> families;
    for (const QString& family : designerFontFamilies()) families.append({family, family});
    _font = new V1Dropdown(QStringLiteral("Segoe UI"), families,
                           [this](const QVariant& v) {
                               if (!v.toString().isEmpty()) _state->setFontFamily(v.toString());
                           },
                           32, _box);
    _font->setObjectName(QStringLiteral("designer.font"));
    _font->setFixedWidth(150);
    row1->addWidget(_font);
    // The stretch pushes what follows to the right edge. Row 2 ends in one too, so Print test and
    // Save stay right-aligned when placeActions() moves them there.
    row1->addStretch();
    _printTest = new V1Button(pickText(QStringLiteral("In thử"), QStringLiteral("Print test"), QStringLiteral("Imprimer")),
                              [this] { _state->_printTest(); }, {}, _box);
    _printTest->setObjectName(QStringLiteral("designer.printTest"));
    row1->addWidget(_printTest);
    _save = new V1Button(pickText(QStringLiteral("Lưu"), QStringLiteral("Save"), QStringLiteral("Sauvegarder")),
                         [this] { _state->_save(); }, {}, _box);
    _save->setObjectName(QStringLiteral("designer.save"));
    row1->addWidget(_save);
    right->addLayout(row1);

    // Toolbar, row 2.
    auto* row2 = _row2 = new QHBoxLayout;
    row2->setSpacing(6);
    row2->addWidget(designerLabel(pickText(QStringLiteral("Cỡ chữ"), QStringLiteral("Font size"), QStringLiteral("Taille de police")), _box));
    _fontSize = new V1Dropdown(
        10.0,
        {{10.0, pickText(QStringLiteral("Nhỏ"), QStringLiteral("Small"), QStringLiteral("Petit"))},
         {12.0, pickText(QStringLiteral("Vừa"), QStringLiteral("Medium"), QStringLiteral("Médium"))},
         {14.0, pickText(QStringLiteral("To"), QStringLiteral("Large"), QStringLiteral("Large"))}},
        [this](const QVariant& v) {
            if (v.isValid()) _state->setFontSize(v.toDouble());
        },
        32, _box);
    _fontSize->setObjectName(QStringLiteral("designer.fontSize"));
    _fontSize->setFixedWidth(110);  // "Medium" whole
    row2->addWidget(_fontSize);
    // Makes a toggle and appends it to row 2, so the order of the calls below is the order on
    // screen. A tap does not light the toggle itself; refresh() does that from the selected line.
    const auto toggle = [this, row2](DesignerToggle::Glyph glyph, const QString& letter, const QString& key,
                                     std::function<void()> tap) {
        auto* t = new DesignerToggle(glyph, letter, std::move(tap), _box);
        t->setObjectName(key);
        row2->addWidget(t);
        return t;
    };
    _bold = toggle(DesignerToggle::Glyph::text, QStringLiteral("B"), QStringLiteral("designer.bold"), [this] { _state->toggleBold(); });
    _italic = toggle(DesignerToggle::Glyph::text, QStringLiteral("I"), QStringLiteral("designer.italic"), [this] { _state->toggleItalic(); });
    _underline = toggle(DesignerToggle::Glyph::text, QStringLiteral("U"), QStringLiteral("designer.underline"),
                        [this] { _state->toggleUnderline(); });
    row2->addSpacing(8);
    _alignLeft = toggle(DesignerToggle::Glyph::alignLeft, QString(), QStringLiteral("designer.align.Left"),
                        [this] { _state->setAlignment(QStringLiteral("Left")); });
    _alignCenter = toggle(DesignerToggle::Glyph::alignCenter, QString(), QStringLiteral("designer.align.Center"),
                          [this] { _state->setAlignment(QStringLiteral("Center")); });
    _alignRight = toggle(DesignerToggle::Glyph::alignRight, QString(), QStringLiteral("designer.align.Right"),
                         [this] { _state->setAlignment(QStringLiteral("Right")); });
    row2->addStretch();
    right->addLayout(row2);

    // Body.
    _message = designerLabel(QString(), _box, 14);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    right->addWidget(_message, 1);
    _scroll = new QScrollArea(_box);
    // The frame draws no focus: Tab goes to the controls it holds.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setObjectName(QStringLiteral("designer.scroll"));
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea#designer\\.scroll { background: #2B2B2B; }"));
    // The body gets no parent because setWidget() below hands it to the scroll area. It has no
    // layout either: layoutBody() places the canvas and preview and fixes the body's size, from
    // which the scroll range follows.
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("designer.body"));
    _body->setAutoFillBackground(true);
    QPalette bodyPalette = _body->palette();
    bodyPalette.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    _body->setPalette(bodyPalette);
    _canvas = new DesignerCanvas(s, _body);
    _preview = new DesignerPreview(s, _body);
    _scroll->setWidget(_body);
    right->addWidget(_scroll, 1);

    connect(&s, &ReceiptDesignerState::templateReplaced, this, [this] { _canvas->rebuild(); });
    connect(&s, &ReceiptDesignerState::changed, this, [this] { refresh(); });
    refresh();
}

// Copies the state into the widgets and can be repeated freely after build(), as it reads
// everything afresh. The toolbar sends nothing back while this runs: combos are set with their
// signals blocked, and setOn() on a toggle does not run its tap action.
void ReceiptDesignerScreen::refresh() {
    ReceiptDesignerState& s = *_state;
    const std::optional<TemplateBill>& bill = s.workingTemplate();
    const bool working = bill.has_value();
    const AppLocalizations& l = appL10n();

    _secondTitle->setText(s.secondType() == TemplateType::temporary
                              ? l.pick(QStringLiteral("Mẫu tạm tính thiết kế"), QStringLiteral("Design temporary templates"),
                                       QStringLiteral("Modèles temporaire concevoir"))
                              : l.pick(QStringLiteral("Mẫu đơn hàng thiết kế"), QStringLiteral("Design order templates"),
                                       QStringLiteral("Commande modèles concevoir")));
    _secondItem->setObjectName(QStringLiteral("designer.item.") + templateTypeKey(s.secondType()));
    const auto showItem = [&](DesignerTemplateItem* item, const std::optional<DesignerEntry>& entry) {
        item->setVisible(entry.has_value());
        if (entry) item->setState(s.templateItemLabel(*entry), working && s.selectedType() == entry->type, entry->saved);
    };
    showItem(_invoiceItem, s.invoiceEntry());
    showItem(_secondItem, s.secondEntry());

    const auto setCombo = [](V1Dropdown* combo, const QVariant& value) {
        // Blocking the signals keeps a value copied from the state from being reported as the
        // user's choice. If findData() has no match it returns -1, and the combo shows no
        // selection.
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(combo->findData(value));
    };
    for (QWidget* w : std::initializer_list<QWidget*>{_paper, _font, _fontSize, _printTest, _bold, _italic, _underline,
                                                      _alignLeft, _alignCenter, _alignRight}) {
        w->setEnabled(working);
    }
    _save->setEnabled(working && !s.saving());
    if (working) {
        setCombo(_paper, bill->paperSize);
        const NumberLineRule rule = numberLineRule(*bill);
        _numberLine->setEnabled(rule.choosable);
        // Counts other than 1 and 2 become an invalid QVariant, which matches neither entry, so
        // the combo goes blank instead of showing a false count.
        setCombo(_numberLine, bill->numberLine == 1 || bill->numberLine == 2 ? QVariant(bill->numberLine) : QVariant());
        // A template may name a family that is not on offer. It is added before setCombo() so that
        // the lookup finds it, and it stays in the list afterwards. The blocker covers the
        // insertion, since adding to an empty combo box selects the new item by itself.
        if (_font->findData(bill->fontFamily) < 0) {
            const QSignalBlocker block(_font);
            _font->addItem(bill->fontFamily, bill->fontFamily);
        }
        setCombo(_font, bill->fontFamily);
        setCombo(_fontSize, s.fontSizeValue());
    } else {
        _numberLine->setEnabled(false);
    }
    const std::optional<TemplateLine> line = s.selectedTemplateLine();
    _bold->setOn(line && line->bold);
    _italic->setOn(line && line->italic);
    _underline->setOn(line && line->underline);
    const QString align = line ? line->horizontalAlignment : QString();
    _alignLeft->setOn(line && align == u"Left");
    _alignCenter->setOn(line && align == u"Center");
    // Right is the fallback: a line aligned as anything but Left or Center lights it. With no
    // selected line the three stay off.
    _alignRight->setOn(line && align != u"Left" && align != u"Center");

    if (s.loading()) {
        _message->setText(l.pick(QStringLiteral("Đang tải…"), QStringLiteral("Loading…"), QStringLiteral("Chargement…")));
    } else if (!working) {
        _message->setText(l.pick(QStringLiteral("Lỗi: "), QStringLiteral("Error: "), QStringLiteral("Erreur: ")) +
                          s.loadError().value_or(QString()));
    }
    _message->setVisible(!working);
    _scroll->setVisible(working);
    _canvas->refresh();
    // layoutBody() reads the canvas size hint, so it follows the canvas refresh. The preview still
    // needs its own update(), because a new image of the same size changes no geometry and would
    // not repaint.
    layoutBody();
    _preview->update();
}

// Shares the viewport between canvas and preview, with 80 for the check column and a gap of 10.
// For a viewport of 750, half is 330 and offset 0; the preview would start at 420, but the canvas
// and gap end at 429, so it starts there. The body is then 429 + 330 = 759 wide and scrolls 9
// sideways.
void ReceiptDesignerScreen::layoutBody() {
    if (!_scroll) return;
    const int w = _scroll->viewport()->width();
    const int half = std::max(0, (w - 10 - 80) / 2);
    const int offset = std::max(0, (half - 339) / 2);
    const int canvasHeight = _canvas->sizeHint().height();
    const int previewHeight = _preview->contentHeight();
    const int height = std::max(canvasHeight, previewHeight);
    _canvas->setGeometry(offset, 0, 339 + 80, canvasHeight);
    // The preview never covers the canvas (its checks at the right end): in
    // a narrow window it starts after the canvas and the body scrolls sideways.
    const int previewLeft = std::max(half + 80 + 10, offset + 339 + 80 + 10);
    // Running the preview down to the body's end lets its white strip reach as far as the canvas
    // when the receipt is shorter.
    _preview->setGeometry(previewLeft, 0, half, std::max(previewHeight, height));
    _body->setFixedSize(std::max({w, 10, previewLeft + half}), height);
}

void ReceiptDesignerScreen::placeActions() {
    // Print test and Save close row 1 while it has room for them; with longer
    // labels (French) they close row 2, which has room to spare.
    const QMargins margins = _box->layout()->contentsMargins();
    // The last 10 is the spacing between the list and the right column set in build(). At the full
    // box width of 1000 the room is 1000 - 24 - 210 - 10 = 756.
    const int room = _box->width() - margins.left() - margins.right() - _list->width() - 10;
    const bool inRow1 = _row1->indexOf(_save) >= 0;
    int needed = _row1->sizeHint().width();
    // Buttons standing in row 2 are missing from row 1's hint, so their widths and two gaps are
    // added. The sum then does not depend on where they stand, which keeps the choice from
    // flipping back and forth at one width.
    if (!inRow1) needed += _printTest->sizeHint().width() + _save->sizeHint().width() + 2 * _row1->spacing();
    const bool fits = needed <= room;
    if (fits == inRow1) return;
    QHBoxLayout* from = fits ? _row2 : _row1;
    QHBoxLayout* to = fits ? _row1 : _row2;
    for (V1Button* button : {_printTest, _save}) {
        from->removeWidget(button);
        to->addWidget(button);
    }
}

void ReceiptDesignerScreen::resizeEvent(QResizeEvent*) {
    // At least 10 stay free on each side, and the dialog stops growing at 1000 × 745: a page 900
    // wide gives 880.
    const QSize size(std::min(1000, width() - 20), std::min(745, height() - 20));
    _box->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    placeActions();
    // The body waits one turn of the event loop because the viewport gets its final width once the
    // box's layout has run; measured now, it could still be the old one.
    QTimer::singleShot(0, this, [this] { layoutBody(); });
}

void ReceiptDesignerScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 140));  // the page below shows through
}

void ReceiptDesignerScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the state, like the header's close button, and is accepted so that
        // it does not travel on to a parent.
        _state->_close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vyk
