// The pack lists: duplicates by product, form and pack code, merging with and without repeated
// names, the validity window, the generic-equivalence tests, and the equivalent packs searched
// by the product part of a primary key.
#include "medication/URxPackList.h"

#include <gtest/gtest.h>

#include <vector>

#include "RxCatalogueTestSupport.h"

namespace halyard {
namespace {

using rxtest::ErrorOf;
using rxtest::Object;

// Sets just the three codes that IsDuplicate compares. Each call makes a new pack, so two packs
// with equal codes are still different objects.
TRef<TRxPack> CodedPack(int prod, int form, int pack) {
  TRef<TRxPack> p = MakeRef<TRxPack>();
  p->SetProdCode(prod);
  p->SetFormCode(form);
  p->SetPackCode(pack);
  return p;
}

// The list refers to the given packs and does not copy them, which lets the tests compare entries
// by reference.
TRef<TRxPackList> PackListOf(const std::vector<TRef<TRxPack>>& packs) {
  TRef<TRxPackList> list = MakeRef<TRxPackList>();
  for (const TRef<TRxPack>& pack : packs) list->Add(pack);
  return list;
}

// The key goes into the JSON text as it is, so it must hold no quotes or backslashes. It becomes
// the value of a PK mapping, the place from which a pack's primary key is read.
std::string KeyedPack(const std::string& key) {
  return R"({"Mappings":[{"SourceId":1,"SourceType":1,"CodeType":"PK","CodedValue":")" + key +
         R"("}]})";
}

TEST(RxPackList, IsDuplicate) {
  TRef<TRxPack> a = CodedPack(1, 2, 3), b = CodedPack(4, 5, 6), c = CodedPack(7, 8, 9);
  TRef<TRxPackList> abc = PackListOf({a, b, c});
  EXPECT_TRUE(abc->IsDuplicate(abc));
  EXPECT_TRUE(abc->IsDuplicate(PackListOf({CodedPack(7, 8, 9), a, b})));  // by codes, in any order
  // Both packs are found, but the counts differ, 3 against 2, and that is enough to refuse.
  EXPECT_FALSE(abc->IsDuplicate(PackListOf({a, b})));
  // All three codes must match: 7, 8, 0 is not 7, 8, 9.
  EXPECT_FALSE(abc->IsDuplicate(PackListOf({a, b, CodedPack(7, 8, 0)})));
  EXPECT_FALSE(abc->IsDuplicate(nullptr));
  // The argument's entries are looked up in this list. With two entries on each side, a is found
  // twice, and that b has no partner goes unnoticed.
  EXPECT_TRUE(PackListOf({a, b})->IsDuplicate(PackListOf({a, a})));  // per entry, not one to one
  EXPECT_TRUE(MakeRef<TRxPackList>()->IsDuplicate(MakeRef<TRxPackList>()));
  TRef<TRxPackList> withEmpty = PackListOf({a});
  withEmpty->Add(nullptr);
  // The counts agree, so it is the empty entry that decides: it matches no pack.
  EXPECT_FALSE(PackListOf({a, b})->IsDuplicate(withEmpty));
}

TEST(RxPackList, MergeAndMergeUnique) {
  TRef<TRxPack> lower = TRxPack::FromJSON(
      Object(R"({"Description":"Paracetamol 500 mg tablet, 100"})"));
  TRef<TRxPack> upper = TRxPack::FromJSON(
      Object(R"({"Description":"PARACETAMOL 500 MG TABLET, 100"})"));
  TRef<TRxPackList> unique = MakeRef<TRxPackList>();
  // The two names differ in letter case alone and count as the same, so the first one stays and
  // the second is dropped.
  unique->MergeUnique(PackListOf({lower, upper}));
  ASSERT_EQ(unique->GetCount(), 1);
  EXPECT_EQ(unique->GetRxPack(0), lower);
  // Merging a list into itself adds nothing, since each name is already there.
  unique->MergeUnique(unique);
  EXPECT_EQ(unique->GetCount(), 1);

  TRef<TRxPackList> list = PackListOf({lower, upper});
  list->Add(nullptr);
  list->Merge(list);  // into itself: doubled once, and it ends
  // Three entries become six, with 3 to 5 repeating 0 to 2. Merge filters nothing, neither the
  // repeated name nor the empty entry.
  ASSERT_EQ(list->GetCount(), 6);
  EXPECT_EQ(list->GetRxPack(3), lower);
  EXPECT_EQ(list->GetRxPack(5), nullptr);
  // Index 6 is one past the end and raises an error, whereas the empty entry at 5 is returned as
  // null.
  EXPECT_NE(ErrorOf([&] { list->GetPack(6); }), "");
}

