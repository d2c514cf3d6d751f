// The tag parser that runs outside the server's lock against the first, quadratic one: the same
// tags in the same order for tricky texts, for many random ones and for long ones.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "link/utf16.h"
#include "panel/panel_tags.h"
#include "panel/panel_tags_reference.h"

namespace trivane {
namespace {

// One line per tag with every field, analog values as bits, so a difference reads plainly.
std::string Describe(const TPanelTagList& tags) {
  std::string out;
  for (const TPanelTag& t : tags) {
    out += std::to_string(static_cast<int>(t.Kind)) + " #" + std::to_string(t.Index) +
           (t.High ? " h" : " l") + " a=" + std::to_string(std::bit_cast<std::uint32_t>(t.Analog)) +
           " n=" + std::to_string(t.Number) + " t=" + Utf16ToUtf8(t.Text) + "\n";
  }
  return out;
}

void ExpectSameAsReference(const std::u16string& text, char16_t separator) {
  EXPECT_EQ(Describe(ParseRequestTags(text, separator)),
            Describe(reference::ParseRequestTags(text, separator)))
      << "text: " << Utf16ToUtf8(text);
}

class PanelTagsLikeReference : public ::testing::TestWithParam<std::u16string> {};

TEST_P(PanelTagsLikeReference, ListTheSameTagsInTheSameOrder) {
  ExpectSameAsReference(GetParam(), u',');
  ExpectSameAsReference(GetParam(), u'.');
}

INSTANTIATE_TEST_SUITE_P(
    Tricky, PanelTagsLikeReference,
    ::testing::Values(
        // Every kind, each form, in an order the kinds reverse.
        u"<t0=a\\3Cb><t1?><n2=-7><n3?><a5=1,5><a6=2.5><d3=h><d4=l><m0?>",
        // Cuts that join the text around them into a tag of an earlier kind.
        u"<<d1=h>m0?>", u"<<m0?>m1?>", u"<<<m0?>m1?>m2?>", u"<<t0?>d1=h><<n1?>m2?>",
        u"<m<d0=h>1?><d5=h", u"<<a1=2>d<m3?>2=h>", u"<d<<m1?>>1=l>",
        // Openings without a closing ">", and ">" before any opening.
        u"<d3=h", u">>><m1?", u"<m1?<d2=h>", u"<t0=x<t1=y>", u"><<<>>>",
        // Numbers out of range, missing or too long; rests that do not fit.
        u"<m8?><d64=h><a64=1><n64=1><t127?><d=h><d0003=h><m1?x><n1=><n1=1.5><t1>",
        u"<d3=H><d4=L><d5=hh><d6=>", u"<n2=2147483648><n2=-2147483648><n3=+5>",
        // Analog values: empty is zero, one sign at most, finite only.
        u"<a0=><a1=+3><a2=-0><a3=++1><a4=+-1><a5=1e39><a6=nan><a7=inf><a8=1e3>",
        // Request text as it arrives: parts with CR LF between them.
        u"<m0?>\r\n<d1=h>\r\n<t2=\\0D\\0A>\r\n", u"", u"<", u"<m", u"<m>", u"<>"));

// The joins spelled out, so they do not rest on the reference alone.
TEST(PanelTags, CutsJoinTheTextAroundThemIntoNewTags) {
  TPanelTagList tags = ParseRequestTags(u"<<d1=h>m0?>", u',');
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].Kind, TPanelTag::TKind::Digital);
  EXPECT_EQ(tags[0].Index, 1);
  EXPECT_TRUE(tags[0].High);
  EXPECT_EQ(tags[1].Kind, TPanelTag::TKind::Group);
  EXPECT_EQ(tags[1].Index, 0);

  tags = ParseRequestTags(u"<<m0?>m1?>", u',');
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].Index, 0);
  EXPECT_EQ(tags[1].Index, 1);
}

// Random characters rarely spell a whole tag, so half of the texts are made of pieces of tags.
TEST(PanelTags, RandomShortTextsGiveTheReferenceTags) {
  const std::u16string alphabet = u"<>mdant0189=?h l+-.,e\\";
  // Whole tags, tails that a "<" before them turns into tags, and bits that break them.
  const std::vector<std::u16string> pieces = {
      u"<m1?>", u"<d2=h>", u"<a3=1,5>", u"<n4=5>", u"<n4?>",    u"<t5=x>", u"<t6?>",
      u"m0?>",  u"d1=l>",  u"a2=-2>",   u"n3?>",   u"t4=\\3C>", u"<",      u"<m",
      u"<d",    u">",      u"=h",       u"?",      u"63",       u"++1",    u"\r\n"};
  std::mt19937 random(19);
  std::size_t tagsSeen = 0;
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    const std::size_t length = random() % (round % 2 == 0 ? 40 : 16);
    for (std::size_t i = 0; i < length; ++i) {
      if (round % 2 == 0) {
        text += alphabet[random() % alphabet.size()];
      } else {
        text += pieces[random() % pieces.size()];
      }
    }
    const char16_t separator = round % 4 < 2 ? u',' : u'.';
    ExpectSameAsReference(text, separator);
    if (::testing::Test::HasFailure()) return;
    tagsSeen += ParseRequestTags(text, separator).size();
  }
  // The pieces must spell real tags often enough for the comparison to mean something.
  EXPECT_GT(tagsSeen, 10000u);
}

// Long texts, where lazily dropped openings and long chains of removed ">" matter.
TEST(PanelTags, LongTextsGiveTheReferenceTags) {
  std::u16string flood;
  while (flood.size() < 8192) flood += u"<t0>";
  std::u16string nested;
  for (int i = 0; i < 1000; ++i) nested += i % 2 == 0 ? u"<<m1?>" : u"<d2=h><";
  for (int i = 0; i < 1000; ++i) nested += u"m3?>>";
  std::u16string open(4000, u'<');
  open += u"d1=h>";
  for (const std::u16string& text : {flood, nested, open}) ExpectSameAsReference(text, u',');
}

}  // namespace
}  // namespace trivane
