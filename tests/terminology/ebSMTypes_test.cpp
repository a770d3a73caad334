/*
 * Checks the SNOMED lookup tables: hierarchies and relationship types by code and by name, the
 * functions that fill lists from them, the attributes allowed per hierarchy, and the check digit
 * of identifiers. The larger cases are table driven, and SCOPED_TRACE puts the failing row into
 * the message. Where an attribute list depends on a concept, TAncestorConcept stands in for it,
 * with its single ancestor chosen by the test. The two directions of a lookup are pinned
 * separately, because they are not always inverses of each other.
 */
#include "terminology/ebSMTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/TestHelpers.h"
#include "terminology/TerminologyExceptions.h"
#include "terminology/ebSMObjects.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// A row in memory, enough for a concept that never asks the cache.
class TMemoryRow : public TebInterfacedObject, public virtual IRDT {
 public:
  std::int32_t GetField_Count() override { return 14; }
  // The map's operator[] adds an empty string for an index not yet set, so a row nobody filled
  // reads as blank fields instead of failing.
  std::string GetField_Value(std::int32_t index) override { return Values[index]; }
  void SetField_Value(std::int32_t index, const std::string& value) override {
    Values[index] = value;
  }
  std::map<std::int32_t, std::string> Values;
};

// A concept whose only ancestor is `Ancestor`.
class TAncestorConcept : public TsmConcept {
 public:
  explicit TAncestorConcept(std::string ancestor)
      : TsmConcept(MakeRef<TMemoryRow>(), false), Ancestor(std::move(ancestor)) {}
  // Only an exact match counts: with "71388002" as ancestor the answer is true for that id and
  // false for every other.
  bool IsChildOf(const std::string& conceptID) override { return conceptID == Ancestor; }
  std::string Ancestor;
};

// The comma is added once the text is no longer empty, so "a", "", "b" gives "a,,b", but an empty
// first item leaves no trace.
std::string Joined(const TStringList& list) {
  std::string text;
  for (const std::string& item : list) text += (text.empty() ? "" : ",") + item;
  return text;
}

}  // namespace

TEST(SMTypesTest, TopLevelLookupsUseTheRegisteredNamesAndCodes) {
  using enum TsmTopLevelConcept;
  struct Case {
    const char* text;
    TsmTopLevelConcept fromCode;
    TsmTopLevelConcept fromName;
  };
  // Reading and writing differ for two hierarchies: 257495001 is read as tlOrganism though
  // tlOrganism writes 410607006, and tlEnvironment is found under a shorter name than the one it
  // prints. Names match whatever their case.
  const Case cases[] = {
      {"410607006", tlNull, tlNull},
      {"257495001", tlOrganism, tlNull},
      {"404684003", tlClinicalFinding, tlNull},
      {"900000000000441003", tlSCTModelComponent, tlNull},
      {"Environments and geographic locations", tlNull, tlNull},
      {"Environments and locations", tlNull, tlEnvironment},
      {"eNVIRONMENTS AND lOCATIONS", tlNull, tlEnvironment},
      {"clinical finding", tlNull, tlClinicalFinding},
      {"CLINICAL FINDING", tlNull, tlClinicalFinding},
      {"", tlNull, tlNull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TopLevelConceptFromCode(c.text), c.fromCode);
    EXPECT_EQ(TopLevelConceptFromName(c.text), c.fromName);
  }
  EXPECT_EQ(TopLevelConceptCode(tlOrganism), "410607006");
  EXPECT_EQ(TopLevelConceptName(tlEnvironment), "Environments and geographic locations");
  EXPECT_EQ(TopLevelConceptCode(tlNull), "");
  EXPECT_EQ(TopLevelConceptName(tlNull), "");
  EXPECT_EQ(TopLevelConceptCodeFromName("procedure"), "71388002");
  EXPECT_EQ(TopLevelConceptCodeFromName("no such hierarchy"), "");
}

