/*
 * Checks how an opening amount is read from typed text and from keypad keys, and what starting or
 * logging out does with it. An amount lives in two forms: a raw text with a point for the decimals
 * and no grouping, and a display text in the store's number format. The free functions convert
 * pasted or typed text, while the state builds the raw text key by key and opens the shift from
 * it. The later tests look at the controller, the queue and the log for the result.
 */
#include "application/shift/start_shift_state.h"

#include "shift/shift_fixture.h"

namespace vyk {
namespace {

// The same raw text is shown differently by locale: "12.5" appears as "12,5" in vi.
struct StartShiftAmountCase {
    const char* locale;
    const char* typed;
    const char* raw;
    const char* shown;
};

TEST(StartShiftAmount, TypedAndPastedTextsInBothMoneyLocales) {
    // Decimals are cut after two places, not rounded: "12,507" gives 12.50. Only the first decimal
    // separator counts, so "1,2,3" becomes 1.23. Whole digits stop at twelve, yet decimals after a
    // longer number are kept. Zeros stay in the raw text but are shown as a single 0.
    const StartShiftAmountCase cases[] = {
        {"vi", "1234567", "1234567", "1.234.567"},
        {"vi", "1.234.567", "1234567", "1.234.567"},  // a typed point is a group separator
        {"vi", "12,5", "12.5", "12,5"},
        {"vi", "12,", "12.", "12,"},
        {"vi", "12,507", "12.50", "12,50"},
        {"vi", "1,2,3", "1.23", "1,23"},
        {"vi", "1234567890123", "123456789012", "123.456.789.012"},
        {"vi", "1234567890123,45", "123456789012.45", "123.456.789.012,45"},
        {"vi", "abc", "", ""},
        {"en", "1,234.5", "1234.5", "1,234.5"},
        {"en", "0.", "0.", "0."},
        {"en", "000", "000", "0"},
    };
    for (const auto& c : cases) {
        // The format is global to the process, so it is set for each case and put back to vi after
        // the loop.
        applyNumberFormat(QString::fromLatin1(c.locale));
        const QString raw = startShiftRawAmount(QString::fromUtf8(c.typed));
        EXPECT_EQ(raw, QString::fromUtf8(c.raw)) << c.locale << " " << c.typed;
        EXPECT_EQ(startShiftDisplayAmount(raw), QString::fromUtf8(c.shown)) << c.locale << " " << c.typed;
    }
    applyNumberFormat(QStringLiteral("vi"));
}

class StartShiftStateTest : public test::ShiftFixture {
protected:
    StartShiftState state() { return StartShiftState(*container, QString(), [this](const QString& r) { routes << r; }); }
    void tap(StartShiftState& s, const QStringList& keys) {
        for (const auto& key : keys) s._tapKey(key);
    }
    QStringList routes;
};

struct StartShiftKeysCase {
    const char* locale;
    QStringList keys;
    const char* raw;
    const char* shown;
};

TEST_F(StartShiftStateTest, KeypadSequences) {
    // The keypad is stricter than typed text: "000" on an empty amount gives one 0, where typing
    // gives "000". A leading point becomes "0." and a second point is ignored, while after a 5 the
    // zero keys append all their zeros: 5, 000, 00 is 500000.
    const StartShiftKeysCase cases[] = {
        {"vi", {"1", "2", ".", "5", "0", "7"}, "12.50", "12,50"},
        {"vi", {"."}, "0.", "0,"},
        {"en", {"."}, "0.", "0."},
        {"vi", {".", "."}, "0.", "0,"},
        {"vi", {"000"}, "0", "0"},
        {"vi", {"5", "000", "00"}, "500000", "500.000"},
        {"vi", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3"}, "123456789012", "123.456.789.012"},
    };
    for (const auto& c : cases) {
        applyNumberFormat(QString::fromLatin1(c.locale));
        StartShiftState s(*container, QString(), {});
        tap(s, c.keys);
        EXPECT_EQ(s.raw(), QString::fromLatin1(c.raw)) << c.keys.join(' ').toStdString();
        EXPECT_EQ(s.display(), QString::fromUtf8(c.shown)) << c.keys.join(' ').toStdString();
    }
    applyNumberFormat(QStringLiteral("vi"));
    StartShiftState s(*container, QString(), {});
    tap(s, {"1", "2", "."});
    // Removes one character, the separator included: "12." goes to "12", "1" and then empty. The
    // last call finds nothing left and must do no harm.
    s._backspace();
    EXPECT_EQ(s.raw(), QStringLiteral("12"));
    s._backspace();
    s._backspace();
    s._backspace();
    EXPECT_EQ(s.raw(), QString());
    EXPECT_FALSE(s.canStart());
}

TEST_F(StartShiftStateTest, StartOpensTheShiftWithAPendingMarkDroppedAndQueuesIt) {
    StartShiftState s(*container, QString(), {});
    s._start();  // empty: nothing
    EXPECT_FALSE(shifts().current());
    // A separator with no decimals after it doesn't block the start: "15." opens with 15.
    tap(s, {"1", "5", "."});
    ASSERT_TRUE(s.canStart());
    s._start();
    const auto open = shifts().current();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->openingCash, Decimal(15));
    EXPECT_EQ(open->userName, QStringLiteral("quanly"));
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(queuedTypes(), QStringList{QStringLiteral("SessionOpen")});
}

TEST_F(StartShiftStateTest, AFailedOpenIsShownAndLoggedAndTheAmountStays) {
    // A database that cannot be written: the open fails inside its transaction.
    database->execute(QStringLiteral("DROP TABLE sync_queue"));
    StartShiftState s(*container, QStringLiteral("Could not read the session: x"), {});
    // An error handed in at construction is shown from the start, then replaced by the failed
    // opening's own message.
    EXPECT_EQ(s.error(), QStringLiteral("Could not read the session: x"));
    tap(s, {"5", "0", "0"});
    s._start();
    EXPECT_TRUE(s.error().startsWith(QStringLiteral("Could not open the session: "))) << s.error().toStdString();
    // The amount is kept, so the cashier can try again without retyping it.
    EXPECT_EQ(s.raw(), QStringLiteral("500"));
    EXPECT_FALSE(s.busy());
    // The failed write must not leave a shift that looks open but was never queued.
    EXPECT_FALSE(shifts().current());
    EXPECT_FALSE(logLines().filter(QStringLiteral("open work session failed")).isEmpty());
}

TEST_F(StartShiftStateTest, LogoutClearsTheCartAndTheUserAndGoesToLogin) {
    StartShiftState s(*container, QString(), [this](const QString& r) { routes << r; });
    // Works with no shift open and no amount typed.
    s._logout();
    EXPECT_FALSE(container->read(sessionProvider).state().has_value());
    EXPECT_EQ(routes, QStringList{QStringLiteral("/login")});
    EXPECT_FALSE(logLines().filter(QStringLiteral("logout")).isEmpty());
}

}  // namespace
}  // namespace vyk
