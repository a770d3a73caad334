// The EHR archetype list: its "|||" form, case-insensitive membership and changes that two
// writers make at once.
#include "config/EHRArchetypesConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "core/StringList.h"

namespace halyard {
namespace {

// Each test body gets its archetype object and the raw stored text from here, so text written
// straight to the global store and text written by the object can be checked against each other.
class ArchetypesTest : public ConfigTest {
 protected:
  TRef<IEHRArchetypesConfig> Archetypes() { return Config()->EHRArchetypesConfig(); }
  // The default "(none)" keeps a missing key apart from a key stored as an empty string.
  std::string Stored() { return FStore->Global()->ReadString("EHR", "ARCHETYPES", "(none)"); }
  // The list starts with an unrelated item, so every comparison made through this helper also
  // shows that LoadList replaces the caller's contents rather than adding to them.
  std::vector<std::string> Loaded() {
    TStringList list;
    list.Add("left over");
    Archetypes()->LoadList(&list);
    return std::vector<std::string>(list.begin(), list.end());
  }
};

TEST_F(ArchetypesTest, StoredTextSplitsAtEverySeparator) {
  struct Case {
    const char* stored;
    std::vector<std::string> items;
    bool haveEntries;
  };
  // Each run of three bars is one separator. Six bars are therefore two separators with an empty
  // item between them, and "|||" alone gives two empty items, while empty text gives no items at
  // all.
  const Case cases[] = {
      {"", {}, false},         {"a|||b", {"a", "b"}, true}, {"a||||||b", {"a", "", "b"}, true},
      {"|||", {"", ""}, true}, {"one", {"one"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FStore->Global()->Set("EHR", "ARCHETYPES", c.stored);
    EXPECT_EQ(Loaded(), c.items);
    EXPECT_EQ(Archetypes()->HaveEntries(), c.haveEntries);
  }
}

TEST_F(ArchetypesTest, SavedListIsJoinedWithoutEscapingAndNullListsDoNothing) {
  TStringList list;
  list.Add("openEHR-EHR-OBSERVATION.height.v1");
  list.Add("");
  list.Add("with|pipe");
  Archetypes()->SaveList(&list);
  // The empty second item leaves two separators side by side, hence six bars. The single bar
  // inside "with|pipe" is stored as it is.
  EXPECT_EQ(Stored(), "openEHR-EHR-OBSERVATION.height.v1||||||with|pipe");
  Archetypes()->SaveList(nullptr);
  Archetypes()->LoadList(nullptr);
  EXPECT_EQ(Stored(), "openEHR-EHR-OBSERVATION.height.v1||||||with|pipe");
  // The assignment yields an lvalue, so the address of the emptied list can be passed on. Saving
  // it overwrites the stored text with "", unlike the null list above.
  Archetypes()->SaveList(&(list = TStringList()));
  EXPECT_EQ(Stored(), "");
  EXPECT_FALSE(Archetypes()->InList("x", nullptr));
}

TEST_F(ArchetypesTest, CheckingAddsOnceAndUncheckingRemovesEveryCaseOfTheIdentifier) {
  Archetypes()->Change("Obs.Height", true);
  Archetypes()->Change("Obs.Height", true);
  EXPECT_EQ(Stored(), "Obs.Height");
  FStore->Global()->Set("EHR", "ARCHETYPES", "OBS.HEIGHT|||Obs.Weight");
  // The identifier is already present in capitals, so checking it adds nothing and keeps the
  // stored spelling.
  Archetypes()->Change("Obs.Height", true);
  EXPECT_EQ(Stored(), "OBS.HEIGHT|||Obs.Weight");
  EXPECT_TRUE(Archetypes()->InList("obs.height"));
  // Items are compared whole: a prefix of a stored identifier is no match.
  EXPECT_FALSE(Archetypes()->InList("Obs.Heigh"));

  FStore->Global()->Set("EHR", "ARCHETYPES", "obs.height|||A|||OBS.HEIGHT|||B|||Obs.Height");
  // The items at positions 0, 2 and 4 differ only in case and all go; A and B keep their order.
  Archetypes()->Change("Obs.HEIGHT", false);
  EXPECT_EQ(Stored(), "A|||B");
}

TEST_F(ArchetypesTest, TwoWritersCheckingAtOnceKeepEachOthersEntries) {
  // Reads of the list are slow: two writers that do not wait for each other lose entries.
  constexpr int kPerWriter = 25;
  TRef<IEHRArchetypesConfig> archetypes = Archetypes();
  RunTwoSlowWriters("EHR", kPerWriter, [&](const std::string& prefix, int index) {
    archetypes->Change(prefix + std::to_string(index), true);
  });
  // Two writers with 25 distinct identifiers each must leave 50 items. A read, change and write
  // that overlapped another would drop some.
  EXPECT_EQ(Loaded().size(), 2u * kPerWriter);
}

}  // namespace
}  // namespace halyard
