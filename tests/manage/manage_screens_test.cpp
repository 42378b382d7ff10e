// The manage hub, the promotion list and the promotion dialog as widgets on a
// real database, rendered to build/<preset>/screens/manage in both languages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/sync_providers.h"
#include "data/repositories/local_product_repository.h"
#include "data/sync/customer_uploader.h"
#include "domain/gateway/product_write_gateway.h"
#include "application/providers/session_providers.h"
#include "core/session.h"
#include "application/manage/promotion_list_model.h"
#include "data/local/local_only_rows.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_promotion_repository.h"
#include "manage/manage_test_container.h"
#include "ui/screens/manage/customer_edit_dialog.h"
#include "ui/screens/manage/manage_hub_screen.h"
#include "ui/screens/manage/product_edit_dialog.h"
#include "ui/screens/manage/image_pick_field.h"
#include "ui/screens/manage/thumb_avatar.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/screens/pos/gear_menu_popup.h"
#include "application/sale/sale_screen_neighbours.h"
#include <QMenu>
#include <QPainter>
#include <QImage>
#include <QCoro/QCoroTimer>
#include "ui/screens/manage/product_manage_screen.h"
#include "ui/screens/manage/customer_manage_screen.h"
#include "application/manage/customer_manage_list_model.h"
#include "data/repositories/local_customer_repository.h"
#include "application/manage/product_manage_list_model.h"
#include "ui/screens/manage/promotion_edit_dialog.h"
#include "ui/screens/manage/promotion_manage_screen.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_picker_field.h"
#include "ui/widgets/v1_text_input.h"
#include "domain/search/vn_search_key.h"
#include "data/repositories/product_list_cache.h"
#include "ui/screens/manage/manage_list_filter.h"
#include "application/providers/database_providers.h"
#include "application/manage/manage_writes.h"
#include "widgets/kit_test_support.h"
#include "support/tab_walk.h"
#include "ui/widgets/v1_pick_with_create.h"
#include "ui/shell_test_support.h"
#include "support/fake_event_loop.h"

namespace vyk::test {
namespace {

/// Makes the picture field's chooser answer `photo` once the returned flag
/// is set, so a test can look at the field while the pick is pending.
std::shared_ptr<bool> chooseManagePhotoWhenLetGo(ImagePickField* picture, const QString& photo) {
    // The flag is shared by the test and the chooser's coroutine, so it stays valid whichever of
    // the two lets go of it first.
    auto chosen = std::make_shared<bool>(false);
    picture->setChooser([chosen, photo]() -> QCoro::Task<std::optional<QString>> {
        // Sleeping between looks leaves the event loop free to paint the busy field. 1000 steps of
        // 5 ms bound the wait to about 5 seconds, after which the photo is answered even without
        // the flag.
        for (int i = 0; i < 1000 && !*chosen; ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return photo;
    });
    return chosen;
}

/// Renders `widget` to screens/manage/<name>_<language>.png.
void saveManageScreen(QWidget* widget, const QString& name, const QString& language) {
    // Events are pumped before the picture is taken, so it shows what the test has just changed.
    pump();
    savePicture(widget, QStringLiteral("manage"), name, language);
}

/// The text of the current language among the three.
QString manageText(const char* vi, const char* en, const char* fr) {
    // The texts hold accented letters, so they are decoded as UTF-8. The order of the arguments,
    // Vietnamese, English, French, has to match that of pick().
    return appL10n().pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
}

// Gives every test a new database file in its own temporary folder and a container built on it. No
// user is signed in here; a test calls signIn() with the role it needs before it builds a screen.
class ManageScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        // No server here: products stay local and customers wait for the engine.
        container = makeManageTestContainer(database);
    }
    // May be called again within a test to change the role: the hub test goes from cashier to
    // manager and back in each language.
    void signIn(UserRole role) { signInManageTestUser(*container, role); }
    // Reads the stored promotions by subscribing to the watch and returning at once, so it relies
    // on the first list being delivered during subscribe(). The subscription ends with this
    // function, before the list it writes to could dangle.
    std::vector<PromotionProgram> storedPrograms() {
        std::vector<PromotionProgram> out;
        auto watch = LocalPromotionRepository(*database).watchAll().subscribe(
            [&out](const std::vector<PromotionProgram>& programs) { out = programs; });
        return out;
    }
    // Wraps a page in a shown, activated window so that focus and key presses reach it. The layout
    // makes the page a child of the frame; the caller owns the frame and deletes both through it.
    QWidget* window(QWidget* page) {
        auto* frame = new QWidget;
        frame->resize(900, 600);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        frame->show();
        frame->activateWindow();
        pump();
        return frame;
    }

    // Members are destroyed in reverse order: the container goes first, then the fixture's hold on
    // the database, and the folder with the database file last.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
};

// Runs the hub under two roles in each language. A cashier sees a notice in place of cards, while
// a manager gets three cards and walks them by keyboard.
TEST_F(ManageScreensTest, HubShowsCardsByPermissionAndOpensTheirRoutes) {
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        // The previous round ended signed in as manager, so the role is set back before the
        // cashier's hub is built.
        signIn(UserRole::cashier);
        std::unique_ptr<QWidget> cashier(window(new ManageHubScreen(*container, {}, {})));
        auto* none = cashier->findChild<QLabel*>(QStringLiteral("manageHubNoPermission"));
        ASSERT_NE(none, nullptr);
        EXPECT_TRUE(none->isVisible());
        saveManageScreen(cashier.get(), QStringLiteral("hub_cashier"), lang);

        signIn(UserRole::manager);
        QStringList opened;
        int backs = 0;
        std::unique_ptr<QWidget> manager(window(new ManageHubScreen(
            *container, [&opened](const QString& route) { opened << route; }, [&backs] { ++backs; })));
        // Cards are found by the start of their object names, which keeps the lookup independent
        // of the language.
        const auto cards = manager->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^manageHubCard_")));
        ASSERT_EQ(cards.size(), 3);
        // Focus is given to the hub itself, and Return then opens the products card. Two Tabs pass
        // over the middle card to the third, which Space opens, so both keys are covered.
        manager->findChild<ManageHubScreen*>()->setFocus();
        pump();
        saveManageScreen(manager.get(), QStringLiteral("hub_manager"), lang);
        pressFocused(Qt::Key_Return);
        pressFocused(Qt::Key_Tab);
        pressFocused(Qt::Key_Tab);
        pressFocused(Qt::Key_Space);
        // The exact list also shows that each key press opened one route and that Tab opened none.
        EXPECT_EQ(opened, (QStringList{"/manage/products", "/manage/promotions"}));
        pressFocused(Qt::Key_Escape);
        EXPECT_EQ(backs, 1);
    }
}