// An unknown ordinal raises for the code, yet gives an empty name. GetAllowedRelationships refuses
// the ordinal before it touches the list, which is why "kept" outlives both calls, above the range
// and below it.
TEST(SMTypesTest, AnOrdinalPastTheHierarchiesIsRefusedByTheCodeOnly) {
  const auto past = static_cast<TsmTopLevelConcept>(24);
  ExpectRaises<ESNOMEDException>([&] { TopLevelConceptCode(past); }, "Unknown Top Level Concept");
  EXPECT_EQ(TopLevelConceptName(past), "");
  TStringList list;
  list.Add("kept");
  ExpectRaises<EHL7ParameterError>([&] { GetAllowedRelationships(past, list, nullptr); },
                                   "Unknown relationship type");
  ExpectRaises<EHL7ParameterError>(
      [&] { GetAllowedRelationships(static_cast<TsmTopLevelConcept>(-1), list, nullptr); },
      "Unknown relationship type");
  EXPECT_EQ(Joined(list), "kept");
}

TEST(SMTypesTest, TopLevelListsHoldEveryHierarchyOnce) {
  TStringList list;
  // This entry has to be gone afterwards, as the functions replace the content: 23 entries, not
  // 24, and again 23 when the same list is reused for the codes.
  list.Add("old");
  GetTopLevelConcepts(list);
  ASSERT_EQ(list.Count(), 23);
  EXPECT_EQ(list.Values("Organism"), "410607006");
  EXPECT_EQ(list.Values("Environments and geographic locations"), "308916002");
  GetTopLevelConceptCodes(list);
  ASSERT_EQ(list.Count(), 23);
  EXPECT_GE(list.IndexOf("257495001"), 0);
  EXPECT_LT(list.IndexOf("410607006"), 0);
}

TEST(SMTypesTest, RelationshipLookups) {
  // A listed name without a code gives an empty text; a name the table does not hold gives "-1"
  // instead.
  EXPECT_EQ(RelationshipCodeFromName("Unknown"), "");
  EXPECT_EQ(RelationshipCodeFromName("no such attribute"), "-1");
  EXPECT_EQ(RelationshipCodeFromName("FINDING SITE"), "363698007");
  EXPECT_EQ(RelationshipNameFromCode("116680003"), "Is a");
  EXPECT_EQ(RelationshipNameFromCode(""), "Unknown");
  EXPECT_EQ(RelationshipNameFromCode("1"), "");
  EXPECT_EQ(RelationshipCode(TsmRelationShip::rlNull), "");
  EXPECT_EQ(RelationshipCode(TsmRelationShip::rlProperty), "370130000");
  EXPECT_EQ(RelationshipFromCode("370130000"), TsmRelationShip::rlProperty);
  EXPECT_EQ(RelationshipFromCode(""), TsmRelationShip::rlNull);
  EXPECT_EQ(RelationshipFromCode("1"), TsmRelationShip::rlNull);

  TStringList names;
  TStringList codes;
  GetRelationshipNames(names);
  GetAllRelationshipCodes(codes);
  ASSERT_EQ(names.Count(), 60);
  ASSERT_EQ(codes.Count(), 60);
  // Name order ignores case: "Associated Finding" sorts between "Associated etiologic finding"
  // and "Associated morphology".
  EXPECT_EQ(names[0], "Access");
  EXPECT_EQ(names[1], "Access instrument");
  const int finding = names.IndexOf("Associated Finding");
  EXPECT_EQ(names[finding - 1], "Associated etiologic finding");
  EXPECT_EQ(names[finding + 1], "Associated morphology");
  // The two lists run in parallel: entry n of the codes belongs to entry n of the names, so the
  // codes have to follow the name order too.
  for (int index = 0; index < names.Count(); ++index) {
    SCOPED_TRACE(names[index]);
    EXPECT_EQ(codes[index], RelationshipCodeFromName(names[index]));
    // Every code is a valid identifier, the property attribute's included.
    if (!codes[index].empty()) {
      EXPECT_TRUE(IsValidSCTID(codes[index]));
    }
  }
}

