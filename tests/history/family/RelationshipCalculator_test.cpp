// The relationship of every relative of the three-generation family to the proband, and the
// code tables' look-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/StrCase.h"
#include "core/SysUtils.h"

#include "history/FamilyFixture.h"
#include "history/family/RelationshipCalculator.h"
#include "hl7/types/HL7Contrns.h"

using namespace halyard;
using namespace halyard::history_test;

namespace {

struct TRelationshipCase {
  const char* Relative;
  std::optional<TRelativeGender> Gender;  // given after the levels are computed
  bool Result;
  const char* Components;  // identifier|text|system|alternate identifier|alternate text|system
};

std::string ComponentsOf(const TRef<IHL7CE>& ce) {
  return ce->GetIdentifier() + "|" + ce->GetText() + "|" + ce->GetNameOfCodingSystem() + "|" +
         ce->GetAlternateIdentifier() + "|" + ce->GetAlternateText() + "|" +
         ce->GetNameOfAlternateCodingSystem();
}

TEST(RelationshipCalculator, GivesEveryRelativeOfTheFamilyItsRelationship) {
  const std::vector<TRelationshipCase> cases = {
      {"M", {}, true, "65656005|natural mother|SCT|NMTH|Mother|HL7_PersonalRelationshipRoleType"},
      {"F", {}, true, "9947008|natural father|SCT|NFTH|Father|HL7_PersonalRelationshipRoleType"},
      {"PGF", {}, true, "394856008|paternal grandfather|SCT|PGRFTH|Paternal Grandfather|HL7_PersonalRelationshipRoleType"},
      {"PGM", {}, true, "394858009|paternal grandmother|SCT|PGRMTH|Paternal Grandmother|HL7_PersonalRelationshipRoleType"},
      {"MGF", {}, true, "394857004|maternal grandfather|SCT|MGRFTH|Maternal Grandfather|HL7_PersonalRelationshipRoleType"},
      {"MGM", {}, true, "394859001|maternal grandmother|SCT|MGRMTH|Maternal Grandmother|HL7_PersonalRelationshipRoleType"},
      {"SIS", {}, true, "73678001|natural sister|SCT|NSIS|Sister|HL7_PersonalRelationshipRoleType"},
      {"BRO", {}, true, "60614009|natural brother|SCT|NBRO|Brother|HL7_PersonalRelationshipRoleType"},
      {"MAU", {}, true, "25211005|aunt|SCT|MAUNT|Maternal Aunt|HL7_PersonalRelationshipRoleType"},
      {"PUN", {}, true, "38048003|uncle|SCT|PUNCLE|Paternal Uncle|HL7_PersonalRelationshipRoleType"},
      {"MAU", rgMale, true, "38048003|uncle|SCT|MUNCLE|Maternal Uncle|HL7_PersonalRelationshipRoleType"},
      {"PUN", rgFemale, true, "25211005|aunt|SCT|PAUNT|Paternal Aunt|HL7_PersonalRelationshipRoleType"},
      {"NEPS", {}, true, "83559000|nephew|SCT|MNEPHEW|Maternal Nephew|HL7_PersonalRelationshipRoleType"},
      {"NEPB", {}, true, "83559000|nephew|SCT|PNEPHEW|Paternal Nephew|HL7_PersonalRelationshipRoleType"},
      {"NEPS", rgFemale, true, "34581001|niece|SCT|MNIECE|Maternal Niece|HL7_PersonalRelationshipRoleType"},
      {"NEPB", rgFemale, true, "34581001|niece|SCT|PNIECE|Paternal Niece|HL7_PersonalRelationshipRoleType"},
      {"KID", {}, false, "|||||"},
      {"KID", rgFemale, true, "83420006|natural daughter|SCT|DAU|Daughter|HL7_PersonalRelationshipRoleType"},
      {"KID", rgMale, true, "113160008|natural son|SCT|SON|Son|HL7_PersonalRelationshipRoleType"},
      {"COU", {}, false, "|||||"},
      {"UNR", {}, false, "|||||"},
      {"F", rgFemale, true, "||SCT|||"},
      {"M", rgUnknown, true, "||SCT|||"},
      {"PGM", rgUnknown, true, "||SCT|||"},
  };
  for (const TRelationshipCase& c : cases) {
    const TRef<TFamilyHistory> family = ThreeGenerations();
    family->CalculateGenogramLevels();
    const TRef<IRelative> relative = family->RelativeWithID(c.Relative);
    if (c.Gender) relative->SetGender(*c.Gender);
    const TRef<TRelationshipCalculator> calculator =
        TRelationshipCalculator::CreateWithFamilyHistory(family);
    TRef<IHL7CE> relationship = MakeRef<TDefaultCE>("old", "old", "old", "old", "old", "old");
    EXPECT_EQ(calculator->CalculateRelationship(family, relative, relationship), c.Result) << c.Relative;
    EXPECT_EQ(ComponentsOf(relationship), c.Components) << c.Relative;
  }
}

TEST(RelationshipCalculator, MissingInputsReturnFalseWithTheElementEmptied) {
  const TRef<TFamilyHistory> family = ThreeGenerations();
  family->CalculateGenogramLevels();
  TRef<IHL7CE> relationship = MakeRef<TDefaultCE>("x", "x", "x", "x", "x", "x");
  const TRef<TRelationshipCalculator> calculator =
      TRelationshipCalculator::CreateWithFamilyHistory(family);
  EXPECT_FALSE(calculator->CalculateRelationship(family, nullptr, relationship));
  EXPECT_EQ(ComponentsOf(relationship), "|||||");
  const TRef<TRelationshipCalculator> without = TRelationshipCalculator::CreateWithFamilyHistory(nullptr);
  TRef<IHL7CE> none;
  EXPECT_FALSE(without->CalculateRelationship(family, family->RelativeWithID("M"), none));
  ASSERT_TRUE(none) << "a null element is made";
  EXPECT_EQ(ComponentsOf(none), "|||||");
}

TEST(RelationshipCalculator, CommonAncestorIsTheNearestGenerationThatHoldsBoth) {
  const TRef<TFamilyHistory> family = ThreeGenerations();
  family->CalculateGenogramLevels();
  const TRef<TRelationshipCalculator> calculator =
      TRelationshipCalculator::CreateWithFamilyHistory(family);
  const auto ancestor = [&](const char* a, const char* b) {
    return IDOf(calculator->CommonAncestor(family->RelativeWithID(a), family->RelativeWithID(b)));
  };
  EXPECT_EQ(ancestor("P", "KID"), "P");
  EXPECT_EQ(ancestor("P", "PGM"), "PGM");
  EXPECT_EQ(ancestor("P", "SIS"), "M") << "the last match on the nearest level";
  EXPECT_EQ(ancestor("P", "COU"), "MGM");
  EXPECT_EQ(ancestor("P", "UNR"), "(none)");
}

// Families of the shapes the links allow: each person's parents drawn from the persons before it
// (now and then from anyone, which closes a cycle), some written in another case, blank or blank
// but for a space, some identifiers repeated or blank.
std::vector<TPersonRow> DrawnFamily(unsigned seed) {
  std::mt19937 draw(seed);
  const int size = 2 + static_cast<int>(draw() % 30);
  std::vector<TPersonRow> rows;
  const auto parent = [&](int before) -> std::string {
    if (before == 0 || draw() % 3 == 0) return "";
    std::string id = "R" + std::to_string(draw() % static_cast<unsigned>(before));
    switch (draw() % 8) {
      case 0: return "r" + id.substr(1);
      case 1: return " ";
      case 2: return "R" + std::to_string(draw() % static_cast<unsigned>(size));
      default: return id;
    }
  };
  for (int index = 0; index < size; ++index) {
    std::string id = "R" + std::to_string(index);
    if (draw() % 15 == 0) id = draw() % 2 ? "" : "R" + std::to_string(draw() % (index + 1));
    const TRelativeGender gender = draw() % 3 == 0 ? rgUnknown : (draw() % 2 ? rgMale : rgFemale);
    rows.push_back({id, parent(index), parent(index), gender});
  }
  return rows;
}

// The common ancestor of every pair of persons is the rule's: the first when its descendants hold
// the second, else the second when its descendants hold the first, else of the persons on levels
// 0 to the pair's highest whose descendants hold both, the deepest, and of those the last in the
// family's order (the proband first). The rule is read here over every person's descendants.
TEST(RelationshipCalculator, CommonAncestorOfEveryPairFollowsTheDescendants) {
  for (unsigned seed = 0; seed < 80; ++seed) {
    const std::vector<TPersonRow> rows = DrawnFamily(seed);
    TRef<TFamilyHistory> family = MakeRef<TFamilyHistory>();
    std::vector<TRef<IRelative>> persons;
    for (std::size_t index = 0; index < rows.size(); ++index) {
      TRef<IRelative> person = index == 0 ? TRef<IRelative>(family)
                                          : family->GetRelatives()->AddNewRelative(rows[index].ID);
      person->SetRelativeID(rows[index].ID);
      person->SetNaturalFatherID(rows[index].FatherID);
      person->SetNaturalMotherID(rows[index].MotherID);
      person->SetGender(rows[index].Gender);
      persons.push_back(person);
    }
    family->CalculateGenogramLevels();
    std::vector<std::unordered_set<std::string>> descendants;
    for (const TRef<IRelative>& person : persons) {
      std::unordered_set<std::string>& ids = descendants.emplace_back();
      const TRef<IRelatives> list = family->Descendents(person);
      for (int index = 0; index < list->GetCount(); ++index)
        ids.insert(UpperCase(list->GetRelative(index)->GetRelativeID()));
    }
    const auto holds = [&](std::size_t ancestor, std::size_t person) {
      const std::string id = persons[person]->GetRelativeID();
      return !Trim(id).empty() && descendants[ancestor].count(UpperCase(id)) > 0;
    };
    const auto rule = [&](std::size_t first, std::size_t second) -> TRef<IRelative> {
      if (holds(first, second)) return persons[first];
      if (holds(second, first)) return persons[second];
      const int highest =
          std::min(persons[first]->GetGenoGramLevel(), persons[second]->GetGenoGramLevel());
      if (highest < 0 || Trim(persons[second]->GetRelativeID()).empty()) return nullptr;
      TRef<IRelative> result;
      for (std::size_t candidate = 0; candidate < persons.size(); ++candidate) {
        const int level = persons[candidate]->GetGenoGramLevel();
        if (level < 0 || level > highest || !holds(candidate, first) || !holds(candidate, second))
          continue;
        if (!result || level >= result->GetGenoGramLevel()) result = persons[candidate];
      }
      return result;
    };
    const TRef<TRelationshipCalculator> calculator =
        TRelationshipCalculator::CreateWithFamilyHistory(family);
    for (std::size_t first = 0; first < persons.size(); ++first)
      for (std::size_t second = 0; second < persons.size(); ++second)
        ASSERT_EQ(calculator->CommonAncestor(persons[first], persons[second]).get(),
                  rule(first, second).get())
            << "family " << seed << ", persons " << first << " (" << IDOf(persons[first])
            << ") and " << second << " (" << IDOf(persons[second]) << ")";
  }
}

TEST(RelationshipCalculator, DeterminerAnswersFromTheTree) {
  const TRef<TFamilyHistory> family = ThreeGenerations();
  const TRef<IRelationshipDeterminer> determiner = family->GetRelationshipDeterminer();
  const auto person = [&](const char* id) { return family->RelativeWithID(id); };
  EXPECT_TRUE(determiner->IsPartnerOf(person("F"), person("M")));
  EXPECT_FALSE(determiner->IsPartnerOf(person("F"), person("PUN")));
  EXPECT_TRUE(determiner->IsSiblingOf(family, person("BRO")));
  EXPECT_TRUE(determiner->IsOffspringOf(family, person("KID")));
  EXPECT_TRUE(determiner->IsNiblingOf(family, person("NEPB")));
  EXPECT_FALSE(determiner->IsNiblingOf(family, person("COU")));
  EXPECT_EQ(determiner, family->GetRelationshipDeterminer()) << "made once";
}

TEST(RelationshipCalculator, TableLookUps) {
  const TRef<TRelationshipCalculator> calculator =
      TRelationshipCalculator::CreateWithFamilyHistory(nullptr);
  EXPECT_EQ(calculator->IdentifierFromSnomedCode("394856008", true), "");
  EXPECT_EQ(calculator->IdentifierFromSnomedCode("394856008", false), "PGRFTH");
  EXPECT_EQ(calculator->IdentifierFromSnomedCode("83559000", true), "MNEPHEW");
  EXPECT_EQ(calculator->IdentifierFromSnomedCode("1", true), "");
  EXPECT_EQ(calculator->GetSnomed2FHxCodes().Count(), 16);

  const std::vector<std::pair<const char*, TRelativeGender>> genders = {
      {"", rgUnknown},        {" 65656005", rgUnknown}, {"65656005", rgFemale},
      {"394857004", rgMale},  {"83420006", rgFemale},   {"83559000", rgMale},
      {"25211005", rgFemale}, {"12", rgUnknown},
  };
  for (const auto& [code, gender] : genders)
    EXPECT_EQ(TRelationshipCalculator::GenderFromSnomedCode(code), gender) << "'" << code << "'";

  const std::vector<std::pair<const char*, const char*>> names = {
      {"maunt", "Maternal Aunt"}, {"GRNDSON", "Grand Son"}, {"NMTH", "Mother"},
      {"PNEPHEW", "Paternal Nephew"}, {"XYZ", "Unknown"}, {"", "Unknown"},
  };
  for (const auto& [code, name] : names)
    EXPECT_EQ(TRelationshipCalculator::DisplayNameFromRelationshipRoleIdentifier(code), name) << code;
}

// One calculator asked again after the family changed answers as a new one does.
TEST(RelationshipCalculatorReuse, FollowsEditsOfTheParentLinks) {
  TRef<TFamilyHistory> history = history_test::ThreeGenerations();
  history->CalculateGenogramLevels();
  const TRef<TRelationshipCalculator> calculator =
      TRelationshipCalculator::CreateWithFamilyHistory(history);
  const TRef<IRelative> sister = history->RelativeWithID("SIS");
  const auto answer = [&](const TRef<TRelationshipCalculator>& asked) {
    TRef<IHL7CE> relationship = MakeRef<TDefaultCE>();
    asked->CalculateRelationship(history, sister, relationship);
    return relationship->GetIdentifier();
  };
  const std::string before = answer(calculator);
  sister->SetNaturalFatherID("");
  sister->SetNaturalMotherID("P");
  history->CalculateGenogramLevels();
  const std::string after = answer(calculator);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, answer(TRelationshipCalculator::CreateWithFamilyHistory(history)));
}

}  // namespace