// Takes one promotion through its life in a single window: a refused save, a good save, a look at
// the editor, and the deletion. The steps build on each other, so their order matters.
TEST_F(ManageScreensTest, PromotionListAddsEditsAndDeletesByKeys) {
    signIn(UserRole::manager);
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        // The languages share one database, so the table is emptied for the list to start with its
        // empty notice even if an earlier round stopped halfway.
        database->deleteWhere(database->promotionPrograms());
        int backs = 0;
        auto* screen = new PromotionManageScreen(*container, [&backs] { ++backs; });
        std::unique_ptr<QWidget> frame(window(screen));
        // The same label is looked at again after the deletion, so the screen has to keep it while
        // the list has rows.
        auto* empty = screen->findChild<QLabel*>(QStringLiteral("promotionManageEmpty"));
        ASSERT_TRUE(empty->isVisible());
        EXPECT_TRUE(empty->text().endsWith(
            manageText("\"Thêm khuyến mãi\".", "\"Add promotion\".", "« Ajouter une promotion ».")));
        saveManageScreen(frame.get(), QStringLiteral("promotions_empty"), lang);

        // Add: the dialog opens, a name and 10 % are typed, Save stores it.
        screen->addProgram();
        pump();
        auto* name = frame->window()->findChild<V1TextInput*>(QStringLiteral("promotionName"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("Giảm 10%"));
        auto* percent = frame->findChild<V1TextInput*>(QStringLiteral("promotionPercent"));
        // A percentage above 100 is refused: 150 puts the error on the field, stores nothing and
        // leaves the dialog open. Writing 10 into that same field then lets the save through.
        percent->setText(QStringLiteral("150"));
        frame->findChild<V1Button*>(QStringLiteral("promotionSave"))->click();
        pump();
        EXPECT_EQ(percent->errorText(), manageText("Tối đa 100%", "At most 100%", "100 % au maximum"));
        saveManageScreen(frame.get(), QStringLiteral("promotion_dialog_error"), lang);
        EXPECT_TRUE(storedPrograms().empty());
        percent->setText(QStringLiteral("10"));
        frame->findChild<V1Button*>(QStringLiteral("promotionSave"))->click();
        // The new row is awaited in the list's model rather than in the database, which also shows
        // that the open screen follows the write.
        ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 1; }));
        const std::vector<PromotionProgram> stored = storedPrograms();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].discountPercent, Decimal(10));
        // A new promotion is marked as belonging to this terminal alone. The end of the round
        // checks that the mark goes with the row.
        EXPECT_TRUE(LocalOnlyRows(*database).contains(LocalOnlyRows::Kind::Promotion, stored[0].promotionId));
        pump(20);
        saveManageScreen(frame.get(), QStringLiteral("promotions_list"), lang);

        // Enter edits the current row.
        screen->list()->setFocus();
        pressFocused(Qt::Key_Return);
        pump();
        // The editor's fields carry the same object names as those of the add dialog; the
        // filled-in name shows that it was opened on the stored row.
        auto* editName = frame->findChild<V1TextInput*>(QStringLiteral("promotionName"));
        ASSERT_NE(editName, nullptr);
        EXPECT_EQ(editName->text(), QStringLiteral("Giảm 10%"));
        saveManageScreen(frame.get(), QStringLiteral("promotion_dialog_edit"), lang);
        pressFocused(Qt::Key_Escape);
        // A closed dialog may be gone already or still exist hidden, so either counts as closed.
        EXPECT_TRUE(waitUntil([&] {
            auto* open = frame->findChild<V1TextInput*>(QStringLiteral("promotionName"));
            return !open || !open->isVisible();
        }));

        // Delete asks; yes removes the row and the mark.
        screen->list()->setFocus();
        pressFocused(Qt::Key_Delete);
        pump();
        saveManageScreen(frame.get(), QStringLiteral("promotion_delete"), lang);
        // The confirming button is found by its label in the current language. Should several
        // buttons carry that text, the last one found is used.
        V1Button* yes = nullptr;
        for (V1Button* button : frame->findChildren<V1Button*>()) {
            if (button->text() == manageText("Xóa", "Delete", "Supprimer")) yes = button;
        }
        ASSERT_NE(yes, nullptr);
        yes->click();
        ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 0; }));
        // Both have to go together: a mark left behind would name a promotion that no longer
        // exists.
        EXPECT_TRUE(LocalOnlyRows(*database).ids(LocalOnlyRows::Kind::Promotion).isEmpty());
        EXPECT_TRUE(empty->isVisible());
    }
}

TEST_F(ManageScreensTest, NewPromotionDialogInEachLanguage) {
    signIn(UserRole::manager);
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        // An empty page serves as the parent that the dialog opens over.
        std::unique_ptr<QWidget> frame(window(new QWidget));
        // Without a program the dialog starts a new one. The call returns while the dialog is
        // still open, and the pending task finishes once it is closed.
        auto pending = start(showPromotionEditDialog(frame.get(), *container, std::nullopt));
        pump();
        auto* type = frame->findChild<QWidget*>(QStringLiteral("promotionType"));
        ASSERT_NE(type, nullptr);
        saveManageScreen(frame.get(), QStringLiteral("promotion_dialog_new"), lang);
        // Cancelling ends the dialog's task, which is awaited so that no dialog is left open when
        // the frame is destroyed.
        frame->findChild<V1Button*>(QStringLiteral("promotionCancel"))->click();
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    }
}

// Checks that the dialog's texts fit their places in each language, then the keyboard rules for
// saving: a blank name is refused, Shift+Return does not save, and plain Return does.
TEST_F(ManageScreensTest, CustomerDialogRefusesABlankNameThenStoresTheCustomer) {
    signIn(UserRole::manager);
    for (const QString& lang : pictureLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        LanguageScope scope(lang);
        std::unique_ptr<QWidget> frame(window(new QWidget));
        // The customer form needs more height than the 600 px that window() sets.
        frame->resize(900, 760);
        auto pending = start(showCustomerEditDialog(frame.get(), *container));
        pump();
        auto* name = frame->findChild<V1TextInput*>(QStringLiteral("customerName"));
        ASSERT_NE(name, nullptr);
        // The unset birthday and any date read whole beside the calendar icon
        // (text 10 px in, 34 px kept for the icon); the Email label too.
        auto* birthday = frame->findChild<V1PickerField*>(QStringLiteral("customerBirthday"));
        ASSERT_NE(birthday, nullptr);
        EXPECT_TRUE(birthday->isPlaceholder());
        const qreal birthdayTextRoom = birthday->width() - 44;
        // The width is measured in the 15 px kit font, first for the text shown while no date is
        // set and then for a date of ten characters.
        EXPECT_LE(QFontMetricsF(kitFont(15)).horizontalAdvance(birthday->text()), birthdayTextRoom);
        EXPECT_LE(QFontMetricsF(kitFont(15)).horizontalAdvance(QStringLiteral("2008-08-28")), birthdayTextRoom)
            << "a picked date reads whole too";
        const QList<QLabel*> labels = frame->findChildren<QLabel*>();
        // The label is found by its text, which is the same in each of the languages.
        const auto emailLabel = std::find_if(labels.begin(), labels.end(),
                                             [](const QLabel* label) { return label->text() == QLatin1String("Email"); });
        ASSERT_NE(emailLabel, labels.end());
        // Compares the text with the label's inner width, so a label cut short by a narrow column
        // fails here.
        EXPECT_LE(QFontMetrics((*emailLabel)->font()).horizontalAdvance((*emailLabel)->text()),
                  (*emailLabel)->contentsRect().width());
        // The e-mail field shows a real address whole.
        auto* email = frame->findChild<V1TextInput*>(QStringLiteral("customerEmail"));
        ASSERT_NE(email, nullptr);
        const QString address = QStringLiteral("nguyen.thi.lan@congty-anphat.com.vn");
        // The line edit must hold the whole address with 8 px to spare; on failure its actual
        // width is printed.
        EXPECT_GE(email->lineEdit()->width(), QFontMetrics(email->lineEdit()->font()).horizontalAdvance(address) + 8)
            << email->lineEdit()->width();
        saveManageScreen(frame.get(), QStringLiteral("customer_dialog_new"), lang);
        email->setText(address);
        pump();
        saveManageScreen(frame.get(), QStringLiteral("customer_dialog_email"), lang);
        // The address is taken out again, so the saves below run with the e-mail left empty.
        email->setText(QString());
        // Return in the name field acts as Save. With the name still blank the dialog stays open
        // and the error appears on that field.
        name->lineEdit()->setFocus();
        pressFocused(Qt::Key_Return);
        pump();
        EXPECT_FALSE(name->errorText().isEmpty());
        saveManageScreen(frame.get(), QStringLiteral("customer_dialog_error"), lang);
        // The language is added to the name so that the customers stored by the rounds can be told
        // apart in the shared database.
        name->setText(QStringLiteral("Chị Lan ") + lang);
        // Return with Shift held must not save. The task is still pending after it, and the plain
        // Return that follows finishes it.
        pressFocused(Qt::Key_Return, Qt::ShiftModifier);
        pump();
        EXPECT_FALSE(pending.finished());
        pressFocused(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
        // Two layers are checked: that the task gave a result, and that the result holds a
        // customer.
        ASSERT_TRUE(pending.value() && *pending.value());
        const Customer saved = **pending.value();
        EXPECT_EQ(saved.customerName, QStringLiteral("Chị Lan ") + lang);
        EXPECT_TRUE(saved.customerId.startsWith(QStringLiteral("1001")));
    }
}

/// Clicks the option of the choice row `name` in `frame` that is not the
/// current one; whether the row then shows it.
void expectRowMovesWithAClick(QWidget* frame, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    auto* row = frame->findChild<V1RadioRow*>(name);
    // A failed ASSERT leaves this helper alone; the calling test goes on to its next step.
    ASSERT_NE(row, nullptr);
    // Picks an option whose value differs from the current one. In a row of two that is the other
    // option; in a longer row it is the last that differs.
    QAbstractButton* other = nullptr;
    for (QAbstractButton* option : row->optionButtons()) {
        if (option->property("v1RadioValue") != row->current()) other = option;
    }
    ASSERT_NE(other, nullptr);
    clickAt(other);
    pump();
    EXPECT_EQ(row->current(), other->property("v1RadioValue")) << "the row shows the choice the click made";
}

/// A Tab stop named as the form knows it: by its name, or by the named
/// control it belongs to (a drop-down and its button in a choice row).
QString formStopName(const QWidget* w) {
    // A stop that was destroyed since the walk arrives here as null and still gets a name, so the
    // rounds can be compared.
    if (!w) return QStringLiteral("(none)");
    QString name = QString::fromLatin1(w->metaObject()->className());
    // The search starts at the widget itself and climbs to the nearest object name. An unnamed
    // drop-down inside the row productUnit becomes "productUnit/vyk::V1Dropdown", while a named
    // control uses its own name.
    for (const QWidget* up = w; up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) return up->objectName() + u'/' + name;
    }
    return name;
}

