// The deposit picker's types and the deposit amount dialog's state.
#include <gtest/gtest.h>

#include "application/pay/dialogs/deposit_amount_state.h"
#include "domain/params/system_params.h"
#include "pay_test_support.h"
#include "support/test_values.h"

namespace vyk {
namespace {

using test::dec;

TEST(DepositPickerTypesTest, PrepaidAndBankOnlyWhenTheStoreAllowsThem) {
    SystemParams params;
    // The order matters as well as the content: the keyboard tests reach no deposit with one step
    // right from cash, and bank with three. Default params allow all four types.
    EXPECT_EQ(depositTypesOffered(params),
              (QList<DepositType>{DepositType::cash, DepositType::none, DepositType::prepaid, DepositType::bank}));
    params.paymentByPrepaid = false;
    params.paymentByBank = false;
    EXPECT_EQ(depositTypesOffered(params), (QList<DepositType>{DepositType::cash, DepositType::none}));
}

TEST(DepositAmountStateTest, KeysFullDepositAndEmptyConfirm) {
    DepositAmountState state(DepositType::cash, dec("250000"));
    EXPECT_EQ(state.confirm(), dec("0"));  // an empty text is a zero deposit
    struct Step {
        const char* key;
        const char* text;
    };
    // The steps build on one another. 5 replaces the lone 0, 000 makes it 5000, the point is
    // ignored, < cuts it to 500 and C empties it. On an empty text 00 stays as 00 and is not
    // reduced to a single zero.
    const Step steps[] = {{"0", "0"}, {"5", "5"}, {"000", "5000"}, {".", "5000"}, {"<", "500"}, {"C", ""}, {"00", "00"}};
    for (const Step& s : steps) {
        state.key(QString::fromLatin1(s.key));
        EXPECT_EQ(state.text(), QString::fromLatin1(s.text)) << s.key;
    }
    // The text is still 00 here, so this also shows that the full deposit replaces what was typed
    // and is not added to it.
    state.fillFull();
    EXPECT_EQ(state.text(), QStringLiteral("250000"));
    EXPECT_EQ(state.confirm(), dec("250000"));
}

TEST(DepositAmountStateTest, ADepositAboveTheOrderTotalIsRefusedInEachLanguage) {
    const std::pair<const char*, QString> languages[] = {
        {"en", QStringLiteral("The deposit cannot exceed the order total")},
        {"fr", QStringLiteral("L'acompte ne peut pas dépasser le total de la commande")},
        {"vi", QStringLiteral("Tiền cọc không được vượt quá tổng đơn")},
    };
    for (const auto& [language, text] : languages) {
        test::LanguageScope scope(QString::fromLatin1(language));
        DepositAmountState state(DepositType::bank, dec("250000"));
        // key() takes the whole string in one call. 250001 is one above the total, the smallest
        // whole amount that is refused, and confirm() then returns an empty optional.
        state.key("250001");
        EXPECT_FALSE(state.confirm());
        EXPECT_EQ(state.error(), text);
        // Removing the last digit turns 250001 into 25000 and drops the message at once, without
        // waiting for another confirm().
        state.key("<");
        EXPECT_FALSE(state.error());
        EXPECT_EQ(state.confirm(), dec("25000"));
    }
}

TEST(DepositAmountStateTest, TitleNamesTheType) {
    test::LanguageScope english(QStringLiteral("en"));
    EXPECT_EQ(DepositAmountState(DepositType::cash, dec("1")).title(), QStringLiteral("Deposit — Cash"));
    EXPECT_EQ(DepositAmountState(DepositType::bank, dec("1")).title(), QStringLiteral("Deposit — Bank card"));
}

}  // namespace
}  // namespace vyk