TEST(RxPackList, ValidityWindowAndIngredients) {
  TRef<TRxPackList> empty = MakeRef<TRxPackList>();
  // Without packs the start lies far after the end, so the window contains no date. Callers should
  // check for an empty list before showing these values.
  EXPECT_EQ(empty->GetEffectiveDate(), 2958465.99999);
  EXPECT_EQ(empty->GetNonEffectiveDate(), -657434.0);
  TRef<TRxPackList> list = TRxPackList::FromJSON(
      R"({"Packs":[{"EffectiveDate":"20200301","NonEffectiveDate":"20250101",)"
      R"("Contents":[{"Ingredients":[{"Generic":"a"},{"Generic":"b"}]}]},)"
      R"({"EffectiveDate":"20190101","NonEffectiveDate":"20240101",)"
      R"("Contents":[{"Ingredients":[{"Generic":"a"}]}]}]})");
  // The window runs from the earliest start to the latest end: 2019 comes from the second pack and
  // 2025 from the first, so no single pack need cover all of it.
  EXPECT_EQ(list->GetEffectiveDate(), EncodeDate(2019, 1, 1));
  EXPECT_EQ(list->GetNonEffectiveDate(), EncodeDate(2025, 1, 1));
  // The ingredients are gathered without removing repeats: a and b from the first pack and a from
  // the second make 3.
  EXPECT_EQ(list->GetAllIngredients()->GetCount(), 3);
  TRef<TRxPackList> one = PackListOf({list->GetRxPack(0)});
  EXPECT_EQ(one->GetEffectiveDate(), EncodeDate(2020, 3, 1));
  EXPECT_EQ(one->GetNonEffectiveDate(), EncodeDate(2025, 1, 1));
}

TEST(RxPackList, GenericDuplicates) {
  // The text is left open after its last comma; each pack below adds its indication and the
  // closing brace.
  const std::string base = R"({"ActiveAmount":"5","ActiveUnits":"mg","Form":"tablet",)";
  TRef<TRxPack> a = TRxPack::FromJSON(base + R"("AuthorityIndication":{"Id":1}})");
  TRef<TRxPack> sameIndication = TRxPack::FromJSON(base + R"("AuthorityIndication":{"Id":1}})");
  TRef<TRxPack> otherIndication = TRxPack::FromJSON(base + R"("AuthorityIndication":{"Id":2}})");
  TRef<TRxPackList> list = PackListOf({a});
  // The amount, units and form agree, and this test ignores the differing indication.
  // DuplicateMultipleGenericExists compares the indication as well and so refuses the same pack.
  EXPECT_TRUE(list->DuplicateGenericExists(otherIndication));
  EXPECT_FALSE(list->DuplicateMultipleGenericExists(otherIndication));
  EXPECT_TRUE(list->DuplicateMultipleGenericExists(sameIndication));
  EXPECT_FALSE(MakeRef<TRxPackList>()->DuplicateGenericExists(a));
  // Searching backwards from position 0 finds the text at the very start or nowhere, so this
  // checks how the message begins and leaves its ending open.
  EXPECT_EQ(ErrorOf([&] { list->DuplicateGenericExists(nullptr); })
                .rfind("TRxPackList.DuplicateGenericExists: source pack not assigned.", 0),
            0u);
  EXPECT_EQ(ErrorOf([&] { list->DuplicateMultipleGenericExists(nullptr); })
                .rfind("TRxPackList.DuplicateMultipleGenericExists: source pack not assigned.", 0),
            0u);
}