/// The editor's Tab round from its first field, named by `formStopName`.
QStringList formRound(QWidget* first) {
    // Focus is given with the Tab reason, as if the field had been reached by keyboard.
    first->setFocus(Qt::TabFocusReason);
    pump();
    const TabWalk walk = walkTab(true);
    // A walk that does not come back to its start would give a list cut short, and comparing two
    // of those would prove little.
    EXPECT_TRUE(walk.cameRound);
    QStringList names;
    for (const QPointer<QWidget>& w : walk.visited) names << formStopName(w);
    return names;
}

TEST_F(ManageScreensTest, EditorChoiceRowsMoveWithAClick) {
    signIn(UserRole::manager);
    // The product is handed straight to the editor and is not stored first; the dialog works from
    // the object it is given.
    Product existing;
    existing.productId = QStringLiteral("P-radio");
    existing.productName = QStringLiteral("Trà đá");
    existing.productCode = QStringLiteral("SPR01");
    {
        // Each editor has its own block. The pending task is declared after the frame and so is
        // destroyed before it.
        std::unique_ptr<QWidget> frame(window(new QWidget));
        frame->resize(900, 760);
        auto pending = start(showProductEditDialog(frame.get(), *container, existing));
        pump();
        expectRowMovesWithAClick(frame.get(), QStringLiteral("productActive"));
    }
    {
        std::unique_ptr<QWidget> frame(window(new QWidget));
        frame->resize(900, 760);
        auto pending = start(showCustomerEditDialog(frame.get(), *container));
        pump();
        expectRowMovesWithAClick(frame.get(), QStringLiteral("customerWholesale"));
    }
}

/// In the open editor of `frame`: the Tab round from the field `first` is
/// the same after a click on Reset and after a name made on the spot with the
/// create button of the choice row `choiceName` (its dialog's field
/// `promptName`), and that button keeps the keys.
void expectChoiceRowsKeepTheirPlace(QWidget* frame, const QString& first, const QString& choiceName,
                                    const QString& promptName) {
    // The trace names the choice row, as the product and the customer editor both run through this
    // helper.
    SCOPED_TRACE(choiceName.toStdString());
    auto* input = frame->findChild<V1TextInput*>(first);
    auto* actions = frame->findChild<V1FormActions*>();
    // The guarded pointer turns null if the row is destroyed, which is how a row built anew is
    // told from one that was kept.
    const QPointer<V1PickWithCreate> choice = frame->findChild<V1PickWithCreate*>(choiceName);
    ASSERT_TRUE(input && input->lineEdit() && actions && choice);
    QWidget* field = input->lineEdit();
    // The whole round is joined into one string, so a failure prints both orders in full.
    const QString before = formRound(field).join(u", ");
    // The row has to be in the first round; otherwise the comparisons below would hold without
    // saying anything about it.
    ASSERT_TRUE(before.contains(choiceName + QStringLiteral("/vyk::V1Dropdown"))) << before.toStdString();

    // The first Reset comes with nothing changed in the form, and even then the order must not
    // move.
    clickAt(actions->resetButton());
    pump();
    EXPECT_EQ(formRound(field).join(u", ").toStdString(), before.toStdString()) << "after Reset";
    ASSERT_TRUE(choice) << "the row was made anew";

    // The row's create button, reached by Tab and pressed by Space: the name
    // typed in its dialog shows in the same box.
    const QPointer<V1Button> create = choice->findChild<V1Button*>();
    ASSERT_TRUE(create);
    field->setFocus(Qt::TabFocusReason);
    // Tabs from the first field until the create button holds the keys. The limit of 60 presses
    // ends the loop if the button is out of reach, and the next check then reports who has them.
    for (int i = 0; i < 60 && keyHolder() != create; ++i) pressFocused(Qt::Key_Tab);
    ASSERT_EQ(keyHolder(), create.data());
    pressFocused(Qt::Key_Space);
    ASSERT_TRUE(waitShownChild(frame, promptName));
    auto* name = frame->findChild<V1TextInput*>(promptName);
    ASSERT_TRUE(name && name->lineEdit());
    typeText(name->lineEdit(), QStringLiteral("Hộp mới"));
    press(name->lineEdit(), Qt::Key_Return);
    // The prompt has to be gone before focus is looked at, since the keys return to the editor
    // when it closes.
    ASSERT_TRUE(waitGoneChild(frame, promptName));
    pump();
    ASSERT_TRUE(choice) << "the row was made anew";
    // The name made in the prompt becomes the box's current choice without a further pick.
    EXPECT_EQ(choice->dropdown()->currentText(), QStringLiteral("Hộp mới"));
    EXPECT_TRUE(create) << "the create button was made anew";
    // The same button object must hold the keys again, so that someone working by keyboard goes on
    // from where they were.
    EXPECT_EQ(keyHolder(), create.data()) << "the keys are on " << stopName(keyHolder()).toStdString();
    EXPECT_EQ(formRound(field).join(u", ").toStdString(), before.toStdString()) << "after a name made on the spot";

    // Reset takes the name back out of the box, the round unchanged.
    clickAt(actions->resetButton());
    pump();
    EXPECT_NE(choice->dropdown()->currentText(), QStringLiteral("Hộp mới"));
    EXPECT_EQ(formRound(field).join(u", ").toStdString(), before.toStdString()) << "after the second Reset";
}

// The editors' choice rows stay where they stand in the Tab round after a
// click on Reset and after a name made on the spot.
TEST_F(ManageScreensTest, EditorChoiceRowsKeepTheirPlaceInTheTabRoundAfterResetAndANameMadeOnTheSpot) {
    signIn(UserRole::manager);
    // One language is enough here, as the Tab order and object names are compared and not the
    // labels.
    LanguageScope scope(QStringLiteral("en"));
    Product existing;
    existing.productId = QStringLiteral("P-round");
    existing.productName = QStringLiteral("Trà đá");
    existing.productCode = QStringLiteral("SPR02");
    // The product has a unit already, so the new name replaces an existing choice in the box.
    existing.unitName = QStringLiteral("ly");
    {
        std::unique_ptr<QWidget> frame(window(new QWidget));
        frame->resize(1000, 900);
        auto pending = start(showProductEditDialog(frame.get(), *container, existing));
        pump();
        // The two editors differ in the prompt their create button opens: the unit uses
        // v1NamePromptField and the customer group groupNameField.
        expectChoiceRowsKeepTheirPlace(frame.get(), QStringLiteral("productName"), QStringLiteral("productUnit"),
                                       QStringLiteral("v1NamePromptField"));
    }
    {
        std::unique_ptr<QWidget> frame(window(new QWidget));
        frame->resize(1000, 900);
        auto pending = start(showCustomerEditDialog(frame.get(), *container));
        pump();
        expectChoiceRowsKeepTheirPlace(frame.get(), QStringLiteral("customerName"), QStringLiteral("customerGroup"),
                                       QStringLiteral("groupNameField"));
    }
}

