// The windows' workflow rules that need no display: port reading, presets, status messages,
// editions and the recognise step's messages.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "link/presets.h"
#include "workflow/connection.h"
#include "workflow/edition.h"
#include "workflow/poll_step.h"
#include "workflow/recognise.h"
#include "workflow/status_messages.h"

namespace trivane {
namespace {

// Tests the window rules that need no display: reading a port from text with 7080 as fallback,
// reading a connection, the built-in presets and their environment overrides, mapping engine
// statuses to poll reactions and messages, telling the edition from the realization, and the
// messages of the recognise step. Parameterised suites list each input with its expected result.
struct PortCase {
  std::u16string text;
  std::uint16_t port;
};

class ReadPortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(ReadPortTest, GivesPortOrFallback) {
  EXPECT_EQ(ReadPort(GetParam().text), GetParam().port);
}

// Surrounding spaces, a leading '+' and leading zeros are accepted as decimal; any other text, and
// any integer outside 1 to 65535, gives 7080 instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadPortTest,
    ::testing::Values(PortCase{u"7080", 7080}, PortCase{u"80", 80}, PortCase{u"1", 1},
                      PortCase{u"65535", 65535}, PortCase{u" 502 ", 502}, PortCase{u"+81", 81},
                      PortCase{u"007", 7},
                      // not an integer
                      PortCase{u"", 7080}, PortCase{u"abc", 7080}, PortCase{u"12a", 7080},
                      PortCase{u"1.5", 7080}, PortCase{u"-", 7080}, PortCase{u"0x50", 7080},
                      // integers that are no port: never cut to 16 bits
                      PortCase{u"0", 7080}, PortCase{u"-1", 7080}, PortCase{u"65536", 7080},
                      PortCase{u"70000", 7080}, PortCase{u"99999999999999999999999", 7080}));

// The host and password are kept as typed, trailing space included; the unreadable port "abc"
// falls back to 7080.
TEST(ReadConnectionTest, TakesHostAndPasswordAsTypedAndKeepsTheConnection) {
  const TConnection c = ReadConnection(u"192.168.0.177 ", u"abc", u"zażółć");
  EXPECT_EQ(c.Host, u"192.168.0.177 ");
  EXPECT_EQ(c.Port, 7080);
  EXPECT_EQ(c.Pass, u"zażółć");
  EXPECT_TRUE(c.Keep);
}

TEST(PresetsTest, DefaultsAreTheBuiltInPresets) {
  const TConnectionPresets p = DefaultPresets();
  EXPECT_EQ(p.Host, u"192.168.0.177");
  EXPECT_EQ(p.Port, u"7080");
  EXPECT_EQ(p.Password, kPresetPassword);
  EXPECT_EQ(p.Password.size(), 4u);
}

// The lookup returns nullptr for unset names, as getenv does; an empty value leaves the preset in
// place, and UTF-8 values are converted to UTF-16.
TEST(PresetsTest, EnvironmentReplacesOnlyWhatIsSetAndNotEmpty) {
  std::map<std::string, const char*> env;
  const auto lookup = [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second;
  };
  EXPECT_EQ(PresetsFromEnvironment(lookup).Host, u"192.168.0.177");

  env[kEnvHost] = "127.0.0.1";
  env[kEnvPort] = "";  // empty: the preset stays
  env[kEnvPassword] = "h\xC3\xA4slo";
  const TConnectionPresets p = PresetsFromEnvironment(lookup);
  EXPECT_EQ(p.Host, u"127.0.0.1");
  EXPECT_EQ(p.Port, u"7080");
  EXPECT_EQ(p.Password, u"häslo");

  env[kEnvPort] = "17080";
  EXPECT_EQ(PresetsFromEnvironment(lookup).Port, u"17080");
}

struct StatusCase {
  TStatus status;
  TStepKind kind;
  TPollReaction::Action action;
  std::u16string_view message;
};

class ReactToStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Zero base and factor; FailureMessage must give the same text as the reaction, so both paths show
// one message per status and kind.
TEST_P(ReactToStatusTest, MapsStatusToReactionAndMessage) {
  const StatusCase& c = GetParam();
  const TPollReaction r = ReactToStatus(c.status, 0, TStepSpec{c.kind, 0, 0});
  EXPECT_EQ(r.What, c.action);
  EXPECT_EQ(r.Message, c.message);
  EXPECT_EQ(FailureMessage(c.status, c.kind), c.message);
}

using A = TPollReaction::Action;
// Free and wait are waited on, progress reports, OK is done; for reads a timeout has its own
// message while unknown and error share one, and for writes all three share the write error.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ReactToStatusTest,
    ::testing::Values(
        StatusCase{statFree, TStepKind::Read, A::Wait, {}},
        StatusCase{statWait, TStepKind::Read, A::Wait, {}},
        StatusCase{statProgress, TStepKind::Read, A::Progress, {}},
        StatusCase{statResTimeOut, TStepKind::Read, A::Fail, u"Błąd: trivane nie odpowiada."},
        StatusCase{statResUnkn, TStepKind::Read, A::Fail, u"Błąd: błąd komunikacji ze trivane-em."},
        StatusCase{statResErr, TStepKind::Read, A::Fail, u"Błąd: błąd komunikacji ze trivane-em."},
        StatusCase{STATRESOK, TStepKind::Read, A::Done, {}},
        StatusCase{statFree, TStepKind::Write, A::Wait, {}},
        StatusCase{statResTimeOut, TStepKind::Write, A::Fail, u"Błąd zapisu Trivane-a."},
        StatusCase{statResUnkn, TStepKind::Write, A::Fail, u"Błąd zapisu Trivane-a."},
        StatusCase{statResErr, TStepKind::Write, A::Fail, u"Błąd zapisu Trivane-a."},
        StatusCase{STATRESOK, TStepKind::Write, A::Done, {}},
        // a byte the engine never hands out is waited on, not taken for a result
        StatusCase{static_cast<TStatus>(7), TStepKind::Read, A::Wait, {}}));

