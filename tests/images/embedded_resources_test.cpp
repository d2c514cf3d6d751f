#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "embedded_names.h"
#include "images/embedded_resources.h"

namespace trivane {
namespace {

using namespace trivane::testing;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every other letter flipped, so that neither the stored case nor a plain upper or lower form
// is what is looked up.
std::string Mixed(std::string text) {
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const auto c = static_cast<unsigned char>(text[i]);
    text[i] = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  }
  return text;
}

// The resources the loaders read besides the items, and those the program carries for other
// tools; with the sizes that are fixed.
struct Required {
  const char* name;
  std::size_t size;  // 0: any size above zero
};

const Required kOtherResources[] = {
    {"RE_VOZA_101_HEX", 0},
    {"RE_VOZA_405_HEX", 0},
    {"RE_VOZA_BOOTLOADER_405_HEX", 0},
    {"BOOTLOADER_2_1_4_BIN", 2048},
    {"CNFDEF_101_BIN", 8192},
    {"ERRLNK_101_BIN", 256},
    {"ERRNET_101_BIN", 256},
    {"ERRSYS_101_BIN", 256},
    {"PROG_101_BIN", 0},
    {"CLOUDS", 0},
};

TEST(EmbeddedResources, HoldEveryItemOfBothBoardsInAnyCase) {
  const auto names = ItemResourceNames();
  ASSERT_FALSE(names.empty());
  const TResourceSource source = EmbeddedResources();
  for (const std::string& name : names) {
    const auto found = source(name);
    ASSERT_TRUE(found) << name;
    // An empty resource would fail the assembly.
    EXPECT_FALSE(found->empty()) << name;
    for (const std::string& other : {Upper(name), Lower(name), Mixed(name)}) {
      const auto again = source(other);
      ASSERT_TRUE(again) << other;
      EXPECT_EQ(again->data(), found->data()) << other;
      EXPECT_EQ(again->size(), found->size()) << other;
    }
  }
}

TEST(EmbeddedResources, HoldTheFirmwareAndBlocksWithTheirSizes) {
  for (const Required& required : kOtherResources) {
    const auto found = EmbeddedResources()(Mixed(required.name));
    ASSERT_TRUE(found) << required.name;
    if (required.size != 0) {
      EXPECT_EQ(found->size(), required.size) << required.name;
    } else {
      EXPECT_FALSE(found->empty()) << required.name;
    }
  }
}

TEST(EmbeddedResources, FindOnlyWholeNames) {
  const TResourceSource source = EmbeddedResources();
  for (const char* name : {"", "00_cs", "00_css_", "n13_html_pl", "03_txt_pl", "RE_VOZA_HEX",
                           "CNFDEF_101_BI", "ZZZ", "!"}) {
    EXPECT_FALSE(source(name)) << name;
  }
}

TEST(EmbeddedResources, ListIsOrderedWithoutCaseAndHasNoTwins) {
  const auto list = EmbeddedResourceList();
  ASSERT_FALSE(list.empty());
  for (std::size_t i = 1; i < list.size(); ++i) {
    EXPECT_LT(Lower(std::string(list[i - 1].Name)), Lower(std::string(list[i].Name)))
        << list[i - 1].Name << " / " << list[i].Name;
  }
  // Each entry is what the lookup returns for its own name.
  for (const TEmbeddedResource& entry : list) {
    const auto found = EmbeddedResources()(entry.Name);
    ASSERT_TRUE(found) << entry.Name;
    EXPECT_EQ(found->data(), entry.Bytes.data()) << entry.Name;
  }
}

}  // namespace
}  // namespace trivane