TEST_F(ManageScreensTest, CustomerProvinceBoxShowsTheStoredProvinceAndListsAllOnceReachedByKeyboard) {
    signIn(UserRole::manager);
    LanguageScope scope(QStringLiteral("en"));
    // 63 provinces and "(not set)"; a province not among them comes last.
    const struct {
        std::optional<QString> stored;
        // The rows expected once the list is filled: 63 + 1 = 64, or 65 when the stored name has
        // to be added to them.
        int listed;
        QString after;  // what Down chooses from the stored one
    } cases[] = {{std::nullopt, 64, QStringLiteral("An Giang")},
                 {QStringLiteral("Hà Nội"), 64, QStringLiteral("Hà Tĩnh")},
                 {QStringLiteral("Thủ Đức"), 65, QStringLiteral("Thủ Đức")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("none")).toStdString());
        std::unique_ptr<QWidget> frame(window(new QWidget));
        frame->resize(900, 760);
        // The customer is passed in with just an id, a name and the province of the case; it need
        // not be in the database to be edited.
        auto pending = start(showCustomerEditDialog(
            frame.get(), *container,
            Customer{.customerId = QStringLiteral("K5"), .customerName = QStringLiteral("Chị Mai"),
                     .provinceName = c.stored}));
        pump();
        auto* province = frame->findChild<V1Dropdown*>(QStringLiteral("customerProvince"));
        ASSERT_NE(province, nullptr);
        // The box shows the stored province before its list has been filled, so the text cannot
        // depend on the list.
        EXPECT_EQ(province->currentText(), c.stored.value_or(QStringLiteral("(not set)")));
        // Tab walks from the address field to the box, which fills its list.
        auto* address = frame->findChild<V1TextInput*>(QStringLiteral("customerAddress"));
        ASSERT_NE(address, nullptr);
        address->lineEdit()->setFocus();
        pump();
        pressFocused(Qt::Key_Tab);
        // The key step of the test: the box is reached by Tab with no popup opened, and its count
        // is read straight afterwards.
        ASSERT_EQ(QApplication::focusWidget(), province);
        EXPECT_EQ(province->count(), c.listed);
        // Filling the list must not change the choice that was showing.
        EXPECT_EQ(province->currentText(), c.stored.value_or(QStringLiteral("(not set)")));
        // From "(not set)", the first row, Down goes to An Giang, and from Hà Nội to Hà Tĩnh. Thủ
        // Đức stands last, so Down has nowhere to go and the choice stays.
        pressFocused(Qt::Key_Down);
        EXPECT_EQ(province->currentText(), c.after);
        auto* name = frame->findChild<V1TextInput*>(QStringLiteral("customerName"));
        ASSERT_NE(name, nullptr);
        // Return is pressed in the name field, from which the dialog saves, and not in the
        // drop-down.
        name->lineEdit()->setFocus();
        pressFocused(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
        ASSERT_TRUE(pending.value() && *pending.value());
        // The province that Down chose is the one saved. The third case shows that a name outside
        // the list survives an edit and is not dropped.
        EXPECT_EQ((**pending.value()).provinceName, std::optional<QString>(c.after));
    }
}

// With no server to send to, a new product still has to be saved: it goes into the local database
// and is marked as this terminal's own.
TEST_F(ManageScreensTest, ProductDialogWithoutAGatewayStoresTheProductAsThisTerminalsOwn) {
    signIn(UserRole::manager);
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        std::unique_ptr<QWidget> frame(window(new QWidget));
        frame->resize(900, 760);
        auto pending = start(showProductEditDialog(frame.get(), *container));
        pump();
        auto* name = frame->findChild<V1TextInput*>(QStringLiteral("productName"));
        auto* price = frame->findChild<V1TextInput*>(QStringLiteral("productPrice"));
        ASSERT_TRUE(name && price);
        saveManageScreen(frame.get(), QStringLiteral("product_dialog_new"), lang);
        V1FormActions* actions = frame->findChild<V1FormActions*>();
        ASSERT_NE(actions, nullptr);
        // Saving the empty form reports both missing values at once: the name in its own error
        // text, the price in a separate label.
        actions->saveButton()->click();
        pump();
        EXPECT_FALSE(name->errorText().isEmpty());
        auto* priceError = frame->findChild<QLabel*>(QStringLiteral("productPriceError"));
        EXPECT_TRUE(priceError->isVisible());
        saveManageScreen(frame.get(), QStringLiteral("product_dialog_error"), lang);

        // The refused dialog is still open and is filled in now. The language in the name lets the
        // search below find this round's product.
        name->setText(QStringLiteral("Bánh mì que ") + lang);
        price->setText(QStringLiteral("5000"));
        actions->saveButton()->click();
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
        EXPECT_TRUE(pending.value() && *pending.value());
        std::optional<Product> stored;
        // The form is given no location, yet the product has to be found under L1.
        for (const Product& p : LocalProductRepository(*database).activeProducts(QStringLiteral("L1"))) {
            if (p.productName == QStringLiteral("Bánh mì que ") + lang) stored = p;
        }
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->price, Decimal(5000));
        // The mark is checked by the new product's id, so it belongs to the row just found.
        EXPECT_TRUE(LocalOnlyRows(*database).contains(LocalOnlyRows::Kind::Product, stored->productId));
    }
}

// While a picked photo is still being worked on, neither the buttons nor the Return key may finish
// the form, or the product would be stored without its picture.
TEST_F(ManageScreensTest, ProductDialogSavesOnlyOnceAPickedPictureIsShrunk) {
    signIn(UserRole::manager);
    QTemporaryDir photos;
    const QString photo = photos.filePath(QStringLiteral("photo.jpg"));
    {
        // A 1200x900 JPEG, larger than the stored size, so the pick has real shrinking to do.
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(QColor(0xd9, 0x8c, 0x3a));
        ASSERT_TRUE(image.save(photo, "JPEG"));
    }
    std::unique_ptr<QWidget> frame(window(new QWidget));
    frame->resize(900, 760);
    auto pending = start(showProductEditDialog(frame.get(), *container));
    pump();
    auto* name = frame->findChild<V1TextInput*>(QStringLiteral("productName"));
    auto* price = frame->findChild<V1TextInput*>(QStringLiteral("productPrice"));
    auto* picture = frame->findChild<ImagePickField*>();
    V1FormActions* actions = frame->findChild<V1FormActions*>();
    ASSERT_TRUE(name && price && picture && actions);
    name->setText(QStringLiteral("Bánh mì ảnh"));
    price->setText(QStringLiteral("5000"));
    // The chooser is replaced before the button is clicked, so the pick takes the photo from the
    // test.
    const auto chosen = chooseManagePhotoWhenLetGo(picture, photo);
    picture->pickButton()->click();
    ASSERT_TRUE(waitUntil([&] { return picture->state().busy(); }));
    // Reset is locked along with Save, so the form cannot be put back while a pick is about to
    // deliver its result.
    EXPECT_FALSE(actions->saveButton()->isEnabled());
    EXPECT_FALSE(actions->resetButton()->isEnabled());
    // Enter in a field would save too: nothing is stored while the picture is pending.
    name->editor()->setFocus();
    press(name->editor(), Qt::Key_Return);
    pump();
    EXPECT_FALSE(pending.finished());

    *chosen = true;
    // Once the flag is set the pick finishes, and leaving the busy state must unlock Save again
    // without a further edit.
    ASSERT_TRUE(waitUntil([&] { return !picture->state().busy(); }));
    EXPECT_TRUE(actions->saveButton()->isEnabled());
    EXPECT_FALSE(picture->state().preview().isNull());  // made on the worker
    actions->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    std::optional<Product> stored;
    for (const Product& p : LocalProductRepository(*database).activeProducts(QStringLiteral("L1")))
        if (p.productName == QStringLiteral("Bánh mì ảnh")) stored = p;
    ASSERT_TRUE(stored);
    // The saved row carries the picture itself, so it went through the form into the database.
    EXPECT_TRUE(stored->imageData && !stored->imageData->isEmpty());
}

