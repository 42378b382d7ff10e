// The settings page's building blocks on their own: widths, stacking, taps,
// the rail's entries and the action bar.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/screens/settings/settings_glyphs.h"
#include "ui/screens/settings/settings_kit.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_switch.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::pump;

// Only the height is fixed, so the width a field ends up with is the grid's choice. The widget has
// no parent yet; the caller has to hand it to a grid.
QWidget* fixedField(int height) {
    auto* field = new QWidget;
    field->setFixedHeight(height);
    return field;
}

TEST(SettingsFieldGridTest, TwoAbreastFrom512AndSpansAcross) {
    struct Case {
        const char* name;
        int width;
        bool span;  // the second field spans
        QRect first;
        QRect second;
    };
    // The gap is 12 both ways. At 512 two columns get (512 - 12) / 2 = 250 each and the second
    // starts at 250 + 12 = 262; at 600 a column is 294. A field on the next row starts at 40 + 12
    // = 52. A lone field before a span keeps its column width when the grid is wide enough for
    // two.
    const Case cases[] = {
        {"exactly 512", 512, false, QRect(0, 0, 250, 40), QRect(262, 0, 250, 40)},
        {"511 stacks", 511, false, QRect(0, 0, 511, 40), QRect(0, 52, 511, 40)},
        {"a span after a field at 600", 600, true, QRect(0, 0, 294, 40), QRect(0, 52, 600, 40)},
        {"a span at 400", 400, true, QRect(0, 0, 400, 40), QRect(0, 52, 400, 40)},
    };
    for (const Case& c : cases) {
        SettingsFieldGrid grid;
        grid.addField(fixedField(40));
        if (c.span) {
            grid.addSpan(fixedField(40));
        } else {
            grid.addField(fixedField(40));
        }
        // The rectangles are worked out from the width alone, so the grid needs neither showing
        // nor an event loop here.
        const QList<QRect> placed = grid.placements(c.width);
        ASSERT_EQ(placed.size(), 2) << c.name;
        EXPECT_EQ(placed[0], c.first) << c.name;
        EXPECT_EQ(placed[1], c.second) << c.name;
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a stacked pair ends
        // at 91 and needs a height of 92.
        EXPECT_EQ(grid.heightForWidth(c.width), c.second.bottom() + 1) << c.name;
    }
}

TEST(SettingsControlRowTest, StacksBelow560AndSitsOnOneLineFrom560) {
    QWidget window;
    auto* row = new SettingsControlRow(QStringLiteral("Paper size"), QStringLiteral("For receipts"),
                                       new V1Switch(false, [](bool) {}), {}, &window);
    window.show();
    struct Case {
        int width;
        bool stacked;
    };
    // The widths alternate between stacked and one line, so the same row has to switch in both
    // directions and not just start out right.
    for (const Case c : {Case{559, true}, Case{560, false}, Case{320, true}, Case{900, false}}) {
        // The height depends on the width, so it is asked for the new width before the resize; the
        // pump lets the layout settle before anything is measured.
        row->resize(c.width, row->heightForWidth(c.width));
        pump();
        EXPECT_EQ(row->stacked(), c.stacked) << c.width;
        // The gaps are counted from the block around the label, so its parent's geometry is taken
        // and not the label's own.
        const QRect label = row->label()->parentWidget()->geometry();
        const QRect strip = row->strip()->geometry();
        if (c.stacked) {
            EXPECT_EQ(strip.top(), label.bottom() + 1 + SettingsControlRow::kStackGap) << c.width;
            EXPECT_EQ(strip.left(), 0) << c.width;
        } else {
            EXPECT_EQ(strip.right(), c.width - 1) << "the control at the right" << c.width;
            // Both edges are inclusive pixels. With the label block ending at x and the strip
            // starting at y, the free pixels between them number y - x - 1.
            EXPECT_EQ(strip.left() - label.right() - 1, SettingsControlRow::kControlGap) << c.width;
        }
    }
}

// A 700 wide control in a 400 wide row has to stay within pixels 0 to 399. The strip keeps to the
// row's width and its scroll bar gets a range for the rest.
TEST(SettingsControlRowTest, AWideControlScrollsSidewaysInsteadOfOverflowing) {
    QWidget window;
    auto* wide = new QWidget;
    wide->setFixedSize(700, 36);
    auto* row = new SettingsControlRow(QStringLiteral("Paper"), {}, wide, {}, &window);
    window.show();
    row->resize(400, row->heightForWidth(400));
    pump();
    EXPECT_TRUE(row->stacked());
    EXPECT_LE(row->strip()->geometry().right(), 399);
    EXPECT_GT(row->strip()->horizontalScrollBar()->maximum(), 0);
}

// The switch and the row's tap action write to the same list, so comparing the whole list also
// catches one tap being reported twice.
TEST(SettingsSwitchRowTest, ATapOnTheLabelGivesTheOppositeAndTheSwitchItsOwnValue) {
    QWidget window;
    QList<bool> given;
    auto* control = new V1Switch(true, [&given](bool on) { given << on; });
    SettingsControlRow* row = settingsSwitchRow(QStringLiteral("Open cash drawer when printing"), {}, control,
                                                [&given](bool on) { given << on; }, &window);
    row->resize(600, row->heightForWidth(600));
    window.show();
    pump();
    test::clickAt(row->label());
    EXPECT_EQ(given, QList<bool>{false}) << "the label's tap on a switch that is on asks for off";
    given.clear();
    // Setting the value from code reports nothing: the list was just cleared and has to hold a
    // single entry after the next tap.
    control->setValue(false);
    // Four pixels left of the strip at half height is on the row but outside the control.
    test::clickAt(row, QPoint(row->strip()->geometry().left() - 4, row->height() / 2));
    EXPECT_EQ(given, QList<bool>{true}) << "anywhere else on the row than the switch";
    given.clear();
    // The row's tap only asked for true and left the switch at false. Had it flipped the switch as
    // well, this click would give false.
    control->click();
    EXPECT_EQ(given, QList<bool>{true}) << "moving the switch gives its own new value, once";

    // A row without a tap action is inert.
    int taps = 0;
    auto* inert = new SettingsControlRow(QStringLiteral("Paper"), {}, new V1Switch(false, [&taps](bool) { ++taps; }),
                                         {}, &window);
    inert->resize(600, inert->heightForWidth(600));
    test::clickAt(inert->label());
    EXPECT_EQ(taps, 0);
}

