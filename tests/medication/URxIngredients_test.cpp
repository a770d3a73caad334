// Ingredients and compound contents of a catalogue pack: the strength and name texts, the list
// texts and collections, the JSON form read from a pack's compounds fixture and written back.
#include "medication/URxIngredients.h"

#include <gtest/gtest.h>

#include "RxCatalogueTestSupport.h"
#include "core/StringList.h"

namespace halyard {
namespace {

using rxtest::Array;
using rxtest::Fixture;
using rxtest::Object;

// The unit is set even when the strength is blank, so these ingredients also show that a unit
// alone is never displayed.
TRef<IRxIngredientItem> Ingredient(const std::string& generic, const std::string& nominal,
                                   const std::string& unit = "mg") {
  TRef<IRxIngredientItem> ingredient = MakeRef<TRxIngredientItem>();
  ingredient->SetGeneric(generic);
  ingredient->SetNominalStrength(nominal);
  ingredient->SetStrengthUnitCode(unit);
  return ingredient;
}

TRef<IRxIngredients> ListOf(std::initializer_list<TRef<IRxIngredientItem>> items) {
  TRef<IRxIngredients> list = MakeRef<TRxIngredients>();
  for (const TRef<IRxIngredientItem>& item : items) list->Add(item);
  return list;
}

// A blank nominal strength falls back to the maximum, and the chosen one is trimmed: " 20 " gives
// "20 mg". The volume follows after a slash, but a volume of 1 loses its digit and keeps its
// space, giving "250 mg/ mL". With no strength the volume stands alone and the strength unit is
// dropped. Superscript tags become "(^6)".
TEST(RxIngredients, StrengthFallBacks) {
  const struct {
    const char* Nominal;
    const char* Maximum;
    const char* Unit;
    const char* PerVolume;
    const char* PerVolumeUnit;
    const char* Strength;
  } cases[] = {
      {"500", "", "mg", "", "", "500 mg"},
      {"  ", "40", "mg", "", "", "40 mg"},
      {" 20 ", "40", "mg", "", "", "20 mg"},
      {"250", "", "mg", "5", "mL", "250 mg/5 mL"},
      {"250", "", "mg", "1", "mL", "250 mg/ mL"},
      {"", "", "mg", " 10 ", " mL ", "10 mL"},
      {"", "", "mg", "1", "mL", " mL"},
      {"", "", "mg", "", "", ""},
      {"10", "", "microgram<sup>6</sup>", "", "", "10 microgram(^6)"},
  };
  for (const auto& c : cases) {
    TRef<IRxIngredientItem> ingredient = Ingredient("x", c.Nominal, c.Unit);
    ingredient->SetMaximumStrength(c.Maximum);
    ingredient->SetPerVolume(c.PerVolume);
    ingredient->SetPerVolumeUnitCode(c.PerVolumeUnit);
    EXPECT_EQ(ingredient->GetStrength(), c.Strength) << c.Nominal << "|" << c.PerVolume;
    EXPECT_EQ(ingredient->GetDisplayOnlyStrength(), c.Strength);
  }
}

TEST(RxIngredients, NamesWithAndWithoutTheStrength) {
  EXPECT_EQ(Ingredient("Ferrous sulfate", "325")->GetDisplayName(), "Ferrous sulfate 325 mg");
  // The strength is not added again when the generic name already contains it.
  EXPECT_EQ(Ingredient("Paracetamol 500 mg", "500")->GetDisplayName(), "Paracetamol 500 mg");
  EXPECT_EQ(Ingredient("Codeine", "")->GetDisplayName(), "Codeine");
  // Only the display names turn the subscript tags into parentheses. GetAsString and the hint keep
  // the tags, so the two kinds of text cannot be swapped for one another.
  TRef<IRxIngredientItem> water = Ingredient("H<sub>2</sub>O", "");
  EXPECT_EQ(water->GetDisplayNameWithoutStrengthForm(), "H(2)O");
  EXPECT_EQ(water->GetDisplayName(), "H(2)O");
  EXPECT_EQ(water->GetAsString(), "H<sub>2</sub>O");
  EXPECT_EQ(ListOf({water})->GetAsTextHint(), "Ingredients:\rH<sub>2</sub>O");
  EXPECT_EQ(Ingredient(" codeine", "30")->GetAsString(), "codeine 30 mg");
}

TEST(RxIngredients, ListTexts) {
  TRef<IRxIngredients> two =
      ListOf({Ingredient("codeine", "30"), Ingredient("paracetamol", "500")});
  // The hint uses a heading and carriage returns, while the other texts join the ingredients with
  // slashes.
  EXPECT_EQ(two->GetAsTextHint(), "Ingredients:\rcodeine 30 mg\rparacetamol 500 mg");
  EXPECT_EQ(two->AsString(), "codeine 30 mg/paracetamol 500 mg");
  EXPECT_EQ(two->GetDescription(), "codeine 30 mg/paracetamol 500 mg");
  EXPECT_EQ(two->GetDescriptionWithoutStrengthForm(), "codeine/paracetamol");
  // The slash is added once some text is there, whether or not the next strength is blank. So "10"
  // then blank leaves "10 mg/", but blank then "10" gives plain "10 mg".
  EXPECT_EQ(ListOf({Ingredient("a", "10"), Ingredient("b", "")})->GetStrengthMultiple(), "10 mg/");
  EXPECT_EQ(ListOf({Ingredient("a", ""), Ingredient("b", "10")})->GetStrengthMultiple(), "10 mg");
  // An empty list gives no heading either, so callers can test the hint for blank.
  TRef<IRxIngredients> empty = MakeRef<TRxIngredients>();
  EXPECT_EQ(empty->GetAsTextHint(), "");
  EXPECT_EQ(empty->AsString(), "");
  two->Add(nullptr);  // empty entries are skipped
  EXPECT_EQ(two->GetStrengthMultiple(), "30 mg/500 mg");
}

TEST(RxIngredients, CollectionsAndSelections) {
  TRef<IRxIngredients> list =
      ListOf({Ingredient("Paracetamol", "500"), Ingredient("paracetamol", "1000"),
              Ingredient("Codeine", "30"), Ingredient("  ", "5")});
  TStringList names;
  names.Add("stale");
  // The call replaces the old entries, skips the blank generic and sorts. The two spellings of
  // paracetamol count as one, and the first spelling met is kept.
  list->GetGenericNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], "Codeine");
  EXPECT_EQ(names[1], "Paracetamol");
  list->GetGenericCompositionNames(names);
  // Here the strength is part of the name, so 500 mg and 1000 mg are separate entries. The blank
  // generic leaves just "5 mg", which sorts first.
  EXPECT_EQ(names.Count(), 4);  // the blank generic still has a strength
  EXPECT_EQ(names[0], "5 mg");