// Follows a picture from the pick through Reset and a second pick to the saved customer, then
// shows the list with it in each language.
TEST_F(ManageScreensTest, CustomerDialogKeepsAPickedPictureAndTheListShowsIt) {
    signIn(UserRole::manager);
    QTemporaryDir photos;
    const QString photo = photos.filePath(QStringLiteral("face.png"));
    {
        // A portrait picture this time, taller than wide, with an oval drawn on it so that the
        // thumbnail shows something.
        QImage image(900, 1200, QImage::Format_RGB32);
        image.fill(QColor(0x3a, 0x6e, 0xd9));
        QPainter painter(&image);
        painter.setBrush(QColor(0xf2, 0xc1, 0x8d));
        painter.drawEllipse(QRect(200, 250, 500, 600));
        painter.end();
        ASSERT_TRUE(image.save(photo, "PNG"));
    }
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        std::unique_ptr<QWidget> frame(window(new QWidget));
        frame->resize(900, 760);
        auto pending = start(showCustomerEditDialog(frame.get(), *container));
        pump();
        auto* name = frame->findChild<V1TextInput*>(QStringLiteral("customerName"));
        auto* picture = frame->findChild<ImagePickField*>();
        V1FormActions* actions = frame->findChild<V1FormActions*>();
        ASSERT_NE(name, nullptr);
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(actions, nullptr);
        // A new customer has no picture, so there is nothing to clear yet.
        EXPECT_FALSE(picture->clearButton()->isEnabled());
        name->setText(QStringLiteral("Anh Tuấn ") + lang);
        // The flag stays set once the first picture has been let through, so the second pick below
        // gets its answer without being held back.
        const auto chosen = chooseManagePhotoWhenLetGo(picture, photo);
        picture->pickButton()->click();
        ASSERT_TRUE(waitUntil([&] { return picture->state().busy(); }));
        EXPECT_FALSE(actions->saveButton()->isEnabled());
        saveManageScreen(frame.get(), QStringLiteral("customer_dialog_picture_busy"), lang);
        *chosen = true;
        ASSERT_TRUE(waitUntil([&] { return !picture->state().busy(); }));
        EXPECT_TRUE(actions->saveButton()->isEnabled());
        saveManageScreen(frame.get(), QStringLiteral("customer_dialog_picture"), lang);
        // Reset goes back to no picture; the pick is made again for the save.
        actions->resetButton()->click();
        // Reset takes effect at once; the picture is gone before any event is handled.
        EXPECT_FALSE(picture->state().base64());
        picture->pickButton()->click();
        // Both parts are needed: being idle without a picture is also the state that Reset left
        // behind.
        ASSERT_TRUE(waitUntil([&] { return !picture->state().busy() && picture->state().base64(); }));
        // The name is typed again after Reset, since a save with a blank name is refused.
        name->setText(QStringLiteral("Anh Tuấn ") + lang);
        actions->saveButton()->click();
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
        ASSERT_TRUE(pending.value() && *pending.value());
        const Customer saved = **pending.value();
        ASSERT_TRUE(saved.imageData);
        // The customer is saved with the very text the field holds, neither encoded nor shrunk a
        // second time.
        EXPECT_EQ(saved.imageData, picture->state().base64());
        EXPECT_TRUE(thumbAvatarHasPicture(saved.imageData));
    }
    // A customer without a picture, so the list shows rows of both kinds side by side.
    LocalCustomerRepository(*database).upsert(Customer{.customerId = "K9", .customerCode = "KH09",
                                                       .customerName = "Bà Hoa", .customerPhone = "0907000111"});
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        auto* screen = new CustomerManageScreen(*container, {});
        std::unique_ptr<QWidget> list(window(screen));
        // The list is filled after the screen has been built, so its picture has to wait until
        // loading is over.
        ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
        list->resize(900, 420);
        saveManageScreen(list.get(), QStringLiteral("customer_list_pictures"), lang);
    }
}

// The manage entry depends on rights in both menus, the one of PosGearMenu and the one of the
// normal sale screen, and choosing it opens the hub.
TEST_F(ManageScreensTest, GearMenuOffersTheManageHubByRights) {
    // Collects the values of the rows that are real entries and leaves out rows of other kinds, so
    // positions can be compared between entries alone.
    const auto values = [](const std::vector<GearMenuEntry>& rows) {
        QStringList out;
        for (const GearMenuEntry& row : rows)
            if (row.kind == GearMenuEntry::Kind::entry) out << row.value;
        return out;
    };
    signIn(UserRole::cashier);
    QStringList pushed;
    PosGearMenu cashierMenu(*container, {}, [&pushed](const QString& route) { pushed << route; });
    EXPECT_FALSE(values(cashierMenu.entries()).contains(QStringLiteral("manageData")));

    signIn(UserRole::manager);
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        PosGearMenu menu(*container, {}, [&pushed](const QString& route) { pushed << route; });
        const std::vector<GearMenuEntry> rows = menu.entries();
        const QStringList shown = values(rows);
        ASSERT_TRUE(shown.contains(QStringLiteral("manageData")));
        // The entry's place is fixed too: directly after "manage" among the entries.
        EXPECT_EQ(shown.indexOf(QStringLiteral("manageData")), shown.indexOf(QStringLiteral("manage")) + 1);
        for (const GearMenuEntry& row : rows) {
            if (row.value == u"manageData") {
                EXPECT_EQ(row.label, manageText("Quản lý dữ liệu", "Manage data", "Gérer les données"));
            }
        }
        QMenu* popup = makeGearMenu(rows, nullptr);
        // The menu is not opened at a position, so it gets its size by hand before the picture is
        // taken.
        popup->resize(popup->sizeHint());
        saveManageScreen(popup, QStringLiteral("gear_menu_manage"), lang);
        // The menu was made without a parent, so nothing else deletes it.
        delete popup;
    }
    // The normal sale screen's menu offers it by the same rights.
    const auto can = [this](Permission permission) { return container->read(canProvider(permission)); };
    EXPECT_TRUE(values(gearMenuEntries(GearMenuKind::normalSale, container->read(sessionProvider).state(), std::nullopt,
                                       SaleScreenNeighbours{}, can))
                    .contains(QStringLiteral("manageData")));
    // Refuses each permission while the manager stays signed in. The entry must vanish, which
    // shows that it follows the function passed in and not the role of the session.
    const auto nothing = [](Permission) { return false; };
    EXPECT_FALSE(values(gearMenuEntries(GearMenuKind::normalSale, container->read(sessionProvider).state(), std::nullopt,
                                        SaleScreenNeighbours{}, nothing))
                     .contains(QStringLiteral("manageData")));

    PosGearMenu menu(*container, {}, [&pushed](const QString& route) { pushed << route; });
    auto run = start(asDone(menu.run(QStringLiteral("manageData"))));
    ASSERT_TRUE(waitUntil([&] { return run.finished(); }));
    // The list of routes is shared with the menus built above, so this equality also shows that
    // building a menu and reading its entries opens nothing.
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/manage")});
}

// A hidden product stays in the manage list with a mark on it, and deleting a row removes it from
// the open list without loading that list again.
TEST_F(ManageScreensTest, ProductListKeepsHiddenProductsStruckAndDeletesOnlyHere) {
    signIn(UserRole::manager);
    LocalProductRepository products(*database);
    Product bread{.productId = "P1", .productCode = "BM", .productName = "Bánh mì que", .price = Decimal(5000)};
    bread.locationId = QStringLiteral("L1");
    Product old{.productId = "P2", .productCode = "CF", .productName = "Cà phê cũ", .price = Decimal(12000)};
    old.locationId = QStringLiteral("L1");
    // The status "0" hides the product. The row is still listed, with HiddenRole true and a note
    // at the end of its subtitle.
    old.dispStatus = QStringLiteral("0");
    products.upsert(bread);
    products.upsert(old);
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        auto* screen = new ProductManageScreen(*container, {});
        std::unique_ptr<QWidget> frame(window(screen));
        // The first read of the store is made on a worker.
        ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 2; }));
        // Rows are in name order, so "Bánh mì que" is row 0 and the hidden "Cà phê cũ" is row 1.
        const QModelIndex hidden = screen->model()->index(1);
        EXPECT_TRUE(hidden.data(ProductManageListModel::HiddenRole).toBool());
        EXPECT_TRUE(hidden.data(ProductManageListModel::SubtitleRole)
                        .toString()
                        .endsWith(manageText(" · (đã ẩn)", " · (hidden)", " · (masqué)")));
        screen->list()->setFocus();
        pump();
        saveManageScreen(frame.get(), QStringLiteral("products_list"), lang);
    }
    auto* screen = new ProductManageScreen(*container, {});
    std::unique_ptr<QWidget> frame(window(screen));
    screen->list()->setFocus();
    screen->list()->setCurrentIndex(screen->model()->index(1));
    pressFocused(Qt::Key_Delete);
    pump();
    V1Button* yes = nullptr;
    for (V1Button* button : frame->findChildren<V1Button*>()) {
        // The language scopes of the loop have ended, and the button is looked up here by its
        // English label.
        if (button->text() == QStringLiteral("Delete")) yes = button;
    }
    ASSERT_NE(yes, nullptr);
    yes->click();
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 1; }));
    EXPECT_EQ(screen->model()->resets(), 1);  // one row removed, the list kept
    // The visible product is the one left, so Delete acted on the current row and not on the
    // first.
    EXPECT_EQ(screen->model()->product(0).productId, "P1");
}

