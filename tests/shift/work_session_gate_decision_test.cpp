/*
 * Runs decideWorkSessionGate over a table of parameter and shift load states and compares the
 * whole decision, view and message alike. The two helpers build finished or still loading states,
 * and the states they cannot express are put together by hand at the top of the test.
 */
#include "application/shift/work_session_gate_decision.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "shift/shift_fixture.h"

namespace vyk {
namespace {

using View = WorkSessionGateDecision::View;

AsyncState<LoadedSystemParams> loadedParams(bool startSession, const QString& manageMode) {
    AsyncState<LoadedSystemParams> state;
    state.isLoading = false;
    state.value = test::shiftParams(startSession, manageMode);
    return state;
}

// The outer optional says whether the load has finished, the inner one whether a shift is open.
// std::nullopt gives isLoading = true with no value; an empty std::optional<WorkSession> gives
// isLoading = false with a value that says "no shift".
AsyncState<std::optional<WorkSession>> shiftState(std::optional<std::optional<WorkSession>> value) {
    AsyncState<std::optional<WorkSession>> state;
    state.isLoading = !value.has_value();
    state.value = value;
    return state;
}

TEST(WorkSessionGateDecision, Table) {
    // The "read failed" row compares message text, so the language has to be fixed.
    test::LanguageScope english{QStringLiteral("en")};
    const WorkSession open{QStringLiteral("S1"), QStringLiteral("L1")};
    const auto none = shiftState(std::optional<WorkSession>());
    const auto openShift = shiftState(std::optional<WorkSession>(open));
    const auto loadingShift = shiftState(std::nullopt);
    AsyncState<LoadedSystemParams> firstLoad;  // loading, nothing yet
    AsyncState<LoadedSystemParams> noValue;
    noValue.isLoading = false;
    auto refreshing = loadedParams(true, QStringLiteral("1"));
    refreshing.isLoading = true;  // a reload keeps the previous parameters
    AsyncState<std::optional<WorkSession>> failed;
    failed.isLoading = false;
    failed.error = std::make_exception_ptr(std::runtime_error("disk I/O error"));

    struct Case {
        const char* name;
        AsyncState<LoadedSystemParams> params;
        AsyncState<std::optional<WorkSession>> shift;
        WorkSessionGateDecision expected;
    };
    // The rows also fix precedence: "first load" has a finished shift read and still expects
    // loading, so the parameters come first. A mode of "0", padded or not, lets the child through,
    // while a blank one counts as on and asks for a shift.
    const Case cases[] = {
        {"first load", firstLoad, none, {View::loading}},
        {"no parameters", noValue, none, {View::child}},
        {"pro mode off", loadedParams(true, QStringLiteral("0")), none, {View::child}},
        {"pro mode off, padded", loadedParams(true, QStringLiteral(" 0 ")), none, {View::child}},
        {"start-shift off", loadedParams(false, QStringLiteral("1")), none, {View::child}},
        {"pro mode blank", loadedParams(true, QString()), none, {View::startShift}},
        {"no shift", loadedParams(true, QStringLiteral("1")), none, {View::startShift}},
        {"open shift", loadedParams(true, QStringLiteral("1")), openShift, {View::child}},
        {"shift loading", loadedParams(true, QStringLiteral("1")), loadingShift, {View::loading}},
        {"refreshing parameters", refreshing, openShift, {View::child}},
        {"read failed",
         loadedParams(true, QStringLiteral("1")),
         failed,
         {View::startShift, QStringLiteral("Could not read the session: disk I/O error")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decideWorkSessionGate(c.params, c.shift), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vyk
