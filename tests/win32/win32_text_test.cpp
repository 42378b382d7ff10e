// UTF-16 and UTF-8 conversions and command-line splitting on Windows.
#include "win32_text.h"

#include <gtest/gtest.h>

namespace {

using vyk::runner::win32::splitCommandLine;
using vyk::runner::win32::utf8FromWide;
using vyk::runner::win32::wideFromUtf8;

TEST(Win32Text, ConvertsBothWays) {
    EXPECT_EQ(utf8FromWide(L"Quầy thu ngân"), "Quầy thu ngân");
    EXPECT_EQ(wideFromUtf8("Quầy thu ngân"), L"Quầy thu ngân");
    // Above U+FFFF one character takes two UTF-16 units, here D83E and DDFE, and must come out as
    // one sequence of four bytes.
    EXPECT_EQ(utf8FromWide(L"\U0001F9FE"), "\xF0\x9F\xA7\xBE") << "a pair of surrogates";
}

TEST(Win32Text, GivesEmptyTextForNothingAndForInvalidInput) {
    EXPECT_EQ(utf8FromWide(nullptr), "");
    EXPECT_EQ(utf8FromWide(L""), "");
    const wchar_t loneSurrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    // One bad unit empties the whole result; the valid letters around it are not kept.
    EXPECT_EQ(utf8FromWide(loneSurrogate), "");
    EXPECT_EQ(wideFromUtf8(""), L"");
    EXPECT_EQ(wideFromUtf8("a\xFF\xFE"), L"");
    // C3 announces one more byte, which never comes.
    EXPECT_EQ(wideFromUtf8("\xC3"), L"") << "a sequence cut short";
}

TEST(Win32Text, ConvertsAtMost32767Units) {
    const std::wstring longText(40000, L'x');
    // Longer text is cut, not refused: of 40000 units the last 7233 are dropped. Each x is one
    // byte, so units and bytes agree.
    EXPECT_EQ(utf8FromWide(longText.c_str()), std::string(32767, 'x'));
    const std::wstring exact(32767, L'y');
    EXPECT_EQ(utf8FromWide(exact.c_str()).size(), 32767u);
}

TEST(Win32CommandLine, DropsTheProgramAndSplitsAsTheShellDoes) {
    struct Case {
        const wchar_t* commandLine;
        std::vector<std::string> arguments;
    };
    // In the third case two backslashes before a quote become one, and the quote still opens a
    // quoted part, so the space stays inside the argument. In the fourth an empty pair of quotes
    // counts as an argument.
    const std::vector<Case> cases = {
        {L"C:\\Apps\\vyk_pos.exe", {}},
        {L"\"C:\\Program Files\\Vyk\\vyk_pos.exe\" --sso-file \"C:\\Users\\thu ngân\\hand off.json\"",
         {"--sso-file", "C:\\Users\\thu ngân\\hand off.json"}},
        {L"vyk_pos.exe a\\\\\"b c\" d", {"a\\b c", "d"}},
        {L"vyk_pos.exe \"\" x", {"", "x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.commandLine), c.arguments);
    EXPECT_TRUE(splitCommandLine(nullptr).empty());
}

}  // namespace