// Customers differ from products here: one with status "0" is left out of the list entirely, so a
// single row remains of the two stored.
TEST_F(ManageScreensTest, CustomerListShowsActiveCustomersWithCodeAndPhone) {
    signIn(UserRole::manager);
    LocalCustomerRepository customers(*database);
    customers.upsert(Customer{.customerId = "K1", .customerCode = "KH01", .customerName = "Chị Lan",
                              .customerPhone = "0901234567"});
    Customer gone{.customerId = "K2", .customerName = "Anh Cũ"};
    gone.dispStatus = QStringLiteral("0");
    customers.upsert(gone);
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        auto* screen = new CustomerManageScreen(*container, {});
        std::unique_ptr<QWidget> frame(window(screen));
        ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
        ASSERT_EQ(screen->model()->rowCount(), 1);
        // The code comes first in the subtitle, followed by a separator.
        EXPECT_TRUE(screen->model()->index(0).data(CustomerManageListModel::SubtitleRole).toString().startsWith(
            QStringLiteral("KH01 · ")));
        saveManageScreen(frame.get(), QStringLiteral("customers_list"), lang);
    }
}

// Covers the filter over a product list: typing on the list, searching names without accents and
// codes in either case, editing the row found, and the two steps of Escape.
TEST_F(ManageScreensTest, ProductListFiltersByAccentlessTextHiddenProductsIncluded) {
    signIn(UserRole::manager);
    // Takes the container's own repository, cast to its local class for upsert() and remove(), so
    // that the writes made while the screen is open go through it. A container that gives another
    // kind fails the check below.
    auto repository = std::dynamic_pointer_cast<LocalProductRepository>(container->read(productRepositoryProvider));
    ASSERT_TRUE(repository);
    // Builds a product at location L1; the last argument sets the status to "1" for shown or "0"
    // for hidden.
    const auto product = [](const char* id, const char* code, const char* name, bool shown) {
        Product p{.productId = id, .productCode = code, .productName = QString::fromUtf8(name), .price = Decimal(5000)};
        p.locationId = QStringLiteral("L1");
        p.dispStatus = shown ? QStringLiteral("1") : QStringLiteral("0");
        return p;
    };
    repository->upsert(product("P1", "BM1", "Bánh mì que", true));
    repository->upsert(product("P2", "BM2", "Bánh mì ngọt", false));
    repository->upsert(product("P3", "CF", "Cà phê sữa đá", true));
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        int backs = 0;
        auto* screen = new ProductManageScreen(*container, [&backs] { ++backs; });
        std::unique_ptr<QWidget> frame(window(screen));
        // Both conditions are awaited, as the typing below needs the complete list to filter.
        ASSERT_TRUE(waitUntil([&] { return !screen->loading() && screen->model()->rowCount() == 3; }));
        // Typing on the list goes into the filter.
        screen->list()->setFocus();
        typeText(screen->list(), QStringLiteral("banh mi"));
        // Keys typed on the list end up in the filter as text. "banh mi" finds both "Bánh mì"
        // products, the hidden one included.
        EXPECT_EQ(screen->filter()->text(), QStringLiteral("banh mi"));
        ASSERT_EQ(screen->model()->rowCount(), 2);
        // The two values must differ, so exactly one of the rows is hidden, whichever comes first.
        EXPECT_NE(screen->model()->index(0).data(ProductManageListModel::HiddenRole).toBool(),
                  screen->model()->index(1).data(ProductManageListModel::HiddenRole).toBool());
        saveManageScreen(frame.get(), QStringLiteral("products_filtered"), lang);
        // The code is searched too.
        screen->filter()->field()->setText(QStringLiteral("cf"));
        ASSERT_EQ(screen->model()->rowCount(), 1);
        EXPECT_EQ(screen->model()->product(0).productId, "P3");
        // Enter in the filter edits the row it found.
        screen->filter()->field()->lineEdit()->setFocus();
        press(screen->filter()->field()->lineEdit(), Qt::Key_Return);
        V1TextInput* editedName = nullptr;
        // The editor is looked for until it exists, and the pointer found last is kept for the
        // check of its name.
        ASSERT_TRUE(waitUntil([&] {
            editedName = frame->findChild<V1TextInput*>(QStringLiteral("productName"));
            return editedName != nullptr;
        }));
        EXPECT_EQ(editedName->text(), QStringLiteral("Cà phê sữa đá"));
        pressFocused(Qt::Key_Escape);
        // The editor must be destroyed and not just hidden, since later lookups go by the same
        // object name.
        ASSERT_TRUE(waitUntil([&] { return frame->findChild<V1TextInput*>(QStringLiteral("productName")) == nullptr; }));
        // A product written while the filter shows is listed once it is cleared.
        repository->upsert(product("P9", "CF9", "Cà phê muối", true));
        // The filter still reads "cf", which the codes CF and CF9 both contain, so the open list
        // goes from one row to two at once.
        ASSERT_EQ(screen->model()->rowCount(), 2);
        // Escape clears the filter first, then goes back.
        press(screen->list(), Qt::Key_Escape);
        EXPECT_TRUE(screen->filter()->text().isEmpty());
        EXPECT_EQ(screen->model()->rowCount(), 4);
        // P9 is removed again so that the next language starts with three products.
        repository->remove(QStringLiteral("P9"));
        EXPECT_EQ(screen->model()->rowCount(), 3);
        EXPECT_EQ(backs, 0);
        press(screen->list(), Qt::Key_Escape);
        EXPECT_EQ(backs, 1);
    }
}

// After a change to one product the kept index has to be patched in place: same size, new keys for
// that product, the others untouched, and no further load of the list.
TEST_F(ManageScreensTest, AllProductsIndexIsPatchedByAOneProductWrite) {
    signIn(UserRole::manager);
    LocalProductRepository repository(*database);
    for (int i = 0; i < 50; ++i) {
        Product p{.productId = QStringLiteral("P%1").arg(i), .productCode = QStringLiteral("C%1").arg(i),
                  .productName = QStringLiteral("Hàng %1").arg(i), .price = Decimal(1000)};
        p.locationId = QStringLiteral("L1");
        repository.upsert(p);
    }
    // The open list watches, so a write patches the kept lists as it lands.
    std::size_t watched = 0;
    // The subscription must live to the end of the test, since the writes below count on the list
    // being watched.
    auto watch = repository.watchAll(QStringLiteral("L1")).subscribe(
        [&watched](const std::vector<Product>& products) { watched = products.size(); });
    // First build on a worker; the kept index then serves at once.
    const auto built = awaitTask(repository.allIndexOnWorker(QStringLiteral("L1")));
    ASSERT_TRUE(built.value);
    EXPECT_EQ(built.value->size(), 50u);
    // The counters are taken after the first build, so the differences below belong to the writes
    // alone.
    const auto loads = repository.listCache().loads();
    const auto patches = repository.listCache().patches();

    // This one write changes the code, name, price and status of P7. Its new name also sorts
    // before the "Hàng" products, so its place in the list changes.
    Product bread{.productId = "P7", .productCode = "BM", .productName = "Bánh mì que", .price = Decimal(5000)};
    bread.locationId = QStringLiteral("L1");
    bread.dispStatus = QStringLiteral("0");
    repository.upsert(bread);
    const ProductSearchIndex index = repository.allIndex(QStringLiteral("L1"));
    // No new load and exactly one more patch: the index was brought up to date from the written
    // product alone.
    EXPECT_EQ(repository.listCache().loads(), loads);
    EXPECT_EQ(repository.listCache().patches(), patches + 1);
    // Still 50, since P7 was replaced and not added, and a hidden product stays in this index.
    ASSERT_EQ(index.size(), 50u);
    const auto found = index.matching(vnSearchKey(QStringLiteral("banh mi")));
    ASSERT_EQ(found.size(), 1u);
    // matching() gives positions in the index, not ids, so a result is looked up in products().
    EXPECT_EQ(index.products()[found[0]].productId, "P7");
    // The old name must no longer be found. With 50 products, "Hàng 7" was the sole name holding
    // "hang 7", so the result is empty.
    EXPECT_TRUE(index.matching(vnSearchKey(QStringLiteral("hang 7"))).empty());
    // Every other product keeps its keys, matched to its own place.
    const auto other = index.matching(vnSearchKey(QStringLiteral("hàng 42")));
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(index.products()[other[0]].productId, "P42");
    // Products and keys are matched by position. When P7 moves to the top the rows it passes shift
    // by one, and keys that did not shift with them would show up here as a wrong code.
    for (std::size_t i = 0; i < index.size(); ++i)
        EXPECT_EQ(index.keys(i).code, vnSearchKey(index.products()[i].productCode)) << i;

    repository.remove(QStringLiteral("P42"));
    const ProductSearchIndex after = repository.allIndex(QStringLiteral("L1"));
    // One product less, 50 - 1 = 49, again without a load, and its name is no longer found.
    EXPECT_EQ(after.size(), 49u);
    EXPECT_TRUE(after.matching(vnSearchKey(QStringLiteral("hàng 42"))).empty());
    EXPECT_EQ(repository.listCache().loads(), loads);
}

