/*
 * Checks the splitting helpers that pick fields, quoted parameters and the star multiplier out of
 * a configuration line.
 */
#include <gtest/gtest.h>

#include "config/text_fields.h"

namespace trivane {
namespace {

// An empty text has no fields, and any other text has one more field than it has separators; a
// missing or negative index gives an empty field.
TEST(TextFields, FieldCountAndFieldGetSplitAtEverySeparator) {
  EXPECT_EQ(FieldCount(u"", u','), 0);
  EXPECT_EQ(FieldCount(u"a", u','), 1);
  EXPECT_EQ(FieldCount(u"a,,b", u','), 3);
  EXPECT_EQ(FieldGet(u"a,,b", 0, u','), u"a");
  EXPECT_EQ(FieldGet(u"a,,b", 1, u','), u"");
  EXPECT_EQ(FieldGet(u"a,,b", 2, u','), u"b");
  EXPECT_EQ(FieldGet(u"a,,b", 3, u','), u"");
  EXPECT_EQ(FieldGet(u"a,,b", -1, u','), u"");
  // Quotes are not special.
  EXPECT_EQ(FieldGet(u"I \"d,1\",J", 1, u','), u"1\"");
}

// Takes the text after the first mark up to the next one; with no mark at all the result is empty.
TEST(TextFields, ParamGetTakesTheTextBetweenTheFirstTwoMarks) {
  EXPECT_EQ(ParamGet(u"I1 \"d05\" 'x'", u'"'), u"d05");
  EXPECT_EQ(ParamGet(u"I1 \"d05\" 'x'", u'\''), u"x");
  EXPECT_EQ(ParamGet(u"I1 \"d05", u'"'), u"d05");  // no closing mark: the rest
  EXPECT_EQ(ParamGet(u"I1", u'"'), u"");
  EXPECT_EQ(ParamGet(u"\"\"", u'"'), u"");
}

// A missing star or a non-digit after it gives 1.
TEST(TextFields, GetMultiReadsTheDigitAfterTheStar) {
  EXPECT_EQ(Get_Multi(u"\tOR2*4-?(I1,I2)[O,O]"), 4);
  EXPECT_EQ(Get_Multi(u"\t---"), 1);
  EXPECT_EQ(Get_Multi(u"\tX*"), 1);
  EXPECT_EQ(Get_Multi(u"\tX*a-?"), 1);
}

}  // namespace
}  // namespace trivane
