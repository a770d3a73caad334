// Display settings: the precedence of display segment types, the setters with a range and the
// row colour choices.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/HTMLConfig.h"
#include "core/StringList.h"

namespace halyard {
namespace {

using HTMLConfigTest = ConfigTest;

// Joins the items with bare commas and adds no quotes, which is enough for segment type names and
// keeps the expected values short.
std::string Joined(const TStringList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += (i ? "," : "") + list[i];
  return text;
}

TEST_F(HTMLConfigTest, PrecedenceKeepsStoredKnownTypesThenAppendsTheMissingOnes) {
  TRef<IHTMLConfig> html = Config()->HTMLConfig();
  struct Case {
    const char* stored;  // nullptr: no key
    const char* loaded;
  };
  // Stored names are matched without regard to case and keep their spelling and order; unknown
  // ones such as XML and bogus are dropped. The missing types follow in default order, so "pdf,
  // XML, html" gives pdf, html, then ATOMIC and the rest. A repeated known type stays repeated,
  // and an empty value acts like no key.
  const Case cases[] = {
      {"pdf, XML, html", "pdf,html,ATOMIC,HTML_FULL,IMAGE,RTF,TXT,OTHER"},
      {nullptr, "ATOMIC,HTML,HTML_FULL,IMAGE,PDF,RTF,TXT,OTHER"},
      {"", "ATOMIC,HTML,HTML_FULL,IMAGE,PDF,RTF,TXT,OTHER"},
      {"TXT,TXT,bogus", "TXT,TXT,ATOMIC,HTML,HTML_FULL,IMAGE,PDF,RTF,OTHER"},
      {"OTHER,RTF,TXT,PDF,IMAGE,HTML_FULL,HTML,ATOMIC",
       "OTHER,RTF,TXT,PDF,IMAGE,HTML_FULL,HTML,ATOMIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    StoreNamed("global").Clear();
    if (c.stored) StoreNamed("global").Set("HTML", "DISPLAY_SEGMENT_TYPE_PRECEDENCE", c.stored);
    TStringList list;
    // The first load must replace this item. The second load gets the list filled by the first, so
    // it is tested for the same thing.
    list.Add("stale");
    html->LoadDisplaySegmentTypePrecedence(list, false);
    EXPECT_EQ(Joined(list), c.loaded);
    // With true as the second argument the default order is returned whatever is stored.
    html->LoadDisplaySegmentTypePrecedence(list, true);
    EXPECT_EQ(Joined(list), "ATOMIC,HTML,HTML_FULL,IMAGE,PDF,RTF,TXT,OTHER");
  }
  // Saving normalises the caller's list too.
  TStringList image;
  image.Add("IMAGE");
  // The list passed in comes back completed, and the same eight names are stored. A caller that
  // still needs its short list must copy it first.
  html->SaveDisplaySegmentTypePrecedence(image);
  EXPECT_EQ(Joined(image), "IMAGE,ATOMIC,HTML,HTML_FULL,PDF,RTF,TXT,OTHER");
  EXPECT_EQ(StoreNamed("global").ReadString("HTML", "DISPLAY_SEGMENT_TYPE_PRECEDENCE", ""),
            "IMAGE,ATOMIC,HTML,HTML_FULL,PDF,RTF,TXT,OTHER");
}

TEST_F(HTMLConfigTest, RangeSettersIgnoreValuesOutsideTheirRange) {
  TRef<IHTMLConfig> html = Config()->HTMLConfig();
  struct Case {
    // Plain function pointers let one table drive two different properties. The lambdas below
    // convert to them only because they capture nothing.
    const char* name;
    void (*set)(IHTMLConfig&, int);
    int (*get)(IHTMLConfig&);
    int value;
    int expected;  // after the set, starting from the default
  };
  auto setWidth = [](IHTMLConfig& h, int v) { h.SetRenderWidth(v); };
  auto getWidth = [](IHTMLConfig& h) { return h.GetRenderWidth(); };
  auto setPercent = [](IHTMLConfig& h, int v) { h.SetProfessionalPrintImagePercent(v); };
  auto getPercent = [](IHTMLConfig& h) { return h.GetProfessionalPrintImagePercent(); };
  // Both ends of each range are accepted: 300 to 4096 for the width, 10 to 100 for the percentage.
  // One step outside, the value is dropped without an error, and the getter returns the default,
  // 850 or 50.
  const Case cases[] = {
      {"width 299", setWidth, getWidth, 299, 850},
      {"width 300", setWidth, getWidth, 300, 300},
      {"width 4096", setWidth, getWidth, 4096, 4096},
      {"width 4097", setWidth, getWidth, 4097, 850},
      {"percent 9", setPercent, getPercent, 9, 50},
      {"percent 10", setPercent, getPercent, 10, 10},
      {"percent 100", setPercent, getPercent, 100, 100},
      {"percent 101", setPercent, getPercent, 101, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A dropped value leaves the store untouched, so a width kept from an earlier case would hide
    // the default expected here.
    StoreNamed("global").Clear();
    c.set(*html, c.value);
    EXPECT_EQ(c.get(*html), c.expected);
  }
  // A dropped value leaves an earlier stored one in place.
  html->SetRenderWidth(1024);
  // 5000 is neither stored nor cut down to 4096, so the earlier 1024 is still read.
  html->SetRenderWidth(5000);
  EXPECT_EQ(html->GetRenderWidth(), 1024);
}

TEST_F(HTMLConfigTest, SeparatorsAndRowColours) {
  TRef<IHTMLConfig> html = Config()->HTMLConfig();
  html->SetTimeFormatSeperator(":");
  EXPECT_EQ(StoreNamed("global").ReadString("HTML", "TimeSeparator", ""), ":");
  TStringList colours;
  colours.Add("existing");
  // This getter adds to the caller's list, unlike the precedence loader: the existing item stays
  // at index 0 and thirteen colours follow at 1 to 13.
  html->GetRowColorChoices(colours);
  // An ASSERT stops the test here, so the indexed reads below can't run past the end of a shorter
  // list.
  ASSERT_EQ(colours.Count(), 14);
  EXPECT_EQ(colours[1], "F0F0FF");
  EXPECT_EQ(colours[13], "F6F9F9");
}

}  // namespace
}  // namespace halyard
