// The field text of HD and CE values kept in settings, and the CE matching rule.
#include "config/ConfigValues.h"

#include <gtest/gtest.h>

#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilCompare.h"

namespace halyard {
namespace {

TEST(ConfigValues, HDTextRoundTripsWithEscapes) {
  struct Case {
    std::string text;
    std::string ns, uid, type;
  } cases[] = {
      {"NS^1.2.3^ISO", "NS", "1.2.3", "ISO"},
      {"NS", "NS", "", ""},
      {"^1.2^ISO", "", "1.2", "ISO"},
      {R"(A\S\B^x\T\y^\E\\F\\R\)", "A^B", "x&y", R"(\|~)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRef<IHL7HD> hd = ConfigTextToHD(c.text);
    EXPECT_EQ(hd->GetNameSpaceID(), c.ns);
    EXPECT_EQ(hd->GetUniversalID(), c.uid);
    EXPECT_EQ(hd->GetUniversalIDType(), c.type);
    EXPECT_EQ(ConfigHDToText(hd), c.text);
  }
  EXPECT_EQ(ConfigTextToFirstHD(""), nullptr);
  EXPECT_EQ(ConfigTextToFirstHD("~^^"), nullptr);
  EXPECT_EQ(ConfigTextToFirstHD("~B^2")->GetNameSpaceID(), "B");
  EXPECT_EQ(ConfigHDToText(ConfigTextToHD("")), "");
  EXPECT_EQ(ConfigHDToText(nullptr), "");
}

TEST(ConfigValues, HDListTextRoundTrips) {
  TRef<IHL7HDList> list = ConfigTextToHDList("A^1^L~~B^2");
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetItem(2)->GetUniversalID(), "2");
  EXPECT_EQ(ConfigHDListToText(list), "A^1^L~~B^2");
  EXPECT_EQ(ConfigTextToHDList("")->GetCount(), 0);
  EXPECT_EQ(ConfigHDListToText(nullptr), "");
}

TEST(ConfigValues, CEListTextAndTheMatchingRuleTheSendOutListUses) {
  auto ce = [](const char* id, const char* system, const char* altId = "",
               const char* altSystem = "") {
    return TRef<IHL7CE>(MakeRef<TDefaultCE>(id, "", system, altId, "", altSystem));
  };
  struct Case {
    const char* name;
    TRef<IHL7CE> sought, entry;
    bool match;
  } cases[] = {
      {"same code", ce("1", "LN"), ce("1", "LN"), true},
      {"case counts", ce("a", "LN"), ce("A", "LN"), false},
      {"other system", ce("1", "LN"), ce("1", "SCT"), false},
      {"entry's alternate", ce("9", "L"), ce("1", "LN", "9", "L"), true},
      {"entry's alternate decides", ce("2", "X", "1", "LN"), ce("1", "LN0", "7", "Q"), false},
      {"sought alternate to entry", ce("2", "X", "1", "LN"), ce("1", "LN"), true},
      {"no alternates", ce("2", "X"), ce("1", "LN"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CECodesMatch(c.sought, c.entry), c.match);
  }
  std::vector<TRef<IHL7CE>> list = ConfigTextToCEList("11488-4^Consultation Note^LN~X^Y^Z^A^B^C");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->GetText(), "Consultation Note");
  EXPECT_EQ(list[1]->GetNameOfAlternateCodingSystem(), "C");
}

}  // namespace
}  // namespace halyard