  // The match ignores case but does not trim, so a trailing space makes it fail.
  EXPECT_TRUE(list->ContainsGeneric("PARACETAMOL"));
  EXPECT_FALSE(list->ContainsGeneric("paracetamol "));
  TRef<IRxIngredients> selected = list->WithGeneric("paracetamol");
  // The new list holds the same ingredient objects as the old one, not copies; a change made
  // through one list shows in the other.
  ASSERT_EQ(selected->GetCount(), 2);
  EXPECT_EQ(selected->GetIngredient(1).get(), list->GetIngredient(1).get());
  // A position outside the list gives null here, while the compound contents list raises for the
  // same mistake.
  EXPECT_EQ(list->GetIngredient(-1), nullptr);
  EXPECT_EQ(list->GetIngredient(4), nullptr);

  // A list appended to itself doubles once.
  list->Append(list);
  // 4 + 4 = 8. An append that kept reading its own growing list would not stop there. The added
  // half refers to the same objects as the first.
  EXPECT_EQ(list->GetCount(), 8);
  EXPECT_EQ(list->GetIngredient(4).get(), list->GetIngredient(0).get());
  // The ingredient list passes the number on to its entries as their owner identifier.
  list->AssignSourceID(301);
  EXPECT_EQ(list->GetIngredient(2)->GetCompoundContentID(), 301);
}