TEST(SMTypesTest, AllowedAttributesPerHierarchy) {
  using enum TsmTopLevelConcept;
  struct Case {
    TsmTopLevelConcept topLevel;
    const char* smConcept;  // the one ancestor of the concept; null: no concept
    int added;
  };
  // For procedures the concept matters as well: without one, or below 15220000, there are 25
  // attributes, but 21 when the one ancestor is 71388002.
  const Case cases[] = {
      {tlBodyStructure, nullptr, 2},    {tlContextDependant, nullptr, 7},
      {tlClinicalFinding, nullptr, 17}, {tlPharmProduct, nullptr, 1},
      {tlPhysicalObject, nullptr, 1},   {tlSpecimen, nullptr, 5},
      {tlProcedure, nullptr, 25},       {tlProcedure, "15220000", 25},
      {tlProcedure, "71388002", 21},    {tlEvent, nullptr, 0},
      {tlOrganism, nullptr, 0},         {tlInactive, nullptr, 0},
  };
  for (const Case& c : cases) {
    // A null pointer must not reach the string's operator+, hence the dash.
    SCOPED_TRACE(TopLevelConceptName(c.topLevel) + " " + (c.smConcept ? c.smConcept : "-"));
    TStringList list;
    list.Add("kept");
    TRef<ISMConcept> smConcept;
    if (c.smConcept) smConcept = MakeRef<TAncestorConcept>(c.smConcept);
    GetAllowedRelationships(c.topLevel, list, smConcept);
    // The attributes are appended behind what the list already holds: tlBodyStructure gives 1 + 2
    // = 3 entries with "kept" still first.
    ASSERT_EQ(list.Count(), 1 + c.added);
    EXPECT_EQ(list[0], "kept");
  }
  TStringList list;
  GetAllowedRelationships(tlProcedure, list, nullptr);
  EXPECT_EQ(list[0], "363704007");
  EXPECT_EQ(list[21], "246093002");
  EXPECT_EQ(list[22], "370130000");
  list.Clear();
  // tlNull does not append: the list is replaced by all relationship codes, and this entry
  // disappears.
  list.Add("dropped");
  GetAllowedRelationships(tlNull, list, nullptr);
  TStringList all;
  GetAllRelationshipCodes(all);
  EXPECT_EQ(Joined(list), Joined(all));
  list.Clear();
  GetAllowedRelationshipsForCode("123037004", list);
  EXPECT_EQ(Joined(list), "272741003,123005000");
}

TEST(SMTypesTest, VerhoeffCheck) {
  const char* valid[] = {"404684003", "71388002",  "116680003", "223366009",
                         "370130000", "138875005", "22298006"};
  for (const char* id : valid) {
    const std::string text = id;
    SCOPED_TRACE(text);
    EXPECT_TRUE(IsValidSCTID(text));
    for (std::size_t at = 0; at < text.size(); ++at) {
      std::string changed = text;
      // Each digit is raised by one and 9 wraps to 0, so "404684003" becomes "504684003" at the
      // first place. The check digit must catch every such single change.
      changed[at] = static_cast<char>('0' + (changed[at] - '0' + 1) % 10);
      EXPECT_FALSE(IsValidSCTID(changed)) << changed;
      // Equal neighbours are skipped because swapping them, as the "00" in "404684003", gives the
      // same valid text back.
      if (at + 1 < text.size() && text[at] != text[at + 1]) {
        std::string swapped = text;
        std::swap(swapped[at], swapped[at + 1]);
        EXPECT_FALSE(IsValidSCTID(swapped)) << swapped;
      }
    }
  }
  EXPECT_FALSE(IsValidSCTID("40468400A"));
  EXPECT_FALSE(IsValidSCTID("4046 84003"));
  EXPECT_FALSE(IsValidSCTID("-404684003"));
  EXPECT_TRUE(IsValidSCTID(""));
}

}  // namespace halyard