TEST(SettingsSectionCardTest, TitleAloneWithoutSubtitleAndAnAccentTile) {
    SettingsSectionCard plain(settingsSectionGlyph(SettingsSection::store), QColor(0x10B981), QStringLiteral("Store"), {});
    // An empty subtitle makes no label at all, so whoever uses subtitleLabel() has to expect null.
    EXPECT_EQ(plain.subtitleLabel(), nullptr);
    EXPECT_EQ(plain.tile()->colour(), QColor(0x10B981));
    EXPECT_EQ(plain.tile()->size(), QSize(SettingsSectionCard::kTileSize, SettingsSectionCard::kTileSize));
    SettingsSectionCard titled(settingsSectionGlyph(SettingsSection::lan), QColor(0x14B8A6), QStringLiteral("LAN"),
                               QStringLiteral("Several machines"));
    ASSERT_NE(titled.subtitleLabel(), nullptr);
    EXPECT_EQ(titled.subtitleLabel()->text(), "Several machines");
    EXPECT_EQ(titled.body()->spacing(), SettingsSectionCard::kChildGap);
}

TEST(SettingsNavRailTest, HeadersDividersAndTheFadingHighlight) {
    const QColor accent(0x8B5CF6);
    // The optional fourth value starts a group. "Display" has none and stays under "General",
    // while "Server" opens a second group and gets both a header and a divider.
    QList<SettingsNavItem> items{
        {settingsSectionGlyph(SettingsSection::language), accent, QStringLiteral("Language"), QStringLiteral("General")},
        {settingsSectionGlyph(SettingsSection::display), accent, QStringLiteral("Display")},
        {settingsSectionGlyph(SettingsSection::server), accent, QStringLiteral("Server"),
         QStringLiteral("Advanced settings")},
    };
    QList<int> selected;
    SettingsNavRail rail(items, [&selected](int i) { selected << i; });
    rail.resize(SettingsNavRail::kWidth, 400);
    rail.show();
    pump();
    EXPECT_EQ(rail.width(), SettingsNavRail::kWidth);
    EXPECT_TRUE(rail.hasGroupHeader(0));
    EXPECT_FALSE(rail.hasDividerAbove(0)) << "the first entry's header has no divider above";
    EXPECT_FALSE(rail.hasGroupHeader(1));
    EXPECT_TRUE(rail.hasDividerAbove(2));
    EXPECT_GT(rail.visualItemRect(rail.item(2)).height(), rail.visualItemRect(rail.item(1)).height())
        << "a header takes room above its entry";

    rail.setCurrentRow(0);
    // The full highlight is compared just under 0.1, so a rounding error in the animated value
    // cannot make the wait time out.
    ASSERT_TRUE(test::waitUntil([&] { return rail.highlightOpacity(0) >= 0.0999; }, 2000));
    rail.setCurrentRow(1);
    // Read before events are pumped again, while the fade has barely begun: the new row is not yet
    // full and the old one not yet gone.
    EXPECT_LT(rail.highlightOpacity(1), 0.1) << "the highlight fades in";
    EXPECT_GT(rail.highlightOpacity(0), 0.0) << "and out";
    ASSERT_TRUE(test::waitUntil([&] { return rail.highlightOpacity(1) >= 0.0999; }, 2000));
    EXPECT_EQ(rail.highlightOpacity(0), 0.0);
    EXPECT_EQ(rail.highlightOpacity(2), 0.0);

    // Only a click or a key reports a choice. The click gives 2, moving the current row from code
    // gives nothing, then Return and Space give 0 each.
    test::clickAt(rail.viewport(), rail.visualItemRect(rail.item(2)).center());
    rail.setFocus();
    rail.setCurrentRow(0);
    test::press(&rail, Qt::Key_Return);
    test::press(&rail, Qt::Key_Space);
    EXPECT_EQ(selected, (QList<int>{2, 0, 0}));
}

TEST(SettingsActionBarTest, OnlyTheSaveButtonAtTheRightUntilDirty) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    int saves = 0;
    auto* bar = new SettingsActionBar(QStringLiteral("Save settings"), QStringLiteral("Unsaved changes"),
                                      [&saves] { ++saves; });
    column->addWidget(bar);
    window.resize(700, 80);
    window.show();
    pump();
    EXPECT_FALSE(bar->unsavedLabel()->isVisible());
    EXPECT_FALSE(bar->unsavedDot()->isVisible());
    // The same edge is checked again once the bar is dirty: the label and dot that appear must not
    // push the button away from the right.
    EXPECT_EQ(bar->saveButton()->geometry().right(), bar->contentsRect().right() - 24);
    bar->setDirty(true);
    pump();
    EXPECT_TRUE(bar->unsavedLabel()->isVisible());
    EXPECT_TRUE(bar->unsavedDot()->isVisible());
    EXPECT_EQ(bar->saveButton()->geometry().right(), bar->contentsRect().right() - 24);
    bar->saveButton()->click();
    EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace vyk