// The key counts only when exactly one mapping has the PK type, in either case. Two of them are
// ambiguous and give blank instead of the first, and other code types are ignored.
TEST(RxIngredients, SourcePrimaryKeyAndSNOMEDCodes) {
  const struct {
    const char* Mappings;
    const char* Key;
  } cases[] = {
      {R"([{"SourceId":1,"SourceType":4,"CodeType":"pk","CodedValue":"88"}])", "88"},
      {R"([{"SourceId":1,"SourceType":4,"CodeType":"PK","CodedValue":"88"},
           {"SourceId":1,"SourceType":4,"CodeType":"PK","CodedValue":"89"}])",
       ""},
      {R"([{"SourceId":1,"SourceType":4,"CodeType":"AMT","CodedValue":"88"}])", ""},
      {R"([])", ""},
  };
  for (const auto& c : cases) {
    TRef<IRxIngredientItem> ingredient = Ingredient("codeine", "30");
    ingredient->SetMappings(TRxCodeMappings::FromJSON(Array(c.Mappings)));
    EXPECT_EQ(ingredient->GetSourcePrimaryKey(), c.Key) << c.Mappings;
  }
  EXPECT_EQ(MakeRef<TRxIngredientItem>()->GetSourcePrimaryKey(), "");

  TRef<IRxCompoundContents> contents = TRxCompoundContents::FromJSON(
      Object(Fixture("pack_compounds.json"))->ArraybyName("CompoundContents"));
  TRef<IRxIngredients> ingredients = contents->GetCompoundContentItem(0)->GetIngredients();
  // The fixture's first content has two ingredients, so this one lands at index 2. Its blank
  // generic is what must keep its code out of the result.
  ingredients->Add(Ingredient(" ", "1"));
  ingredients->GetIngredient(2)->GetMappings()->Add(
      MakeRef<TRxCodeMappingItem>(3, 4, "SNOMED-CT", "", "999"));  // no generic: not collected
  TStringList codes;
  codes.Add("stale");
  // As with the names, the list passed in is emptied first, so "stale" does not survive.
  ingredients->GetSNOMEDCTCodes(codes);
  ASSERT_EQ(codes.Count(), 2);
  EXPECT_EQ(codes[0], "1234561000036109");
  EXPECT_EQ(codes[1], "2234561000036101");
  EXPECT_EQ(ingredients->GetIngredient(1)->GetSourcePrimaryKey(), "88");
}