// 8192 + 50 × 327 gives 24542.
TEST(ReactToStatusTest, ProgressIsBasePlusPercentageTimesFactor) {
  // The KVA texts step of the settings window.
  const TPollReaction r = ReactToStatus(statProgress, 50, TStepSpec{TStepKind::Read, 8192, 327});
  EXPECT_EQ(r.What, A::Progress);
  EXPECT_EQ(r.Progress, 8192 + 50 * 327);
  // A full KVB flash image stays within the bar's int range.
  EXPECT_EQ(ReactToStatus(statProgress, 100, {TStepKind::Write, 524288, 5242}).Progress,
            524288 + 524200);
}

// Copies each string without a terminator, cut to the field width; value-initialisation leaves the
// rest of the record zero.
TTrivaneVersion VersionRecord(const char* version, const char* realization) {
  TTrivaneVersion v{};
  std::memcpy(v.Version, version, std::min(std::strlen(version), sizeof v.Version));
  std::memcpy(v.Realization, realization, std::min(std::strlen(realization), sizeof v.Realization));
  return v;
}

struct EditionCase {
  const char* realization;
  TEdition edition;
};

class EditionTest : public ::testing::TestWithParam<EditionCase> {};

// Only an uppercase "KVA" or "KVB" at the very start counts; lowercase, shorter, other letters, a
// leading space or an empty realization give None.
TEST_P(EditionTest, ReadsTheEditionFromTheRealizationStart) {
  EXPECT_EQ(EditionOf(VersionRecord("V4.1.0", GetParam().realization)), GetParam().edition);
}

INSTANTIATE_TEST_SUITE_P(
    Realizations, EditionTest,
    ::testing::Values(EditionCase{"KVAC", TEdition::KVA}, EditionCase{"KVA", TEdition::KVA},
                      EditionCase{"KVB-1000", TEdition::KVB},
                      EditionCase{"KVBDXXXX", TEdition::KVB}, EditionCase{"kvac", TEdition::None},
                      EditionCase{"KV", TEdition::None}, EditionCase{"KVC", TEdition::None},
                      EditionCase{" KVA", TEdition::None}, EditionCase{"", TEdition::None}));

TEST(EditionTest, NamesAreTheComboItems) {
  EXPECT_EQ(EditionName(TEdition::KVA), u"KVA");
  EXPECT_EQ(EditionName(TEdition::KVB), u"KVB");
  EXPECT_TRUE(EditionName(TEdition::None).empty());
}

// The second message joins version and realization with one space.
TEST(RecogniseTest, RecognisedEditionEndsWithVersionAndRealization) {
  const TRecognition r = Recognise(VersionRecord("V4.1.0", "KVAC"));
  EXPECT_EQ(r.Edition, TEdition::KVA);
  ASSERT_EQ(r.Messages.size(), 2u);
  EXPECT_EQ(r.Messages[0], u"Wersja OK.");
  EXPECT_EQ(r.Messages[1], u"V4.1.0 KVAC");
}

// PCB and Serial are filled, so any read past a full-width field would show their bytes in the
// result.
TEST(RecogniseTest, FullWidthFieldsNeedNoTerminator) {
  // Both fields filled to their width: nothing of the neighbouring fields leaks in.
  TTrivaneVersion v = VersionRecord("V4.1.2", "KVB-1000");
  v.PCB[0] = 'C';
  std::memcpy(v.Serial, "SERIAL01", 8);
  EXPECT_EQ(VersionAndRealization(v), u"V4.1.2 KVB-1000");
  EXPECT_EQ(Recognise(v).Edition, TEdition::KVB);
}

// The error is the last message, so a shell showing the latest message leaves it on screen.
TEST(RecogniseTest, UnknownRealizationLeavesTheErrorStanding) {
  const TRecognition r = Recognise(VersionRecord("V4.1.0", "XYZ"));
  EXPECT_EQ(r.Edition, TEdition::None);
  ASSERT_FALSE(r.Messages.empty());
  EXPECT_EQ(r.Messages.back(), u"Błąd: nierozpoznana wersja trivane-a.");
}

}  // namespace
}  // namespace trivane