/// What searches of a product index give: the ids in list order, then the
/// ids each query finds.
QStringList manageIndexOutcome(const ProductSearchIndex& index) {
    QStringList outcome;
    for (const Product& product : index.products()) outcome << product.productId;
    // The queries reach names and codes: "banh" finds renamed products, "xoi" an added one, and
    // "c4" matches codes such as C4.
    for (const char* query : {"banh", "hang 1", "que", "c4", "xoi"}) {
        // The bar separates the queries, so an id found by one cannot pass for a result of the
        // next.
        outcome << QStringLiteral("|");
        for (std::size_t position : index.matching(vnSearchKey(QString::fromUtf8(query))))
            outcome << index.products()[position].productId;
    }
    return outcome;
}

// Runs different kinds of write one after the other and compares the patched index with one from
// another repository on the same database. Order and search results must be equal after every
// step.
TEST_F(ManageScreensTest, PatchedAllProductsIndexSearchesAsAFreshBuild) {
    signIn(UserRole::manager);
    LocalProductRepository repository(*database);
    const auto item = [](const QString& id, const QString& code, const QString& name) {
        Product p{.productId = id, .productCode = code, .productName = name, .price = Decimal(1000)};
        p.locationId = QStringLiteral("L1");
        return p;
    };
    for (int i = 0; i < 30; ++i)
        repository.upsert(item(QStringLiteral("P%1").arg(i), QStringLiteral("C%1").arg(i), QStringLiteral("Hàng %1").arg(i)));
    // The handler does nothing; the subscription itself is what is needed, so that the list counts
    // as open and writes are patched into it.
    auto watch = repository.watchAll(QStringLiteral("L1")).subscribe([](const std::vector<Product>&) {});
    // This copy is taken before the writes and kept to the end, to show that patching works on
    // another copy than the one a list holds.
    const ProductSearchIndex held = repository.allIndex(QStringLiteral("L1"));  // a list still shows it
    const auto loads = repository.listCache().loads();

    // The text names the step in a failure message; the function makes its writes.
    struct Step {
        const char* what;
        std::function<void()> write;
    };
    // The steps run in this order on one database, so each starts from what the one before left
    // behind.
    const std::vector<Step> steps = {
        {"renamed to the top", [&] { repository.upsert(item("P12", "C12", "Bánh mì que")); }},
        {"hidden, same name", [&] {
             // Only the status changes, so the product must keep its place and its search results.
             Product p = item("P3", "C3", "Hàng 3");
             p.dispStatus = QStringLiteral("0");
             repository.upsert(p);
         }},
        {"added", [&] { repository.upsert(item("N1", "C4", "Xôi gấc")); }},
        {"deleted", [&] { repository.remove(QStringLiteral("P17")); }},
        {"two writes before a read", [&] {
             // No index is read between the two writes. The first name belongs at the top and the
             // second at the end, and the index must show the second alone.
             repository.upsert(item("P20", "C20", "Bánh bao"));
             repository.upsert(item("P20", "C20", "Zôi"));
         }},
        {"added and deleted before a read", [&] {
             // The two writes cancel out, so the product must not turn up in the list or in the
             // search for "banh".
             repository.upsert(item("N2", "C99", "Bánh da lợn"));
             repository.remove(QStringLiteral("N2"));
         }},
    };
    for (const Step& step : steps) {
        step.write();
        const ProductSearchIndex patched = repository.allIndex(QStringLiteral("L1"));
        // A repository made anew for each step gives the order and the search results to compare
        // with.
        LocalProductRepository fresh(*database);
        EXPECT_EQ(manageIndexOutcome(patched), manageIndexOutcome(fresh.allIndex(QStringLiteral("L1")))) << step.what;
    }
    // The repository under test got through the steps without loading its list again.
    EXPECT_EQ(repository.listCache().loads(), loads);
    EXPECT_EQ(held.size(), 30u);  // the copy a list held keeps what it showed
    // The held copy still starts with "Hàng 0", although "Bánh mì que" has since gone to the front
    // of the list.
    EXPECT_EQ(held.products()[0].productName, QStringLiteral("Hàng 0"));
}

