/*
 * Tests process-wide number formatting and the working directory. InitFormatSettings switches the
 * locale whose decimal separator FormatSettings reports and StrFloatToInt follows. WorkDir gives
 * the start directory with a trailing separator and keeps it after the current directory changes.
 * The CommaLocale fixture sets the comma locale before each test and restores "C" afterwards,
 * because the setting is shared by the whole process and would leak into later tests.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "images/conversions.h"

namespace trivane {
namespace {

// Needs the pl_PL.UTF-8 locale installed (decimal separator ","):
//   sed -i 's/^# *pl_PL.UTF-8/pl_PL.UTF-8/' /etc/locale.gen && locale-gen
constexpr const char* kCommaLocale = "pl_PL.UTF-8";

class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitFormatSettings(kCommaLocale))
        << kCommaLocale << " is not installed; generate it with locale-gen";
  }
  void TearDown() override { InitFormatSettings("C"); }
};

TEST_F(CommaLocale, SeparatorComesFromTheLocale) {
  EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
}

TEST_F(CommaLocale, AcceptsBothDotAndComma) {
  const struct {
    const char16_t* text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {u"1,5", true, 150},  {u"1.5", true, 150},    {u"-0,05", true, -5},
      {u"0.015", true, 1},  {u"1,5,2", false, 0},   {u"1.5,2", false, 0},
      {u"1,5.2", false, 0}, {u"1.000,5", false, 0}, {u"1e2", true, 10000},
  };
  for (const auto& c : cases) {
    std::int32_t value = 99;
    // Under the comma locale either separator is accepted, but only one per text. fvTime values
    // are scaled by a hundred, so 1,5 gives 150, -0,05 gives -5, 0.015 gives 1 and 1e2 gives
    // 10000. A refused text sets the value to 0 rather than leaving the 99.
    EXPECT_EQ(StrFloatToInt(c.text, fvTime, value), c.ok)
        << testing::PrintToString(std::u16string(c.text));
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(CommaLocale, DotTextsOfTheDecoderStillReadBack) {
  for (const std::int32_t v : {1, -1, 5, 10005, -123456, 99990000}) {
    std::int32_t back = 0;
    // Text written with a dot, as IntToFloatStr gives when passed u'.', must still read back to
    // the same scaled value under the comma locale.
    ASSERT_TRUE(StrFloatToInt(IntToFloatStr(v, fvAnalog, u'.', false), fvAnalog, back));
    EXPECT_EQ(back, v);
  }
}

TEST_F(CommaLocale, EmptyNameTakesTheEnvironment) {
  // LC_ALL is saved and restored around the test, because setenv changes the environment of the
  // whole process; an empty name makes InitFormatSettings take the locale from that environment.
  const char* old = getenv("LC_ALL");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ASSERT_TRUE(InitFormatSettings("C"));
  setenv("LC_ALL", kCommaLocale, 1);
  EXPECT_TRUE(InitFormatSettings(""));
  EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
  if (saved) {
    setenv("LC_ALL", saved->c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(FormatSettings, CommaIsRefusedUnderDotLocale) {
  ASSERT_TRUE(InitFormatSettings("C"));
  EXPECT_EQ(FormatSettings().DecimalSeparator, u'.');
  std::int32_t value = 99;
  EXPECT_FALSE(StrFloatToInt(u"1,5", fvTime, value));
  EXPECT_EQ(value, 0);
}

TEST(FormatSettings, MissingLocaleKeepsSettings) {
  ASSERT_TRUE(InitFormatSettings("C"));
  EXPECT_FALSE(InitFormatSettings("xx_NOWHERE.UTF-8"));
  EXPECT_EQ(FormatSettings().DecimalSeparator, u'.');
}

TEST(WorkDir, StartDirectoryWithSeparatorAndFixed) {
  const std::filesystem::path start = std::filesystem::current_path();
  const std::u16string expected = (start / "").u16string();
  EXPECT_EQ(WorkDir(), expected);
  EXPECT_EQ(WorkDir() + u"Res.txt", (start / "Res.txt").u16string());

  // Taken once: a later change of directory does not move it.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  EXPECT_EQ(WorkDir(), expected);
  std::filesystem::current_path(start);
}

}  // namespace
}  // namespace trivane