TEST(RxIngredients, ThePackCompoundsFixtureReadsAndWritesBack) {
  TRef<IJSONObject> root = Object(Fixture("pack_compounds.json"));
  TRef<IRxCompoundContents> contents =
      TRxCompoundContents::FromJSON(root->ArraybyName("CompoundContents"));
  ASSERT_EQ(contents->GetCount(), 2);
  TRef<IRxCompoundContentItem> tablet = contents->GetCompoundContentItem(0);
  EXPECT_EQ(tablet->GetID(), 301);
  EXPECT_EQ(tablet->GetItemsPerPack(), 30);
  // "Id" is read before "Ingredients": the ingredients keep their own owner identifier.
  EXPECT_EQ(tablet->GetIngredients()->GetIngredient(0)->GetCompoundContentID(), 900);
  EXPECT_EQ(tablet->GetRoutes()->AsString(), "Oral");
  EXPECT_EQ(tablet->GetMappings()->GetAMTCode("mpuu"), "61234011000036102");
  // A null "Ingredients" and a text "Routes" are passed over.
  TRef<IRxCompoundContentItem> sachet = contents->GetCompoundContentItem(1);
  EXPECT_EQ(sachet->GetIngredients()->GetCount(), 0);
  EXPECT_EQ(sachet->GetRoutes()->GetCount(), 0);
  EXPECT_THROW(contents->GetCompoundContentItem(2), EListError);

  // Unlike the ingredient list's call of the same name, this leaves the tablet's pack identifier
  // at 77 instead of putting 5 there.
  contents->AssignSourceID(5);
  EXPECT_EQ(tablet->GetPack_ID(), 77);

  const std::string written = contents->ToJSON();
  TRef<IJSONObject> again = Object(written);
  EXPECT_EQ(again->GetMemberString("Title"), "PackCompounds");
  // Written, read and written again, the text must be identical, so neither a member nor its place
  // may change on the way.
  EXPECT_EQ(TRxCompoundContents::FromJSON(again->ArraybyName("CompoundContents"))->ToJSON(),
            written);
  // The sachet's zero counts and blank quantity are not written, and read back as 0.
  TRef<IJSONObject> sachetWritten =
      again->ArraybyName("CompoundContents")->GetElements(1)->GetasObject();
  EXPECT_EQ(sachetWritten->GetcompactText(),
            R"({"Id":302,"PackId":77,"ItemName":"Sachet","GDDBFormId":6})");
  EXPECT_EQ(TRxCompoundContentItem::FromJSON(sachetWritten)->GetItemsPerPack(), 0);
  EXPECT_EQ(Object(MakeRef<TRxCompoundContents>()->ToJSON())->GetcompactText(),
            R"({"Title":"PackCompounds"})");

  // Writing a compound content's identifier hands it to its ingredients.
  tablet->SetID(302);
  // Both ingredients already exist when the identifier is set here, so it reaches them. During
  // reading it is set before there are any, which is why the first one kept 900.
  EXPECT_EQ(tablet->GetIngredients()->GetIngredient(1)->GetCompoundContentID(), 302);
}

TEST(RxIngredients, IngredientJSON) {
  const char* text =
      R"({"Id":1,"CompoundContentId":301,"ActiveCompositionSort":2,"AdditionalInformation":"as phosphate",)"
      R"("Description":"codeine","Generic":"codeine","GenericCode":44,"MaximumStrength":"60",)"
      R"("NominalStrength":"30","PerVolume":"5","PerVolumeUnitCode":"mL","StrengthQualifier":"equiv",)"
      R"("StrengthUnitCode":"mg","Mappings":[{"SourceId":1,"SourceType":4,"CodeType":"PK",)"
      R"("CodeSubType":"","CodedValue":"88","AMTDescription":""}]})";
  TRef<IRxIngredientItem> ingredient = TRxIngredientItem::FromJSON(Object(text));
  // The comparison is with the exact text, so the order of the members in the literal matters. A
  // mapping writes its blank members, such as CodeSubType.
  EXPECT_EQ(ingredient->GetAsJSONObject()->GetcompactText(), text);
  // A generic of spaces is dropped like the other blank texts, but the description and the numbers
  // are written even when blank or zero.
  EXPECT_EQ(
      TRxIngredientItem::FromJSON(Object(R"({"Generic":" "})"))
          ->GetAsJSONObject()
          ->GetcompactText(),
      R"({"Id":0,"CompoundContentId":0,"ActiveCompositionSort":0,"Description":"","GenericCode":0})");
  // Null and an object are both refused where an array is due, and "44" in quotes is not converted
  // to a number.
  const struct {
    const char* Text;
    const char* Error;
  } errors[] = {
      {R"({"Mappings":null})", "type mismatch - read array"},
      {R"({"Mappings":{}})", "type mismatch - read array"},
      {R"({"GenericCode":"44"})", "type mismatch - read integer"},
  };
  for (const auto& e : errors) {
    // The message is compared as well as the raise, hence the try block. Reaching ADD_FAILURE
    // means the bad text was accepted.
    try {
      TRxIngredientItem::FromJSON(Object(e.Text));
      ADD_FAILURE() << e.Text;
    } catch (const Exception& error) {
      EXPECT_STREQ(error.what(), e.Error);
    }
  }
  try {
    // The first element is valid, but the number after it makes the whole read raise instead of
    // returning a list of one.
    TRxIngredients::FromJSON(Array("[{}, 3]"));
    ADD_FAILURE();
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "type mismatch - read object");
  }
}

}  // namespace
}  // namespace halyard