// Makes four writes while the list is open and checks the exact row signals the model sends. The
// view keeps its current row because the model is not reset.
TEST_F(ManageScreensTest, WholeProductListLaysAWriteInRowByRowAndTheKeptListsArePatched) {
    signIn(UserRole::manager);
    auto repository = std::dynamic_pointer_cast<LocalProductRepository>(container->read(productRepositoryProvider));
    ASSERT_TRUE(repository);
    const auto item = [](const QString& id, const QString& name) {
        Product p{.productId = id, .productCode = id, .productName = name, .price = Decimal(1000)};
        p.locationId = QStringLiteral("L1");
        return p;
    };
    // Numbers are padded to two digits, so 5 becomes "05" and text order agrees with number order;
    // unpadded, "Hàng 10" would come before "Hàng 2" in plain text order.
    for (int i = 0; i < 20; ++i) repository->upsert(item(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Hàng %1").arg(i, 2, 10, QLatin1Char('0'))));
    auto* screen = new ProductManageScreen(*container, {});
    std::unique_ptr<QWidget> frame(window(screen));
    ASSERT_TRUE(waitUntil([&] { return screen->model()->showsWholeIndex(); }));
    screen->list()->setCurrentIndex(screen->model()->index(5));
    // The counters are taken once the list is shown, so they leave out the first load.
    const auto loads = repository->listCache().loads();
    const auto patches = repository->listCache().patches();
    const int resets = screen->model()->resets();
    // The model's signals are written down as short texts in the order they come, so the whole
    // sequence can be compared at once.
    QStringList told;
    QObject::connect(screen->model(), &QAbstractItemModel::dataChanged, screen,
                     [&](const QModelIndex& a, const QModelIndex& b) { told << QStringLiteral("changed %1-%2").arg(a.row()).arg(b.row()); });
    QObject::connect(screen->model(), &QAbstractItemModel::rowsInserted, screen,
                     [&](const QModelIndex&, int a, int) { told << QStringLiteral("inserted %1").arg(a); });
    QObject::connect(screen->model(), &QAbstractItemModel::rowsRemoved, screen,
                     [&](const QModelIndex&, int a, int) { told << QStringLiteral("removed %1").arg(a); });
    // Qt gives the target of a move as the row to insert before, counted while the moved row is
    // still in its old place.
    QObject::connect(screen->model(), &QAbstractItemModel::rowsMoved, screen,
                     [&](const QModelIndex&, int a, int, const QModelIndex&, int b) { told << QStringLiteral("moved %1 %2").arg(a).arg(b); });

    // The dialogs' writes run in transactions: still one product patched in.
    manage_writes::storeLocalProduct(*container, item(QStringLiteral("P08"), QStringLiteral("Hàng 08 mới")));
    // The row goes from 2 to just behind "Hàng 15" at row 15. The move is reported with target 16;
    // once row 2 has gone the product stands at 15, which is then reported as changed.
    manage_writes::storeLocalProduct(*container, item(QStringLiteral("P02"), QStringLiteral("Hàng 15b")));
    // "Hàng 00a" sorts right behind "Hàng 00", so it is inserted at row 1 and the list grows to 21
    // rows.
    manage_writes::storeServerProduct(*container, item(QStringLiteral("N1"), QStringLiteral("Hàng 00a")));
    // With 21 rows P19 is the last, at row 20. Removing it brings the count back to 20.
    manage_writes::deleteProduct(*container, QStringLiteral("P19"));
    EXPECT_EQ(told, QStringList({"changed 8-8", "moved 2 16", "changed 15-15", "inserted 1", "removed 20"}));
    EXPECT_EQ(screen->model()->resets(), resets);
    EXPECT_EQ(repository->listCache().loads(), loads);
    // One patch for each of the four writes, beside no further load.
    EXPECT_EQ(repository->listCache().patches(), patches + 4);
    // The rows read as the store lists them, the current product kept.
    ASSERT_EQ(screen->model()->rowCount(), 20);
    LocalProductRepository fresh(*database);
    const std::vector<Product> stored = fresh.allProducts(QStringLiteral("L1"));
    // The model's rows are compared with the order that another repository reads from the same
    // database.
    for (int row = 0; row < 20; ++row) EXPECT_EQ(screen->model()->product(row).productId, stored[std::size_t(row)].productId) << row;
    // The current product was at row 5, moved up to 4 when P02 left and back to 5 when N1 came in.
    // The view has to follow it through both shifts.
    EXPECT_EQ(screen->model()->product(screen->list()->currentIndex().row()).productId, "P05");
    // P02 stood at row 15 until N1 was inserted above it.
    EXPECT_EQ(screen->model()->index(16).data(ProductManageListModel::TitleRole).toString(), QStringLiteral("Hàng 15b"));
}

TEST_F(ManageScreensTest, AProductAddedAfterADeleteShowsAndFiltersAsItself) {
    // The product added takes the kept place a deleted one left: the open
    // list and its filter must read the new product there, never the old.
    signIn(UserRole::manager);
    auto repository = std::dynamic_pointer_cast<LocalProductRepository>(container->read(productRepositoryProvider));
    ASSERT_TRUE(repository);
    const auto item = [](const QString& id, const QString& name, int price) {
        Product p{.productId = id, .productCode = id, .productName = name, .price = Decimal(price)};
        p.locationId = QStringLiteral("L1");
        return p;
    };
    // Each product gets its own price from 1000 to 1011, so a subtitle left over from another
    // product can be noticed.
    for (int i = 0; i < 12; ++i)
        repository->upsert(item(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Hàng %1").arg(i, 2, 10, QLatin1Char('0')), 1000 + i));
    auto* screen = new ProductManageScreen(*container, {});
    std::unique_ptr<QWidget> frame(window(screen));
    ASSERT_TRUE(waitUntil([&] { return screen->model()->showsWholeIndex(); }));
    const int resets = screen->model()->resets();

    // Deletions and additions alternate, so each new product follows a deletion. Two go and two
    // come, and the count stays at twelve.
    manage_writes::deleteProduct(*container, QStringLiteral("P03"));
    manage_writes::storeLocalProduct(*container, item(QStringLiteral("N1"), QStringLiteral("Hàng 10b"), 4200));
    manage_writes::deleteProduct(*container, QStringLiteral("P07"));
    manage_writes::storeServerProduct(*container, item(QStringLiteral("N2"), QStringLiteral("Hàng 00a"), 99));
    // A second write to N1 changes its name and price again; the filter below must find the new
    // name and not the old one.
    manage_writes::storeLocalProduct(*container, item(QStringLiteral("N1"), QStringLiteral("Hàng 10c"), 4300));
    // Without a reset the rows on the screen are the ones patched by the five writes, and those
    // are what the comparison reads.
    EXPECT_EQ(screen->model()->resets(), resets);

    LocalProductRepository fresh(*database);
    const std::vector<Product> stored = fresh.allProducts(QStringLiteral("L1"));
    ASSERT_EQ(screen->model()->rowCount(), static_cast<int>(stored.size()));
    for (int row = 0; row < screen->model()->rowCount(); ++row) {
        const QModelIndex at = screen->model()->index(row);
        EXPECT_EQ(at.data(ProductManageListModel::IdRole).toString(), stored[std::size_t(row)].productId) << row;
        EXPECT_EQ(at.data(ProductManageListModel::TitleRole).toString(), stored[std::size_t(row)].productName) << row;
        // The expected subtitle is worked out from the stored product, so details of a deleted
        // product showing through would fail here even if id and name are right.
        EXPECT_EQ(at.data(ProductManageListModel::SubtitleRole).toString(),
                  ProductManageListModel::subtitleOf(stored[std::size_t(row)], appL10n()))
            << row;
    }

    // A filter text and the ids it must show, in list order.
    struct Typed {
        const char* text;
        QStringList ids;
    };
    // "10c" finds the renamed N1 and "10b" nothing. The names of both deleted products find
    // nothing. "00" finds "Hàng 00" and "Hàng 00a" but not N1, whose price of 4300 also holds
    // those digits.
    const std::vector<Typed> typed = {{"10c", {"N1"}}, {"10b", {}}, {"hang 03", {}}, {"hang 07", {}},
                                      {"00", {"P00", "N2"}}, {"n2", {"N2"}}};
    for (const Typed& t : typed) {
        screen->filter()->field()->setText(QString::fromUtf8(t.text));
        QStringList shown;
        for (int row = 0; row < screen->model()->rowCount(); ++row) shown << screen->model()->product(row).productId;
        EXPECT_EQ(shown, t.ids) << t.text;
    }
}

// The customer list takes a move, a change in place, an insertion and a deletion without a reset,
// and keeps its current customer.
TEST_F(ManageScreensTest, WholeCustomerListLaysAWriteInAsOneRow) {
    signIn(UserRole::manager);
    LocalCustomerRepository seed(*database);
    for (int i = 0; i < 10; ++i)
        seed.upsert(Customer{.customerId = QStringLiteral("K%1").arg(i), .customerName = QStringLiteral("Khách %1").arg(i)});
    auto* screen = new CustomerManageScreen(*container, {});
    std::unique_ptr<QWidget> frame(window(screen));
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
    ASSERT_EQ(screen->model()->rowCount(), 10);
    screen->list()->setCurrentIndex(screen->model()->index(4));
    const int resets = screen->model()->resets();
    // The new name takes K2 from row 2 to the place between "Khách 7" and "Khách 8".
    manage_writes::storeCustomer(*container, Customer{.customerId = "K2", .customerName = "Khách 7b"});
    // Only the phone number is new, so the row keeps its place and just its subtitle changes.
    manage_writes::storeCustomer(*container, Customer{.customerId = "K9", .customerName = "Khách 9", .customerPhone = "0901"});
    manage_writes::storeCustomer(*container, Customer{.customerId = "N1", .customerName = "Khách 0a"});
    // One customer was added and one is deleted, so the list ends with ten again.
    manage_writes::deleteCustomer(*container, QStringLiteral("K5"));
    EXPECT_EQ(screen->model()->resets(), resets);
    QStringList names;
    for (int row = 0; row < screen->model()->rowCount(); ++row) names << screen->model()->customer(row).customerName;
    EXPECT_EQ(names, QStringList({"Khách 0", "Khách 0a", "Khách 1", "Khách 3", "Khách 4", "Khách 6", "Khách 7",
                                  "Khách 7b", "Khách 8", "Khách 9"}));
    // K4 was at row 4, went to 3 when K2 moved away below it and back to 4 when N1 came in above.
    // K5 stood after it, so its deletion shifts nothing.
    EXPECT_EQ(screen->model()->customer(screen->list()->currentIndex().row()).customerId, "K4");
    // Row 9 is K9, and its subtitle must already hold the number written while the list was open.
    EXPECT_TRUE(screen->model()->index(9).data(CustomerManageListModel::SubtitleRole).toString().contains("0901"));
}

// The customer filter takes a name typed without accents or part of a phone number, and may leave
// the list empty.
TEST_F(ManageScreensTest, CustomerListFiltersByNameOrPhone) {
    signIn(UserRole::manager);
    LocalCustomerRepository customers(*database);
    customers.upsert(Customer{.customerId = "K1", .customerCode = "KH01", .customerName = "Chị Lan",
                              .customerPhone = "0901234567"});
    customers.upsert(Customer{.customerId = "K2", .customerCode = "KH02", .customerName = "Anh Tuấn",
                              .customerPhone = "0987654321"});
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        auto* screen = new CustomerManageScreen(*container, {});
        std::unique_ptr<QWidget> frame(window(screen));
        ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
        ASSERT_EQ(screen->model()->rowCount(), 2);
        screen->list()->setFocus();
        // The text is typed on the list and filters it: "tuan" finds "Anh Tuấn".
        typeText(screen->list(), QStringLiteral("tuan"));
        ASSERT_EQ(screen->model()->rowCount(), 1);
        EXPECT_EQ(screen->model()->customer(0).customerId, "K2");
        saveManageScreen(frame.get(), QStringLiteral("customers_filtered"), lang);
        // The space in the typed number is ignored: "0901 234" finds the stored 0901234567.
        screen->filter()->field()->setText(QStringLiteral("0901 234"));
        ASSERT_EQ(screen->model()->rowCount(), 1);
        EXPECT_EQ(screen->model()->customer(0).customerId, "K1");
        // A text that matches no customer leaves the list empty; it does not fall back to showing
        // everyone.
        screen->filter()->field()->setText(QStringLiteral("không ai"));
        EXPECT_EQ(screen->model()->rowCount(), 0);
    }
}

}  // namespace
}  // namespace vyk::test
