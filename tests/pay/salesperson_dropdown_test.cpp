// The salesperson dropdown: one default report, a hand pick, offline text.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "pay_test_support.h"
#include "ui/widgets/salesperson_dropdown.h"
#include "ui/widgets/v1_dropdown.h"

namespace vyk {
namespace {

using test::pump;

// The id also serves as the user name, so a report can be checked by id alone.
StaffUser dropdownStaff(const char* id, const char* full) {
    return StaffUser{.userId = QString::fromLatin1(id),
                     .userName = QString::fromLatin1(id),
                     .fullName = QString::fromLatin1(full),
                     .userType = {},
                     .dispStatus = QStringLiteral("1")};
}

TEST(SalespersonDropdownTest, ReportsTheDefaultOnceAndAHandPickAsSuch) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    std::vector<std::pair<QString, bool>> reports;
    // The two empty values are the recorded seller; 7 and "Lan" are the default to fall back on.
    // With no staff list yet, the box can show that name but has no member to report.
    auto* dropdown = new SalespersonDropdown({{}, {}, QStringLiteral("7"), QStringLiteral("Lan")},
                                             [&](const StaffUser& member, bool byHand) {
                                                 reports.emplace_back(member.userId, byHand);
                                             });
    // The layout hands the dropdown to the window as its child, so the window on the stack deletes
    // it.
    layout->addWidget(dropdown);
    window.resize(260, 40);
    window.show();
    pump();
    EXPECT_TRUE(reports.empty()) << "no staff list: nothing reported";
    EXPECT_EQ(dropdown->shownText(), QStringLiteral("Lan"));
    // The same list arrives three times, as on repeated refreshes. The first finds member 7 and
    // reports it with false; the other two must add nothing, so the count stays at 1.
    for (int i = 0; i < 3; ++i) {
        dropdown->setStaff({dropdownStaff("3", "An"), dropdownStaff("7", "Lan")});
        pump();
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(QStringLiteral("7"), false));
    EXPECT_EQ(dropdown->shownText(), QStringLiteral("Lan"));
    // A choice in the list, by keyboard: the box takes the focus, Down moves on.
    dropdown->dropdown()->setFocus();
    const int index = dropdown->dropdown()->findData(QStringLiteral("3"));
    // findData gives -1 for an unknown id, and the steps below need a real row.
    ASSERT_GE(index, 0);
    dropdown->dropdown()->setCurrentIndex(index);
    // Setting the index in code does not send activated in a Qt combo box; that signal stands for
    // the user's choice, so the test sends it itself.
    emit dropdown->dropdown()->activated(index);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::make_pair(QStringLiteral("3"), true));
    for (const QString& language : vyk::test::pictureLanguages()) {
        test::LanguageScope scope(language);
        EXPECT_TRUE(test::savePayScreen(&window, "salesperson", language));
    }
}

}  // namespace
}  // namespace vyk