// The product key is the part before the first colon, or the whole value when there is none; ":9"
// gives an empty key.
TEST(RxEquivalentPacks, ProductKeysAndSearch) {
  for (auto [value, key] : std::vector<std::pair<const char*, const char*>>{
           {"12345:678:9", "12345"}, {"12345", "12345"}, {":9", ""}, {"", ""}})
    EXPECT_EQ(TRxEquivalentPacks::GetProdKey(value), key) << value;
  TRef<IRxEquivalentPacks> packs = TRxEquivalentPacks::FromJSON(
      std::string(R"({"EquivalentPacks":[)") + KeyedPack("999:1") + "," + KeyedPack("12345:2") + "]}");
  ASSERT_EQ(packs->GetCount(), 2);
  // "12345:1" finds the pack keyed "12345:2", because just the product part is compared. It is the
  // second entry, so the search has to pass over 999 first.
  EXPECT_EQ(packs->FindPKPack("12345:1"), packs->GetRxPack(1));
  // The product part must match as a whole: "1234" is merely the beginning of 12345 and finds
  // nothing. An empty key finds nothing either.
  EXPECT_EQ(packs->FindPKPack("1234"), nullptr);
  EXPECT_EQ(packs->FindPKPack(""), nullptr);
}

// Writing puts the packs under "Packs", while the equivalent list reads "EquivalentPacks". Its own
// text therefore reads back as an empty list without an error, and TRxPackList is the class that
// recovers the two packs.
TEST(RxEquivalentPacks, WrittenShapeReadsAsAPackListOnly) {
  TRef<IRxEquivalentPacks> packs = TRxEquivalentPacks::FromJSON(
      std::string(R"({"EquivalentPacks":[)") + KeyedPack("1:1") + "," + KeyedPack("2:1") + "]}");
  const std::string text = packs->ToJSON();
  TRef<IJSONObject> object = Object(text);
  EXPECT_EQ(object->GetMemberString("Title"), "EquivalentPacks");
  EXPECT_EQ(object->ArraybyName("Packs")->GetCount(), 2);
  EXPECT_EQ(TRxEquivalentPacks::FromJSON(text)->GetCount(), 0);
  EXPECT_EQ(TRxPackList::FromJSON(text)->GetCount(), 2);
  // An empty pack list writes an object without members, not an empty array.
  EXPECT_EQ(Object(MakeRef<TRxPackList>()->ToJSON())->GetCount(), 0);
  EXPECT_EQ(ErrorOf([] { TRxPackList::FromJSON(R"({"Packs":[1]})"); }),
            "type mismatch - read object");
  EXPECT_EQ(ErrorOf([] { TRxPackList::FromJSON(R"({"Packs":{}})"); }),
            "type mismatch - read array");
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// What the drug-database queries read of a pack list through the hl7client seam.
TEST(RxPackList, ReadThroughTheQuerySeam) {
  // The second pack is an empty object, to show what a query gets from a pack without mappings.
  TRef<IRxPackList> list = TRxPackList::FromJSON(
      R"({"Packs":[{"TermType":"TPUU","Mappings":[)"
      R"({"SourceId":1,"SourceType":1,"CodeType":"PK","CodedValue":"321:4"}]},{}]})");
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetPack(0)->TermType(), "TPUU");
  // The key is the full value of the PK mapping, with the part after the colon. A pack without
  // such a mapping gives an empty text, not an error.
  EXPECT_EQ(list->GetPack(0)->SourcePrimaryKey(), "321:4");
  EXPECT_EQ(list->GetPack(1)->SourcePrimaryKey(), "");
}

}  // namespace
}  // namespace halyard
