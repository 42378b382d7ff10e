// The cut-text check on small windows whose verdict is known.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "support/cut_text_check.h"
#include "ui/widgets/kit_label.h"
#include "kit_test_support.h"
#include "ui/widgets/kit_text.h"

namespace vyk::test {
namespace {

const QString kLongName = QStringLiteral("Sân thượng gác lửng phía sau quầy bar");

// Draws a long name cut to its width, with no tooltip.
class ElidedPainting : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(kitFont(14));
        drawElidedText(painter, QRectF(rect()), Qt::AlignLeft, kLongName);
    }
};

struct WindowCase {
    const char* name;
    std::function<void(QWidget*)> build;  // fills a 240 x 120 window
    bool cut;
};

QLabel* fixedLabel(QWidget* window, const QString& text, int width) {
    auto* label = new QLabel(text, window);
    label->setFont(kitFont(14));
    label->setGeometry(8, 8, width, 24);
    return label;
}

QStandardItemModel* rowsModel(QWidget* owner, const QString& text, const QString& tip) {
    auto* model = new QStandardItemModel(owner);
    auto* item = new QStandardItem(text);
    if (!tip.isEmpty()) item->setToolTip(tip);
    model->appendRow(item);
    return model;
}

// One column as wide as the list, so a long row is cut with an ellipsis.
QTreeView* listOf(QWidget* window, const QString& text, const QString& tip) {
    auto* list = new QTreeView(window);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setGeometry(0, 0, 120, 100);
    list->setTextElideMode(Qt::ElideRight);
    list->setModel(rowsModel(list, text, tip));
    return list;
}

const WindowCase kWindowCases[] = {
    {"LabelThatFits", [](QWidget* w) { fixedLabel(w, QStringLiteral("Giảm giá"), 120); }, false},
    {"LabelTooNarrow", [](QWidget* w) { fixedLabel(w, QStringLiteral("Giảm giá"), 30); }, true},
    {"LabelPastItsParent",
     [](QWidget* w) {
         auto* box = new QWidget(w);
         box->setGeometry(0, 0, 60, 40);
         fixedLabel(box, QStringLiteral("Discount"), 120);
     },
     true},
    {"ButtonTooNarrow",
     [](QWidget* w) {
         auto* button = new QPushButton(QStringLiteral("Thanh toán và in hoá đơn"), w);
         button->setGeometry(8, 8, 60, 32);
     },
     true},
    {"ElidedNameWithWholeTooltip",
     [](QWidget* w) {
         auto* label = new KitElidedLabel(kLongName, kitFont(14), Qt::white, w);
         label->setGeometry(8, 8, 100, 24);
         label->setToolTip(kLongName);
     },
     false},
    {"ElidedLabelGivesItsWholeTextAsTooltip",
     [](QWidget* w) {
         auto* label = new KitElidedLabel(kLongName, kitFont(14), Qt::white, w);
         label->setGeometry(8, 8, 100, 24);
     },
     false},
    {"ElidedPaintingWithoutTooltip",
     [](QWidget* w) {
         auto* painted = new ElidedPainting(w);
         painted->setGeometry(8, 8, 100, 24);
     },
     true},
    {"ElidedListRowWithWholeTooltip", [](QWidget* w) { listOf(w, kLongName, kLongName); }, false},
    {"ElidedListRowWithoutTooltip", [](QWidget* w) { listOf(w, kLongName, QString()); }, true},
    {"ShortListRow", [](QWidget* w) { listOf(w, QStringLiteral("Bàn 1"), QString()); }, false},
    {"RowWiderThanAListThatScrolls",
     [](QWidget* w) {
         auto* list = new QListView(w);
         list->setGeometry(0, 0, 120, 100);
         list->setModel(rowsModel(list, kLongName, QString()));
     },
     false},
    {"HeaderSectionTooNarrow",
     [](QWidget* w) {
         auto* table = new QTableView(w);
         table->setGeometry(0, 0, 200, 100);
         auto* model = new QStandardItemModel(1, 2, table);
         model->setHorizontalHeaderLabels({QStringLiteral("Num. guest"), QStringLiteral("Name")});
         table->setModel(model);
         table->horizontalHeader()->resizeSection(0, 30);
     },
     true},
    {"LabelScrolledHalfOutOfView",
     [](QWidget* w) {
         auto* area = new QScrollArea(w);
         area->setGeometry(0, 0, 200, 60);
         auto* content = new QWidget;
         content->setFixedSize(180, 400);
         for (int i = 0; i < 20; ++i) fixedLabel(content, QStringLiteral("Dòng %1").arg(i), 120)->move(8, 8 + i * 20);
         area->setWidget(content);
         area->verticalScrollBar()->setValue(13);
     },
     false},
};

class CutTextCheckTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(CutTextCheckTest, FindsTheCutTextAndOnlyIt) {
    const WindowCase& c = GetParam();
    auto window = std::make_unique<QWidget>();
    window->resize(240, 120);
    c.build(window.get());
    window->show();
    pump();
    const TextCheck check = checkCutText(window.get());
    ASSERT_FALSE(check.painted.empty()) << "nothing drawn";
    QStringList found;
    for (const CutText& cut : check.cut) found << cut.describe();
    EXPECT_EQ(!check.cut.empty(), c.cut) << found.join(QLatin1Char('\n')).toStdString() << "\ndrawn: "
                                          << paintedTexts(check).join(QStringLiteral(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, CutTextCheckTest, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The box recorded for a label is where the label is, so the messages point
// at the right place.
TEST(CutTextCheck, PlacesTheTextWhereTheWindowShowsIt) {
    QWidget window;
    window.resize(240, 120);
    auto* holder = new QWidget(&window);
    holder->setGeometry(40, 30, 150, 60);
    auto* label = fixedLabel(holder, QStringLiteral("Bàn 12"), 120);
    window.show();
    pump();
    const TextCheck check = checkCutText(&window);
    ASSERT_EQ(check.painted.size(), 1u);
    const QRect labelBox(label->mapTo(&window, QPoint(0, 0)), label->size());
    EXPECT_TRUE(labelBox.contains(check.painted.front().box)) << check.painted.front().box.x() << ","
                                                               << check.painted.front().box.y();
}

}  // namespace
}  // namespace vyk::test
