// Renders every kit control in its states to build/<preset>/screens/kit/ in
// Vietnamese, English and French, for review by eye.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "kit_test_support.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/kit_icons.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/product_image_cache.h"
#include "ui/widgets/product_search_field.h"
#include "ui/widgets/product_suggestion_model.h"
#include "ui/widgets/product_tile.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/swipe_tabs.h"
#include "ui/widgets/v1_bar_icon.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_decimal_input_formatter.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_nav_strip.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_pick_with_create.h"
#include "ui/widgets/v1_picker_field.h"
#include "ui/widgets/v1_quick_button.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_switch.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {
namespace {

using test::pump;

// A dark sheet like the sale screens' background.
std::unique_ptr<QWidget> sheet(QSize size) {
    auto widget = std::make_unique<QWidget>();
    // Makes Qt fill the widget with the palette's Window colour, so the dark background set below
    // is painted under the controls.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(0x1A, 0x1A, 0x1A));
    widget->setPalette(palette);
    widget->resize(size);
    return widget;
}

QLabel* caption(const QString& text) {
    // Built without a parent; the layout it is added to hands it to the page, which then deletes
    // it.
    auto* label = new QLabel(text);
    label->setFont(kitFont(12));
    label->setStyleSheet(QStringLiteral("color: #9A9A9A;"));
    return label;
}

QString picture(QColor colour, int seed) {
    // A new QImage holds undefined pixels, so the gradient must cover the whole rectangle before
    // anything else is drawn.
    QImage image(160, 120, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 160, 120);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour.darker(160));
    painter.fillRect(image.rect(), fill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.setPen(Qt::NoPen);
    // The seed shifts the circle so that pictures differ in shape as well as colour: seeds 0, 1
    // and 2 put its centre at x = 50, 63 and 76. The remainder keeps the shift below 60.
    painter.drawEllipse(QPointF(50 + seed * 13 % 60, 60), 30, 30);
    // Painting must be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A data URL lets the tile load its picture from the string itself, with no file or network
    // behind it.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The parameter is a language code that both sets the language for the whole test and ends the
// picture's file name. A test builds its widgets after SetUp(), shows them, puts them into the
// wanted state and calls save() last.
class KitGallery : public ::testing::TestWithParam<const char*> {
protected:
    // The scope is held by the fixture, not by a local, so the language lasts through the test
    // body and ends with the fixture.
    void SetUp() override { language = std::make_unique<test::LanguageScope>(QString::fromLatin1(GetParam())); }
    /// Renders `widget` to screens/kit/<base>_<language>.png, checked for cut
    /// text and for its language.
    bool save(QWidget* widget, const char* base) const {
        // Lets pending layout, focus and paint events run, so a state set just before the call is
        // in the picture.
        pump();
        return test::savePicture(widget, QStringLiteral("kit"), QString::fromLatin1(base),
                                 QString::fromLatin1(GetParam()));
    }
    std::unique_ptr<test::LanguageScope> language;
};

TEST_P(KitGallery, Buttons) {
    auto page = sheet(QSize(760, 430));
    auto* grid = new QGridLayout(page.get());
    grid->setSpacing(12);
    const QStringList states = {QStringLiteral("normal"), QStringLiteral("hover"), QStringLiteral("pressed"),
                                QStringLiteral("focused"), QStringLiteral("disabled")};
    QList<V1Button*> row;
    for (int i = 0; i < states.size(); ++i) {
        grid->addWidget(caption(states[i]), 0, i);
        // The fifth button gets an empty handler in place of one that does nothing, and that is
        // how its disabled state comes about; no setEnabled() call is made.
        auto* button = new V1Button(
            appL10n().pick(QStringLiteral("Thanh toán"), QStringLiteral("Pay"), QStringLiteral("Payer")), i == 4 ? V1Button::Handler{} : [] {});
        grid->addWidget(button, 1, i);
        row << button;
    }
    const struct {
        const char* name;
        const V1Gradient& gradient;
    } faces[] = {{"kDialogBtnGradient", pos_palette::kDialogBtnGradient()},
                 {"kDeleteGradient", pos_palette::kDeleteGradient()},
                 {"kPayNormalGradient", pos_palette::kPayNormalGradient()},
                 {"kPayGradient", pos_palette::kPayGradient()},
                 {"kSaveGradient", pos_palette::kSaveGradient()},
                 {"kBottomBarGradient", pos_palette::kBottomBarGradient()},
                 {"kRestBtnGradient", pos_palette::kRestBtnGradient()},
                 {"kRestDeleteGradient", pos_palette::kRestDeleteGradient()},
                 {"kRestPrintGradient", pos_palette::kRestPrintGradient()},
                 {"kKitchenGradient", pos_palette::kKitchenGradient()}};
    int at = 0;
    // Each gradient is shown on a button labelled with its own constant, so a wrong colour can be
    // traced to its name from the picture.
    for (const auto& face : faces) {
        // Black text goes on faces whose top colour has a lightness above 170, white on the
        // others, so that the labels stay readable. Just the top colour decides.
        const bool light = face.gradient.top.lightness() > 170;
        auto* button = new V1Button(
            QString::fromLatin1(face.name).mid(1).replace(QStringLiteral("Gradient"), QString()), [] {},
            V1ButtonStyle{
                .gradient = face.gradient, .textColor = light ? QColor(Qt::black) : QColor(Qt::white), .fontSize = 13});
        // Five to a row below the captions and states: the ten faces fill rows 2 and 3, for
        // example number 7 in row 3, column 2.
        grid->addWidget(button, 2 + at / 5, at % 5);
        ++at;
    }
    grid->addWidget(new V1CloseButton([] {}), 4, 0);
    // Two columns are still too narrow for this text, which shows how a label is shortened beside
    // a leading image.
    grid->addWidget(new V1Button(
                        QStringLiteral("A very long label that does not fit"), [] {},
                        V1ButtonStyle{.leadingImage = kitIcon(kKeyboardIconAsset, QSize(22, 22))}),
                    4, 1, 1, 2);
    grid->addWidget(new V1BarIcon(
                        kKeyboardIconAsset, QStringLiteral("Keyboard"), [] {}, true),
                    5, 0);
    grid->addWidget(new V1BarIcon(
                        kCalendarIconAsset, QStringLiteral("Calendar"), [] {}, false),
                    5, 1);
    grid->addWidget(new V1KeyboardButton, 5, 2);
    // The empty row below takes the spare height, so the rows above keep their natural size.
    grid->setRowStretch(6, 1);
    page->show();
    pump();
    // The hover state is produced by an enter event sent straight to the button, which keeps the
    // picture independent of where the real pointer is. The three states are set after show(),
    // since focus needs a visible window.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(row[1], &enter);
    // The button is left down without a release, so it is drawn pressed and its handler does not
    // run.
    row[2]->setDown(true);
    row[3]->setFocus();
    EXPECT_TRUE(save(page.get(), "buttons"));
}

TEST_P(KitGallery, FormControls) {
    auto page = sheet(QSize(640, 560));
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(20, 20, 20, 20);
    auto* nameInput = new V1TextInput(V1TextInputOptions{.text = QStringLiteral("Cà phê sữa đá")});
    column->addWidget(new V1FormRow(appL10n().pick(QStringLiteral("Tên"), QStringLiteral("Name"), QStringLiteral("Nom")), nameInput, true));
    // This validator returns its message for whatever text it gets, so the field is sure to be
    // invalid.
    auto* invalid = new V1TextInput(V1TextInputOptions{.validator = [](const QString&) -> std::optional<QString> {
        return pickText(QStringLiteral("Không được để trống"), QStringLiteral("Must not be empty"), QStringLiteral("Ne doit pas être vide"));
    }});
    // Validation has to be asked for here, because nothing is typed or saved that could bring the
    // message into the picture.
    invalid->validate();
    column->addWidget(new V1FormRow(appL10n().pick(QStringLiteral("Mã"), QStringLiteral("Code"), QStringLiteral("Code")), invalid, true));
    // The price carries the rule for two decimals and a value that uses both, while the cost
    // beside it is a plain field.
    auto* price = new V1TextInput(
        V1TextInputOptions{.text = QStringLiteral("25000.50"), .inputRule = new V1DecimalInputFormatter(2, false)});
    auto* cost = new V1TextInput(V1TextInputOptions{.text = QStringLiteral("18000")});
    column->addWidget(
        new V1FormRow(appL10n().pick(QStringLiteral("Giá bán"), QStringLiteral("Price"), QStringLiteral("Prix")),
                      new V1FieldPair(price, appL10n().pick(QStringLiteral("Giá vốn"), QStringLiteral("Cost"), QStringLiteral("Coût")), cost)));
    column->addWidget(
        new V1FormRow(appL10n().pick(QStringLiteral("Đơn vị"), QStringLiteral("Unit"), QStringLiteral("Unité")),
                      new V1PickWithCreate(
                          QStringLiteral("Ly"), {QStringLiteral("Chai"), QStringLiteral("Hộp")}, [](auto) {},
                          appL10n().pick(QStringLiteral("Thêm đơn vị"), QStringLiteral("Add unit"), QStringLiteral("Ajouter une unité")), [] {})));
    column->addWidget(new V1FormRow(QStringLiteral("Dropdown"),
                                    new V1Dropdown(1, {{1, QStringLiteral("A")}, {2, QStringLiteral("B")}}, {}, 32)));
    column->addWidget(
        new V1FormRow(appL10n().pick(QStringLiteral("Ngày sinh"), QStringLiteral("Birthday"), QStringLiteral("Date de naissance")),
                      new V1PickerField(
                          appL10n().pick(QStringLiteral("Chọn ngày"), QStringLiteral("Pick a date"), QStringLiteral("Choisir une date")), [] {}, true)));
    column->addWidget(
        new V1FormRow(appL10n().pick(QStringLiteral("Loại"), QStringLiteral("Kind"), QStringLiteral("Type")),
                      new V1RadioRow(1,
                                     {{1, appL10n().pick(QStringLiteral("Bán lẻ"), QStringLiteral("Retail"), QStringLiteral("Détail"))},
                                      {2, appL10n().pick(QStringLiteral("Bán sỉ"), QStringLiteral("Wholesale"), QStringLiteral("Gros"))}},
                                     [](const QVariant&) {})));
    auto* switches = new QWidget;
    // Three switches share one form row: on, off with the focus, and on with an empty handler
    // instead of one that does nothing.
    auto* switchRow = new QHBoxLayout(switches);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(16);
    switchRow->addWidget(new V1Switch(true, [](bool) {}));
    auto* focusedSwitch = new V1Switch(false, [](bool) {});
    switchRow->addWidget(focusedSwitch);
    switchRow->addWidget(new V1Switch(true, {}));
    switchRow->addStretch(1);
    column->addWidget(new V1FormRow(appL10n().pick(QStringLiteral("Hiển thị"), QStringLiteral("Visible"), QStringLiteral("Visible")), switches));
    column->addWidget(new V1FormDivider);
    column->addWidget(new V1FormActions([] {}, [] {}));
    // The same pair of actions once more with the optional flag set, so both forms of the row can
    // be compared in one picture.
    column->addWidget(new V1FormActions([] {}, [] {}, true));
    column->addStretch(1);
    page->show();
    pump();
    // Focus is given after the page is shown; save() pumps again, so the focus mark is drawn in
    // time.
    focusedSwitch->setFocus();
    EXPECT_TRUE(save(page.get(), "form"));
}

TEST_P(KitGallery, Dialogs) {
    auto window = sheet(QSize(800, 560));
    auto* fill = new QVBoxLayout(window.get());
    // Large text under the dialogs makes it visible in the pictures how the screen behind an open
    // dialog looks.
    auto* under = new QLabel(QStringLiteral("Sale screen"));
    under->setStyleSheet(QStringLiteral("color: white; font-size: 40px;"));
    fill->addWidget(under, 0, Qt::AlignCenter);
    window->show();
    pump();
    // Each dialog must be closed before the next one opens, or the later pictures would show a
    // stack of them. Escape goes to the focused widget, so this also proves that every dialog here
    // takes the keys and can be left by Escape.
    auto close = [&] {
        test::pressFocused(Qt::Key_Escape);
        pump();
        EXPECT_FALSE(V1OverlayStack::of(window.get())->isDialogOpen());
    };
    {
        // The pending result is kept in a local of the block, so it outlives both the picture and
        // the closing of its dialog.
        auto p = test::start(showV1Confirm(window.get(),
                                           pickText(QStringLiteral("Xoá dòng này khỏi hoá đơn?"),
                                                    QStringLiteral("Remove this line from the invoice?"), QStringLiteral("Retirer cette ligne de la facture ?")),
                                           pickText(QStringLiteral("Xác nhận"), QStringLiteral("Confirm"), QStringLiteral("Confirmer"))));
        EXPECT_TRUE(save(window.get(), "dialog_confirm"));
        close();
    }
    {
        // The long label for the yes button checks that a dangerous choice can be spelled out in
        // each language without being cut.
        auto p = test::start(showV1Confirm(
            window.get(),
            pickText(QStringLiteral("Xoá bàn 12 và hai đơn của bàn?"), QStringLiteral("Delete table 12 and its two orders?"),
                     QStringLiteral("Supprimer la table 12 et ses deux commandes ?")),
            pickText(QStringLiteral("Xoá"), QStringLiteral("Delete"), QStringLiteral("Supprimer")),
            V1ConfirmLabels{.danger = true,
                            .yesLabel = pickText(QStringLiteral("Xoá bàn và đơn"),
                                                 QStringLiteral("Delete the table and every order on it"), QStringLiteral("Supprimer la table et ses commandes"))}));
        EXPECT_TRUE(save(window.get(), "dialog_confirm_danger"));
        close();
    }
    {
        // asDone() adapts the message's return type to what start() accepts; the confirm and
        // prompt calls are passed in directly.
        auto p = test::start(test::asDone(showV1Message(
            window.get(), pickText(QStringLiteral("Đã lưu hoá đơn."), QStringLiteral("The invoice was saved."), QStringLiteral("La facture a été enregistrée.")),
            pickText(QStringLiteral("Thông báo"), QStringLiteral("Notice"), QStringLiteral("Information")))));
        EXPECT_TRUE(save(window.get(), "dialog_message"));
        close();
    }
    {
        auto p = test::start(showV1NamePrompt(window.get(),
                                              pickText(QStringLiteral("Đơn vị bán"), QStringLiteral("Sale unit"), QStringLiteral("Unité de vente")),
                                              pickText(QStringLiteral("Thêm đơn vị"), QStringLiteral("Add unit"), QStringLiteral("Ajouter une unité"))));
        // Typing into the focus widget without looking the field up shows that the prompt puts the
        // cursor into its field on opening.
        test::typeText(QApplication::focusWidget(), QStringLiteral("Thung"));
        EXPECT_TRUE(save(window.get(), "dialog_name_prompt"));
        close();
    }
    {
        // The builder receives the route and returns the dialog's widget, the general way in for a
        // dialog that has no ready-made show function.
        auto p = test::start(showV1DialogAny(window.get(), [](V1DialogRoute& route) -> QWidget* {
            return makeV1AlertDialog(
                route,
                V1AlertOptions{.title = pickText(QStringLiteral("Không in được"), QStringLiteral("Printing failed"), QStringLiteral("Échec de l’impression")),
                               .plainText = pickText(QStringLiteral("Máy in bếp không phản hồi. Kiểm tra giấy và "
                                                                    "dây cáp rồi thử lại."),
                                                     QStringLiteral("The kitchen printer does not answer. Check "
                                                                    "its paper and cable, then try again."),
                                                     QStringLiteral("L’imprimante de cuisine ne répond pas. "
                                                                    "Vérifiez le papier et le câble, puis réessayez."))});
        }));
        EXPECT_TRUE(save(window.get(), "dialog_alert"));
        close();
    }
}

TEST_P(KitGallery, NavigationStrip) {
    auto page = sheet(QSize(520, 120));
    auto* column = new QVBoxLayout(page.get());
    const QStringList names = {QStringLiteral("Cà phê"),     QStringLiteral("Trà"),  QStringLiteral("Nước ép"),
                               QStringLiteral("Sinh tố"),    QStringLiteral("Bánh"), QStringLiteral("Món chính"),
                               QStringLiteral("Tráng miệng")};
    // Builds fresh buttons on each call because a widget can sit in one strip only. The remainder
    // would repeat the names if more than seven were asked for.
    auto chips = [&](int count) {
        QList<QWidget*> items;
        for (int i = 0; i < count; ++i)
            items << new V1Button(
                names[i % names.size()], [] {}, V1ButtonStyle{.height = 32, .minWidth = 90});
        return items;
    };
    // Three chips at least 90 wide need about 270 pixels and fit the 520 wide page; the seven
    // below need 630 or more and do not, so the picture shows the strip both with and without
    // overflow.
    column->addWidget(new V1NavStrip(chips(3), V1NavStrip::Options{.background = QColor(0x23, 0x23, 0x23)}));
    column->addWidget(new V1NavStrip(chips(7), V1NavStrip::Options{.background = QColor(0x23, 0x23, 0x23)}));
    column->addStretch(1);
    page->show();
    pump();
    EXPECT_TRUE(save(page.get(), "nav_strip"));
}

TEST_P(KitGallery, TilesAndSearchField) {
    // The cache is one shared instance, so it is emptied first; otherwise images left by an
    // earlier test or language could decide what is drawn.
    ProductImageCache::instance().reset();
    auto page = sheet(QSize(760, 560));
    auto* column = new QVBoxLayout(page.get());
    std::vector<Product> products;
    const char* names[] = {"Cà phê sữa đá", "Trà đào cam sả", "Bánh mì thịt nướng đặc biệt thêm pate", "Nước suối"};
    auto* tiles = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* tile = new QWidget;
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(0, 0, 0, 0);
        tileColumn->setSpacing(0);
        // The fourth product has no image, which shows the tile's look without one. The other
        // three take hues 0, 90 and 180, so they are easy to tell apart.
        const QString image = i == 3 ? QString() : picture(QColor::fromHsv(i * 90, 160, 200), i);
        // The prices run 15000, 22000, 29000 and 36000, and the same formula below gives the
        // product behind the tile its price.
        auto* tileImage = new ProductTileImage(image, defaultPriceText(Decimal(15000 + i * 7000)));
        tileImage->setFixedSize(150, 110);
        tileColumn->addWidget(tileImage);
        // The names mix short and long ones; the third does not fit on one line of a 150 wide
        // tile.
        tileColumn->addWidget(new ProductTileName(QString::fromUtf8(names[i])));
        tile->setFixedWidth(150);
        tiles->addWidget(tile, 0, i);
        Product p;
        p.productId = QString::number(i);
        // The number is padded with zeros to three digits: index 2 gives "SP002".
        p.productCode = QStringLiteral("SP%1").arg(i, 3, 10, QLatin1Char('0'));
        p.productName = QString::fromUtf8(names[i]);
        p.price = Decimal(15000 + i * 7000);
        products.push_back(p);
    }
    auto* fallback = new QLabel(pickText(QStringLiteral("Chưa có ảnh"), QStringLiteral("No photo"), QStringLiteral("Pas de photo")));
    fallback->setAlignment(Qt::AlignCenter);
    fallback->setStyleSheet(QStringLiteral("background: #333; color: white; font-size: 13px;"));
    // The empty image string makes the photo show the fallback label it was given.
    auto* photo = new ProductPhoto(QString(), fallback);
    photo->setFixedSize(110, 110);
    tiles->addWidget(photo, 0, 4);
    column->addLayout(tiles);
    ProductSearchFieldOptions options;
    for (int i = 0; i < 40; ++i) {
        // Copies one of the four base products by value before push_back() may move the vector's
        // storage. The names repeat in turn, while id, code and price are made new.
        Product p = products[std::size_t(i % 4)];
        // Ids start at 100 to stay clear of the base products' 0 to 3.
        p.productId = QString::number(100 + i);
        p.productCode = QStringLiteral("CF%1").arg(i, 3, 10, QLatin1Char('0'));
        p.price = Decimal(12000 + i * 1500);
        products.push_back(p);
    }
    // Built after the last product is added, since the index is made from the list as it stands at
    // this point.
    options.products = ProductSearchIndex(products);
    auto* field = new ProductSearchField(std::move(options));
    column->addWidget(field);
    column->addStretch(1);
    page->show();
    pump();
    field->lineEdit()->setFocus();
    // Typed without accents to find "Cà phê sữa đá". That name occurs eleven times, once among the
    // four base products and ten times among the forty copies, so the list has plenty to show.
    test::typeText(field->lineEdit(), QStringLiteral("ca phe"));
    // Down moves into the suggestions, so the picture has a highlighted row as well as the open
    // list.
    test::press(field->lineEdit(), Qt::Key_Down);
    EXPECT_TRUE(field->suggestionsShown());
    EXPECT_TRUE(save(page.get(), "tiles_and_search"));
}

TEST_P(KitGallery, NarrowToolbarAtTwoWidths) {
    // The same toolbar is built anew for each width, because the row takes over its widgets and
    // goes with its page.
    for (int width : {900, 420}) {
        auto page = sheet(QSize(width, 64));
        auto* row = new QHBoxLayout(page.get());
        row->setContentsMargins(8, 6, 8, 6);
        QList<QWidget*> items;
        auto* store = new KitElidedLabel(QStringLiteral("CH-0012 · Quận 1"), kitFont(18), Qt::white);
        // The store name is wrapped so that it gives up its width before the buttons do when space
        // runs short.
        items << new ShrinkFirst(store);
        items << new V1Button(pickText(QStringLiteral("Lưu tạm"), QStringLiteral("Hold"), QStringLiteral("Mettre en attente")), [] {});
        items << new V1Button(pickText(QStringLiteral("Khách hàng"), QStringLiteral("Customer"), QStringLiteral("Client")), [] {});
        items << new V1Button(
            pickText(QStringLiteral("Thanh toán"), QStringLiteral("Pay"), QStringLiteral("Payer")), [] {},
            V1ButtonStyle{.gradient = pos_palette::kPayNormalGradient(), .minWidth = 110});
        // Passed apart from the other items, as the row's own second argument.
        auto* gear = new V1Button(
            QStringLiteral("⚙"), [] {}, V1ButtonStyle{.minWidth = 44});
        row->addWidget(new NarrowToolbarRow(items, gear));
        page->show();
        pump();
        // The limit of 500 just separates the two widths to name the picture: 900 gives the wide
        // one, 420 the narrow one.
        EXPECT_TRUE(save(page.get(), width > 500 ? "toolbar_wide" : "toolbar_narrow"));
    }
}

TEST_P(KitGallery, SwipeTabsAndHoveredArrow) {
    auto page = sheet(QSize(520, 200));
    auto* column = new QVBoxLayout(page.get());
    QList<QWidget*> chips;
    // Eight chips of at least 90 need 720 pixels on a 520 wide page, so the strip overflows and
    // its right arrow has a use.
    for (int i = 0; i < 8; ++i)
        chips << new V1Button(
            pickText(QStringLiteral("Khu %1"), QStringLiteral("Area %1"), QStringLiteral("Zone %1")).arg(i + 1), [] {},
            V1ButtonStyle{.height = 32, .minWidth = 90});
    auto* strip = new V1NavStrip(chips, V1NavStrip::Options{.background = QColor(0x23, 0x23, 0x23)});
    column->addWidget(strip);
    // Three pages, opened at index 1. The builder gets an index counted from 0 and the label adds
    // one, so the page in the picture reads as number 2.
    auto* tabs = new SwipeTabs(
        3, 1, [](int) {},
        [](int page) -> QWidget* {
            auto* label = new QLabel(pickText(QStringLiteral("Trang %1"), QStringLiteral("Page %1"), QStringLiteral("Page %1")).arg(page + 1));
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: white; background: #2D2D2D; font-size: 20px;"));
            return label;
        });
    column->addWidget(tabs, 1);
    page->show();
    pump();
    // The arrow is a private part of the strip, so it is looked up by its object name; renaming it
    // there breaks this test.
    auto* right = strip->findChild<NavArrow*>(QStringLiteral("v1-nav-strip-right"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(right, &enter);
    // Checks that the tabs still stand on their starting page after layout and the hover, before
    // the picture is taken.
    EXPECT_EQ(tabs->shownPage(), 1);
    EXPECT_TRUE(save(page.get(), "swipe_tabs_and_arrow_hover"));
}

// Runs each of the seven tests above once per language, 21 runs in all. The codes must be ones
// LanguageScope accepts, and a new one also needs its own text wherever a test picks among the
// three.
INSTANTIATE_TEST_SUITE_P(Languages, KitGallery, ::testing::Values("vi", "en", "fr"));

}  // namespace
}  // namespace vyk
