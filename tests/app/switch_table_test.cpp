// The switch table of the program entry: only the first argument counts, compared exactly.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "app/switch_table.h"

namespace trivane {
namespace {

// One command line without its terminating null pointer. An empty tool means FindTool must choose
// nothing.
struct ArgsCase {
  std::vector<const char*> argv;  // argv[0] is the program
  std::optional<TTool> tool;
};

class SwitchTableTest : public ::testing::TestWithParam<ArgsCase> {};

// Argc is taken before the null pointer is appended, so argv.data() ends in nullptr while argc
// counts only the strings. For {"trivane", "-u"}, argc is 2 and argv holds three pointers.
TEST_P(SwitchTableTest, ChoosesToolFromTheFirstArgumentOnly) {
  std::vector<const char*> argv = GetParam().argv;
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  EXPECT_EQ(FindTool(FirstArgument(argc, argv.data())), GetParam().tool);
}

// A second argument never changes the result, and an unknown first argument loses even when a
// valid switch follows. Case, extra characters, spaces and a missing or doubled dash all fail the
// exact comparison.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SwitchTableTest,
    ::testing::Values(
        ArgsCase{{"trivane", "-u"}, TTool::Update}, ArgsCase{{"trivane", "-r"}, TTool::Resources},
        ArgsCase{{"trivane", "-b"}, TTool::TrivaneSet},
        ArgsCase{{"trivane", "-x"}, TTool::Exmv3Set}, ArgsCase{{"trivane", "-a"}, TTool::Analizer},
        ArgsCase{{"trivane", "-f"}, TTool::FabProg},
        ArgsCase{{"trivane", "-b", "-u"}, TTool::TrivaneSet},
        ArgsCase{{"trivane", "-a", "-x"}, TTool::Analizer},
        ArgsCase{{"trivane", "-z", "-b"}, std::nullopt}, ArgsCase{{"trivane"}, std::nullopt},
        ArgsCase{{"trivane", ""}, std::nullopt}, ArgsCase{{"trivane", "-U"}, std::nullopt},
        ArgsCase{{"trivane", "-b2"}, std::nullopt}, ArgsCase{{"trivane", " -b"}, std::nullopt},
        ArgsCase{{"trivane", "-b "}, std::nullopt}, ArgsCase{{"trivane", "b"}, std::nullopt},
        ArgsCase{{"trivane", "--b"}, std::nullopt}, ArgsCase{{"trivane", "-"}, std::nullopt}));

// Pins the order of kSwitches as well as their count.
TEST(SwitchTableTest, TableOrder) {
  const std::string_view order[] = {"-u", "-r", "-b", "-x", "-a", "-f"};
  ASSERT_EQ(std::size(kSwitches), std::size(order));
  for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(kSwitches[i].Text, order[i]);
}

// The two sentences are joined by a single carriage return, with no line feed anywhere in the
// text.
TEST(SwitchTableTest, WarningSeparatesSentencesWithOneCarriageReturn) {
  EXPECT_EQ(kMsgNoSwitch,
            u"Błąd: uruchomienie programu możliwe tylko z parametrem.\r"
            u"Szczegóły w instrukcji obsługi.");
  EXPECT_EQ(kMsgNoSwitch.find(u'\n'), std::u16string_view::npos);
}

}  // namespace
}  // namespace trivane
