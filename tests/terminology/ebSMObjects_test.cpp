/*
 * Tests concept objects, canonical forms and the concept cache against a fake terminology server
 * whose replies can be replaced and whose requests are counted. A look-up can be answered by the
 * cache's own concept and query tables, by the file cache of replies, or by the server. Some tests
 * therefore clear the file cache first, so that the server's count shows whether a table or an
 * object already held the answer. The fixture shuts the thread pool down before it releases the
 * cache, because searches on the pool still use it.
 */
#include "terminology/ebSMObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "TerminologyTestSupport.h"
#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "support/TestHelpers.h"
#include "terminology/ebSMQueries.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// A cache that counts the searches its query table could not answer.
class TCountingCache : public TSMCache {
 public:
  // The count rises before the base search runs, so a search that raises is counted too.
  std::int32_t ExecuteConceptSearch(TMFQSnomed& combo, const TRef<ISMQuery>& query) override {
    ++Searches;
    return TSMCache::ExecuteConceptSearch(combo, query);
  }
  std::atomic<int> Searches{0};
};

// Columns count from zero: in a concept row, column 1 is the identifier and column 7 the Y or N
// that tells whether it has children. Columns past the end of values are left unset, and several
// concepts below are built from only four values.
TRef<IRDT> RowOf(const std::vector<std::string>& values) {
  TRef<IRDT> row = Supports<IRDT>(THL7ComboBase::SegmentHolder("RDT"));
  for (std::size_t index = 0; index < values.size(); ++index)
    row->SetField_Value(static_cast<std::int32_t>(index), values[index]);
  return row;
}

// Each cell is a name with its identifier in parentheses, so a finding site of 90001003 becomes
// R(363698007), C(90001003) and group 1. The names are the same for every item, which leaves only
// the identifiers to tell items apart.
TRef<IsmCanonicalItem> Item(const std::string& relationship, const std::string& target) {
  return MakeRef<TsmCanonicalItem>(RowOf({"R(" + relationship + ")", "C(" + target + ")", "1"}));
}

// The description "test" turns up in the heading that DisplayForm writes. Passing false asks for
// exact matching, so no item is swapped for a more specific one while the list is built.
TRef<IsmCanonicalList> ListOf(std::initializer_list<TRef<IsmCanonicalItem>> items) {
  TRef<IsmCanonicalList> list = MakeRef<TsmCanonicalList>("test");
  for (const TRef<IsmCanonicalItem>& item : items) list->AddItem(item, false);
  return list;
}

// The SNOMED CT attribute "Finding site". Targets under it can match by descent.
constexpr const char* kFindingSite = "363698007";
// The SNOMED CT relationship "Is a". Targets under it match only when they are identical.
constexpr const char* kIsA = "116680003";

// Hands the count from the thread that reports it to the test that waits on the future. A promise
// takes one value and a second set_value throws, so each search needs its own receiver.
class TCountReceiver : public ISMSearchCountReceiver {
 public:
  void SearchCounted(std::int32_t count) override { Count.set_value(count); }
  std::promise<std::int32_t> Count;
};

}  // namespace

class SMObjectsTest : public TTerminologyServerTest {
 protected:
  void SetUp() override {
    RegisterGlobalThreadPool();
    TTerminologyServerTest::SetUp();
  }
  void TearDown() override {
    // Searches still running on the pool finish before the cache and its folder go.
    ShutdownGlobalThreadPool();
    // Tests below expect ConceptsCached to start from zero, so concepts must not carry over from
    // one test to the next.
    ReleaseSMCache();
    TTerminologyServerTest::TearDown();
  }
  // Builds a whole reply: the header, an MSA segment that accepts the request, then the rows
  // exactly as given. The rows must bring their own segment ends, since nothing is added between
  // or after them.
  static std::string Reply(const std::string& rows) {
    return std::string(TFakeTerminologyServer::kReplyHeader) + "MSA|AA|Q1\r" + rows;
  }
  // The identifier must be one the fake server holds, because the result of Find is dereferenced
  // directly.
  std::string ConceptRow(const std::string& id) { return Server->ConceptRow(*Server->Find(id)); }
};

// ---- Concepts

TEST_F(SMObjectsTest, ConceptReadsItsRow) {
  TRef<ISMConcept> infarction = SMCache()->RetrieveConcept("22298006");
  EXPECT_EQ(infarction->FullySpecifiedName(), "Test heart muscle infarction (disorder)");
  EXPECT_EQ(infarction->CTV3ID(), "X98006");
  EXPECT_EQ(infarction->SnomedID(), "S-22298006");
  EXPECT_EQ(infarction->TopLevelConcept(), "404684003");
  EXPECT_FALSE(infarction->IsPrimitive());
  EXPECT_FALSE(infarction->isLeaf());
  EXPECT_EQ(infarction->ConceptStatus(), TComponentStatus::csCurrent);
  // True asks for the short display, the preferred name; false gives the full name with identifier
  // and status.
  EXPECT_EQ(infarction->DisplayString(true), "Test heart muscle infarction");
  EXPECT_EQ(infarction->DisplayString(false),
            "Test heart muscle infarction (disorder) (22298006) Status: csCurrent");
  // The coded-element view, which ignores writes.
  TRef<IHL7CE> coded = Supports<IHL7CE>(infarction);
  // An ASSERT, since the lines below dereference the result and must not run on a null one.
  ASSERT_TRUE(coded);
  coded->SetIdentifier("1");
  coded->SetText("changed");
  EXPECT_EQ(coded->GetIdentifier(), "22298006");
  EXPECT_EQ(coded->GetText(), "Test heart muscle infarction");
  // The coding system field carries the same text as SnomedID, not the name of a system.
  EXPECT_EQ(coded->GetNameOfCodingSystem(), "S-22298006");
  EXPECT_EQ(coded->GetOriginalText(), "");
  // A concept not current displays as limited.
  EXPECT_EQ(SMCache()->RetrieveConcept("90007004")->DisplayString(true),
            "Test old heart attack (limited)");
}

TEST_F(SMObjectsTest, ColumnsThatAreNotNumbersAndRootAndNotFoundRows) {
  TRef<TsmConcept> odd = MakeRef<TsmConcept>(
      RowOf({"CONCEPT", "90001003", "x", "Full name", "", "", "0", "N", "", "  ", "y", "", "", ""}),
      false);
  // Column 2 holds "x". Text that is not a number gives csError instead of raising.
  EXPECT_EQ(odd->ConceptStatus(), TComponentStatus::csError);
  // Columns 9 and 10 hold two blanks and "y", and both properties end up as unknown in the same
  // way.
  EXPECT_EQ(odd->Refinability(), TsmRefinability::rfUnknown);
  EXPECT_EQ(odd->RelationShipType(), TsmRelationShipType::rtUnknown);
  // The row has no preferred name, so the full name is used.
  EXPECT_EQ(odd->PreferredName(), "Full name");
  // The N in column 7 makes this a leaf. Its count is zero, but asking for a child by index raises
  // an assertion, so callers have to test the count or isLeaf first.
  EXPECT_TRUE(odd->isLeaf());
  EXPECT_EQ(odd->ChildCount(), 0);
  try {
    odd->GetChildConcept(0);
    ADD_FAILURE() << "a leaf has no child list";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Assertion failure"), std::string::npos);
  }

  TRef<IRDT> rootRow = RowOf({"CONCEPT", "138875005", "0", "Root", "", "", "1", "N"});
  TRef<TsmConcept> root = MakeRef<TsmConcept>(rootRow, false);
  // 138875005 is the SNOMED CT root concept, which is treated as having children even though its
  // row says N.
  EXPECT_FALSE(root->isLeaf());
  // The correction is written into the row the caller passed in, so anyone else holding that row
  // sees Y as well.
  EXPECT_EQ(rootRow->GetField_Value(7), "Y");

  // The identifier -1 marks a result without matches. Its display text is fixed and ignores both
  // the name in the row and the short or long flag.
  TRef<TsmConcept> notFound = MakeRef<TsmConcept>(RowOf({"CONCEPT", "-1", "", "Not Found"}), false);
  EXPECT_EQ(notFound->DisplayString(true), "No matching items found!");
  EXPECT_EQ(notFound->DisplayString(false), "No matching items found!");
}

TEST_F(SMObjectsTest, ChildrenAndAncestorsAreFetchedOnFirstUse) {
  TRef<ISMConcept> infarction = SMCache()->RetrieveConcept("22298006");
  // Retrieving a concept must not load its children, otherwise opening one concept could pull in
  // the tree below it.
  EXPECT_EQ(Server->Calls("CHILDREN"), 0);
  EXPECT_EQ(infarction->ChildCount(), 2);
  EXPECT_EQ(infarction->ChildCount(), 2);
  // Two counts cost one request.
  EXPECT_EQ(Server->Calls("CHILDREN"), 1);
  EXPECT_EQ(infarction->IndexofChild("90007004"), 1);
  EXPECT_EQ(infarction->GetChildConcept(0)->ConceptID(), "90006008");
  // The children entered the concept table.
  EXPECT_EQ(SMCache()->RetrieveConcept("90006008").get(), infarction->GetChildConcept(0).get());

  TRef<ISMConcept> attack = infarction->GetChildConcept(0);
  // Ancestors at any distance count: 22298006 is the direct parent, and 404684003 is the top-level
  // concept above it.
  EXPECT_TRUE(attack->IsChildOf("404684003"));
  EXPECT_TRUE(attack->IsChildOf("22298006"));
  EXPECT_FALSE(attack->IsChildOf("71388002"));
  // All three questions, including the one answered false, are served by one fetched set of
  // ancestors.
  EXPECT_EQ(Server->Calls("PARENT_IDS"), 1);
  EXPECT_EQ(attack->GetParents().Count(), 4);

  // The index picks the kind of description: 0 gives the preferred name, 2 the synonyms with each
  // line ended by CR LF, and 3 the full name.
  EXPECT_EQ(attack->Description(0), "Test acute heart attack");
  EXPECT_EQ(attack->Description(2), "Test sudden heart attack\r\n");
  EXPECT_EQ(attack->Description(3), "Test acute heart attack (disorder)");
}

TEST_F(SMObjectsTest, FlaggedConceptWithoutChildrenAsksAgain) {
  // The row says Y, yet the server has no children for this concept. An empty answer is not
  // remembered as fetched, so each count asks again.
  TRef<TsmConcept> flagged = MakeRef<TsmConcept>(
      RowOf({"CONCEPT", "90010006", "0", "Test severe asthma (disorder)", "", "", "1", "Y"}),
      false);
  EXPECT_EQ(flagged->ChildCount(), 0);
  // Without this the second request could be answered from the file cache, and the server would
  // count one call instead of two.
  SMFileCache()->ClearCache();
  EXPECT_EQ(flagged->ChildCount(), 0);
  EXPECT_EQ(Server->Calls("CHILDREN"), 2);
}

TEST_F(SMObjectsTest, ThreadsFirstUsingOneConceptFetchItsChildrenOnce) {
  TRef<ISMConcept> infarction = SMCache()->RetrieveConcept("22298006");
  std::promise<void> go;
  // All threads wait on one shared future, so that their first uses of the concept overlap as far
  // as possible.
  std::shared_future<void> start = go.get_future().share();
  std::atomic<int> counted{0};
  std::vector<std::thread> threads;
  for (int index = 0; index < 4; ++index)
    threads.emplace_back([&] {
      start.wait();
      counted += infarction->ChildCount();
      infarction->GetParents();
    });
  go.set_value();
  // The threads capture locals by reference, so they must end before the counters are read and
  // before the locals go out of scope.
  for (std::thread& thread : threads) thread.join();
  // Four threads each add the two children of the concept, 4 x 2 = 8. A thread that saw a list
  // only partly filled would make the sum smaller.
  EXPECT_EQ(counted.load(), 8);
  EXPECT_EQ(Server->Calls("CHILDREN"), 1);
  EXPECT_EQ(Server->Calls("PARENT_IDS"), 1);
}

TEST_F(SMObjectsTest, ConceptListKeepsOneMemberPerIdentifier) {
  TRef<TsmConceptList> list = MakeRef<TsmConceptList>();
  // A list made without a name shows as "Root" and carries the identifier -1. While it is empty it
  // is a leaf.
  EXPECT_EQ(list->DisplayString(true), "Root");
  EXPECT_EQ(list->ConceptID(), "-1");
  EXPECT_TRUE(list->isLeaf());
  TRef<ISMConcept> first = MakeRef<TsmConcept>(RowOf({"CONCEPT", "90001003", "0", "A"}), false);
  TRef<ISMConcept> again = MakeRef<TsmConcept>(RowOf({"CONCEPT", "90001003", "0", "B"}), false);
  TRef<ISMConcept> other = MakeRef<TsmConcept>(RowOf({"CONCEPT", "90002005", "0", "C"}), false);
  EXPECT_EQ(list->AddConcept(first), 0);
  EXPECT_EQ(list->AddConcept(other), 1);
  // The identifier 90001003 is already at index 0, so that index is returned and the first object
  // stays; the one named B is dropped.
  EXPECT_EQ(list->AddConcept(again), 0);
  EXPECT_EQ(list->ChildCount(), 2);
  EXPECT_EQ(list->GetChildConcept(0).get(), first.get());
  EXPECT_EQ(list->Indexof("90002005"), 1);
  EXPECT_TRUE(list->DeleteConcept("90001003"));
  EXPECT_FALSE(list->DeleteConcept("90001003"));
  // Members after a deleted one move down, here from 1 to 0, so indexes kept from before a
  // deletion are no longer valid.
  EXPECT_EQ(list->Indexof("90002005"), 0);
  EXPECT_EQ(MakeRef<TsmConceptList>("ABC")->DisplayString(false), "ABC");
}

// ---- Canonical forms

TEST_F(SMObjectsTest, CanonicalCellParts) {
  // The name is the text before the first "(", and the identifier lies between that and a later
  // ")". In "a)b(c" the only ")" comes before the "(", so the name is "a)b" and the identifier is
  // empty. A cell without "(" serves as both name and identifier.
  struct Case {
    const char* cell;
    const char* identifier;
    const char* name;
  } cases[] = {{"Finding site(363698007)", "363698007", "Finding site"},
               {"90001003", "90001003", "90001003"},
               {"a)b(c", "", "a)b"},
               {"open(only", "", "open"},
               {"", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(CanonicalIdentifierPart(c.cell), c.identifier);
    EXPECT_EQ(CanonicalNamePart(c.cell), c.name);
  }
}

TEST_F(SMObjectsTest, CanonicalItems) {
  // The relationship is given as an enumeration value and turned into its identifier. The target
  // has to be a concept the server knows, since its name goes into the item; 99999997 below raises
  // instead.
  TRef<TsmCanonicalItem> built =
      TsmCanonicalItem::CreateValued(TsmRelationShip::rlFindingSite, "90001003");
  EXPECT_EQ(built->GetRelationShipID(), kFindingSite);
  EXPECT_EQ(built->ConceptID(), "90001003");
  // Items created this way belong to group 0, unlike those from Item, which use group 1.
  EXPECT_EQ(built->Group(), 0);
  EXPECT_EQ(built->GetRelationShip(), TsmRelationShip::rlFindingSite);
  EXPECT_EQ(built->DisplayString(true), "Finding site : Test heart structure (363698007-90001003)");
  EXPECT_TRUE(built->isLeaf());
  EXPECT_THROW(TsmCanonicalItem::CreateValued(TsmRelationShip::rlFindingSite, "99999997"),
               EHL7FailedMethod);

  // A more specific target descends; "is a" items match only exactly.
  EXPECT_TRUE(Item(kFindingSite, "90001003")->EqualsOrChildOf(Item(kFindingSite, "123037004")));
  EXPECT_FALSE(Item(kFindingSite, "123037004")->EqualsOrChildOf(Item(kFindingSite, "90001003")));
  // The targets are equal, but the relationships differ, and that alone rules out a match.
  EXPECT_FALSE(Item("116676008", "90001003")->EqualsOrChildOf(Item(kFindingSite, "90001003")));
  // 90006008 is a child of 22298006, so this fails because of the relationship and not because of
  // the concepts.
  EXPECT_FALSE(Item(kIsA, "90006008")->EqualsOrChildOf(Item(kIsA, "22298006")));
  EXPECT_TRUE(Item(kIsA, "90006008")->Equals(Item(kIsA, "90006008")));
  TRef<IsmCanonicalItem> renamed = Item(kFindingSite, "1");
  // The setter replaces the target identifier, so "1" is gone afterwards.
  renamed->SetConceptID("90002005");
  EXPECT_EQ(renamed->ConceptID(), "90002005");
}

TEST_F(SMObjectsTest, CanonicalListsCompareWithAndWithoutInheritance) {
  TRef<IsmCanonicalList> empty = ListOf({});
  TRef<IsmCanonicalList> general = ListOf({Item(kFindingSite, "123037004")});
  TRef<IsmCanonicalList> specific = ListOf({Item(kFindingSite, "90001003")});
  EXPECT_TRUE(empty->Equals(ListOf({}), false));
  // Every item of the left list has to be met by the right one. An empty list demands nothing and
  // so includes any concept, while the reverse on the next line fails because the finding site is
  // not met.
  EXPECT_TRUE(empty->IncludesConcept(specific, false));
  EXPECT_FALSE(specific->IncludesConcept(empty, true));
  EXPECT_FALSE(general->IncludesConcept(specific, false));
  // With inheritance on, heart structure 90001003 satisfies the demand for the broader 123037004.
  // The broader one does not satisfy the narrower, so the order of the operands matters.
  EXPECT_TRUE(general->IncludesConcept(specific, true));
  EXPECT_FALSE(specific->IncludesConcept(general, true));
  EXPECT_FALSE(general->Equals(specific, false));
  // With inheritance on, Equals accepts the pair in either order, although IncludesConcept does so
  // in one only. True here does not mean that the lists hold the same concepts.
  EXPECT_TRUE(general->Equals(specific, true));
  EXPECT_TRUE(specific->Equals(general, true));
  // The extra "is a" item is enough to make the lists unequal, inheritance or not.
  EXPECT_FALSE(general->Equals(ListOf({Item(kFindingSite, "123037004"), Item(kIsA, "1")}), true));

  // The form is a heading, one line for each item and a blank line at the end, so one item makes
  // three lines.
  TStringList lines;
  specific->DisplayForm(lines);
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[0], "    Short Canonical Form for: test");
  EXPECT_EQ(lines[1], "    R : C 1(363698007-90001003)");
  EXPECT_EQ(lines[2], "");
}

TEST_F(SMObjectsTest, AddItemReplacesWithTheMoreSpecificConcept) {
  TRef<IsmCanonicalList> list = ListOf({});
  EXPECT_EQ(list->AddItem(Item(kFindingSite, "123037004"), true), 0);
  // The return value is the index of the item. 90001003 lies below 123037004 and takes over its
  // place at index 0, so the list does not grow.
  EXPECT_EQ(list->AddItem(Item(kFindingSite, "90001003"), true), 0);
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItems(0)->ConceptID(), "90001003");
  // A more general one changes nothing; an unrelated one is appended.
  EXPECT_EQ(list->AddItem(Item(kFindingSite, "123037004"), true), 0);
  EXPECT_EQ(list->GetItems(0)->ConceptID(), "90001003");
  EXPECT_EQ(list->AddItem(Item(kFindingSite, "90002005"), true), 1);
  EXPECT_EQ(list->AddItem(Item(kIsA, "90006008"), false), 2);
  // AddList skips what is already there exactly.
  list->AddList(ListOf({Item(kIsA, "90006008"), Item("116676008", "90004006")}), false);
  // Three items were there and AddList offered two, of which the "is a" item was already present:
  // 3 + 1 = 4.
  EXPECT_EQ(list->GetCount(), 4);
}

TEST_F(SMObjectsTest, ShortCanonicalFormIsFetchedOnce) {
  // A canonical form row has the relationship cell, the target cell and the group, in the order
  // RowOf is given them in Item.
  Server->SetReplyFor("SNOMED_CANONICAL_FORM",
                      Reply(TFakeTerminologyServer::Row(
                          {"Finding site(363698007)", "Test heart structure(90001003)", "0"})));
  TRef<ISMConcept> infarction = SMCache()->RetrieveConcept("22298006");
  TRef<IsmCanonicalList> form = infarction->ShortCanonicalForm();
  // The same object comes back each time, so a change to the form would be seen by everyone who
  // holds it.
  EXPECT_EQ(form.get(), infarction->ShortCanonicalForm().get());
  EXPECT_EQ(form->GetDescription(), "22298006");
  ASSERT_EQ(form->GetCount(), 1);
  EXPECT_EQ(form->GetItems(0)->ConceptID(), "90001003");
  EXPECT_EQ(Server->Calls("SNOMED_CANONICAL_FORM"), 1);
  // A new object over the same row includes the original, so the comparison rests on content and
  // not on object identity.
  EXPECT_TRUE(MakeRef<TsmConcept>(Supports<TsmConcept>(infarction)->Row(), false)
                  ->IncludesConcept(infarction));
}

// ---- The concept cache

TEST_F(SMObjectsTest, ConceptTableAnswersRepeatedLookUps) {
  TRef<ISMConcept> first = SMCache()->RetrieveConcept("22298006");
  TRef<ISMConcept> second = SMCache()->RetrieveConcept("22298006");
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(Server->Calls("CONCEPT_BY_ID"), 1);
  EXPECT_EQ(SMCache()->ConceptsCached(), 1);
  // By CTV3 identifier the table is never hit: each look-up builds and enters another concept.
  SMCache()->RetrieveConceptByCT_ID("X98006");
  SMCache()->RetrieveConceptByCT_ID("X98006");
  EXPECT_EQ(SMCache()->ConceptsCached(), 3);
  // The two concepts entered through the CTV3 look-ups have the same identifier, but the first
  // object keeps answering for it.
  EXPECT_EQ(SMCache()->RetrieveConcept("22298006").get(), first.get());
  EXPECT_EQ(SMCache()->LongCanonicalForm("22298006"), nullptr);
}

TEST_F(SMObjectsTest, BadIdentifiers) {
  ExpectRaises<EHL7FailedMethod>([] { SMCache()->RetrieveConcept("99999997"); },
                                 "SNomed ID 99999997 not found");
  // A failed look-up must leave nothing behind in the table.
  EXPECT_EQ(SMCache()->ConceptsCached(), 0);
  const int before = Server->TotalCalls();
  // The last digit of a SNOMED CT identifier is a check digit. With 7 in place of 6 it no longer
  // fits, and the identifier is refused before any request is sent, as the unchanged total shows.
  ExpectRaises<EHL7ParameterError>([] { SMCache()->RetrieveConceptBySnomedID("22298007"); },
                                   "Invalid snomed ID");
  EXPECT_EQ(Server->TotalCalls(), before);
  EXPECT_EQ(SMCache()->RetrieveConceptBySnomedID("22298006")->ConceptID(), "22298006");
}

TEST_F(SMObjectsTest, QueryTableAnswersRepeatedSearches) {
  TRef<TCountingCache> cache = MakeRef<TCountingCache>();
  TRef<TsmQuery> query = MakeRef<TsmQuery>();
  query->SetSearchString("asthma");
  TRef<ISMConceptList> first = cache->SnomedQuery(query, true);
  TRef<ISMConceptList> second = cache->SnomedQuery(query, true);
  EXPECT_EQ(cache->Searches.load(), 1);
  ASSERT_EQ(first->ChildCount(), 2);
  EXPECT_EQ(second->ChildCount(), 2);
  // Both results share the same concept objects.
  EXPECT_EQ(first->GetChildConcept(1).get(), second->GetChildConcept(1).get());
  EXPECT_EQ(first->Hashvalue(), query->HashValue());

  // Nothing found: the placeholder, or nothing, and the next search asks again.
  TRef<TsmQuery> none = MakeRef<TsmQuery>();
  none->SetSearchString("nomatchatall");
  // True asks for a placeholder when nothing is found: one leaf concept with the identifier -1.
  // With false the list stays empty, so a caller has to know which of the two it asked for.
  TRef<ISMConceptList> placeholder = cache->SnomedQuery(none, true);
  ASSERT_EQ(placeholder->ChildCount(), 1);
  EXPECT_EQ(placeholder->GetChildConcept(0)->ConceptID(), "-1");
  EXPECT_TRUE(placeholder->GetChildConcept(0)->isLeaf());
  EXPECT_EQ(cache->SnomedQuery(none, false)->ChildCount(), 0);
  // One search for asthma and two for the text without matches make three, so an empty result is
  // not kept in the query table.
  EXPECT_EQ(cache->Searches.load(), 3);

  cache->Clear();
  EXPECT_EQ(cache->ConceptsCached(), 0);
  cache->SnomedQuery(query, true);
  // Clear empties the query table along with the concepts, so the same query has to be searched
  // again.
  EXPECT_EQ(cache->Searches.load(), 4);
}

TEST_F(SMObjectsTest, SearchesDifferingOnlyOutsideTheHashAreKeptApart) {
  TRef<TCountingCache> cache = MakeRef<TCountingCache>();
  TRef<TsmQuery> wide = MakeRef<TsmQuery>();
  wide->SetSearchString("test heart");
  TRef<TsmQuery> narrow = MakeRef<TsmQuery>();
  narrow->SetSearchString("test heart");
  narrow->SetMaxMatches(1);
  // The test means something only if the hashes really collide, hence the ASSERT. The maximum is
  // not part of the hash.
  ASSERT_EQ(wide->HashValue(), narrow->HashValue());
  const std::int32_t wideCount = cache->SnomedQuery(wide, false)->ChildCount();
  EXPECT_GT(wideCount, 1);
  EXPECT_EQ(cache->SnomedQuery(narrow, false)->ChildCount(), 1);
  EXPECT_EQ(cache->SnomedQuery(wide, false)->ChildCount(), wideCount);
  // The third call repeats the wide query and is answered from the table, so both results are held
  // under one hash and the narrow one did not displace the wide one.
  EXPECT_EQ(cache->Searches.load(), 2);
}

TEST_F(SMObjectsTest, OtherQueries) {
  TRef<ISMCache> cache = SMCache();
  TRef<ISMConceptList> parents = cache->RetrieveImmediateParents("90013008");
  ASSERT_EQ(parents->ChildCount(), 2);
  EXPECT_EQ(parents->GetChildConcept(0)->ConceptID(), "90012003");
  // This list does not come from a query object, so it has no hash.
  EXPECT_EQ(parents->Hashvalue(), "");

  TRef<ISMAttributeQuery> attributes = cache->AttributesQueryObject("22298006");
  TRef<ISMConceptList> targets = cache->SnomedAttributeQuery(attributes);
  ASSERT_EQ(targets->ChildCount(), 1);
  EXPECT_EQ(targets->Hashvalue(), attributes->HashValue());
  // A concept found through an attribute query also shows the relationship that led to it in its
  // long display.
  EXPECT_EQ(targets->GetChildConcept(0)->DisplayString(false),
            "Test heart structure (body structure) (90001003) Status: csCurrent Relationship: "
            "Finding site");

  TRef<ISMConceptList> unmapped = cache->LOINCtoSnomed("11488-4");
  ASSERT_EQ(unmapped->ChildCount(), 1);
  EXPECT_EQ(unmapped->GetChildConcept(0)->ConceptID(), "-1");
  Server->LOINCToSNOMED["11488-4"] = "90015001";
  // The earlier answer without a mapping is still in the file cache and would hide the new one.
  SMFileCache()->ClearCache();
  EXPECT_EQ(cache->LOINCtoSnomed("11488-4")->GetChildConcept(0)->ConceptID(), "90015001");

  TStringList synonyms;
  synonyms.Add("kept");
  cache->SynonymOf("90009001", synonyms);
  // Synonyms are appended to the caller's list, and what was in it stays.
  ASSERT_EQ(synonyms.Count(), 2);
  EXPECT_EQ(synonyms[1], "Test wheezy chest");

  EXPECT_EQ(cache->SnomedRelationShipType("90009001", "1"), "No Relationship");
  Server->SetReplyFor(
      "RELATIONSHIP_TYPE",
      Reply(TFakeTerminologyServer::Row({"CONCEPT", kFindingSite, "0", "Finding site (attribute)",
                                         "", "", "1", "N", "", "0", "1"})));
  SMFileCache()->ClearCache();
  EXPECT_EQ(cache->SnomedRelationShipType("90009001", "1"),
            "Relationship: Finding site  Refinability:Optional Type:Defining");
  // The top-level concepts come from the query table the second time.
  TRef<ISMConceptList> topLevel = cache->TopLevelConcepts();
  EXPECT_EQ(topLevel->Hashvalue(), "TOP_LEVEL_CONCEPTS");
  EXPECT_GT(topLevel->ChildCount(), 10);
  const int asked = Server->Calls("CONCEPT_BY_ID");
  // With the file cache empty, only the query table can answer without raising the count of
  // requests.
  SMFileCache()->ClearCache();
  EXPECT_EQ(cache->TopLevelConcepts()->ChildCount(), topLevel->ChildCount());
  EXPECT_EQ(Server->Calls("CONCEPT_BY_ID"), asked);
}

TEST_F(SMObjectsTest, TreeOfPathsFromOneReply) {
  // The reply lists each concept once. The PATH rows then name them by identifier from the root
  // downwards.
  const std::string concepts = ConceptRow("138875005") + ConceptRow("404684003") +
                               ConceptRow("90005007") + ConceptRow("22298006") +
                               ConceptRow("90008009");
  Server->SetReplyFor("BUILD_TREE_FOR_CONCEPT",
                      Reply(concepts +
                            TFakeTerminologyServer::Row(
                                {"PATH", "138875005", "404684003", "90005007", "22298006"}) +
                            TFakeTerminologyServer::Row(
                                {"PATH", "138875005", "404684003", "90008009", "", "22298006"}) +
                            TFakeTerminologyServer::Row({"OTHER", "x"})));
  TRef<ISMConceptList> tree = SMCache()->BuildTreeForConcept("22298006", true);
  // Both paths begin with 138875005 and 404684003, and these steps are merged: one root, one
  // child, then two branches. The empty cell in the second path is skipped, and the row of type
  // OTHER is ignored.
  ASSERT_EQ(tree->ChildCount(), 1);
  TRef<ISMConcept> root = tree->GetChildConcept(0);
  EXPECT_EQ(root->ConceptID(), "138875005");
  ASSERT_EQ(root->ChildCount(), 1);
  TRef<ISMConcept> findings = root->GetChildConcept(0);
  ASSERT_EQ(findings->ChildCount(), 2);
  EXPECT_EQ(findings->GetChildConcept(1)->ConceptID(), "90008009");
  TRef<ISMConcept> cardiac = findings->GetChildConcept(0);
  ASSERT_EQ(cardiac->ChildCount(), 1);
  EXPECT_EQ(cardiac->GetChildConcept(0)->ConceptID(), "22298006");
  // The tree is built from the reply alone and not cached.
  EXPECT_EQ(cardiac->GetChildConcept(0)->ChildCount(), 0);
  EXPECT_EQ(Server->Calls("CHILDREN"), 0);
  EXPECT_EQ(SMCache()->ConceptsCached(), 0);

  Server->SetReplyFor("BUILD_TREE_FOR_CONCEPT", Reply(concepts));
  // Concept rows alone build nothing; without a PATH row the tree is empty.
  EXPECT_EQ(SMCache()->BuildTreeForConcept("22298006", true)->ChildCount(), 0);
}

TEST_F(SMObjectsTest, MalformedTreeReplies) {
  // Rows are read in order, so a concept row must come before the first path that names it; in the
  // first case it follows too late. In the second case the paths start at 138875005 and 404684003,
  // and one tree cannot have two roots.
  struct Case {
    std::string rows;
    const char* message;
  } cases[] = {
      {ConceptRow("138875005") + TFakeTerminologyServer::Row({"PATH", "138875005", "404684003"}) +
           ConceptRow("404684003"),
       "did not find RDT for 404684003"},
      {ConceptRow("138875005") + ConceptRow("404684003") +
           TFakeTerminologyServer::Row({"PATH", "138875005"}) +
           TFakeTerminologyServer::Row({"PATH", "404684003"}),
       "Root concept not the same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Server->SetReplyFor("BUILD_TREE_FOR_CONCEPT", Reply(c.rows));
    try {
      SMCache()->BuildTreeForConcept("404684003", true);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(SMObjectsTest, ThreadedSearchCountsOnThePool) {
  struct Case {
    const char* text;
    std::int32_t count;
  } cases[] = {{"nomatchatall", 0}, {"asthma", 2}};
  // A search without matches still has to report, with a count of zero, or the caller would wait
  // for nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRef<TsmQuery> query = MakeRef<TsmQuery>();
    query->SetSearchString(c.text);
    // The cache takes a weak pointer, so the caller has to keep the receiver alive until the count
    // arrives.
    auto receiver = std::make_shared<TCountReceiver>();
    std::future<std::int32_t> counted = receiver->Count.get_future();
    ASSERT_TRUE(SMCache()->SnomedThreadedQuery(query, receiver));
    // The wait is bounded, so a count that is never reported fails the test and does not hang it.
    ASSERT_EQ(counted.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(counted.get(), c.count);
  }
  // A receiver gone before the count arrives is not told.
  TRef<TsmQuery> query = MakeRef<TsmQuery>();
  query->SetSearchString("asthma");
  std::weak_ptr<ISMSearchCountReceiver> gone;
  {
    auto receiver = std::make_shared<TCountReceiver>();
    gone = receiver;
  }
  // The search is still accepted, since the receiver is missed only when the count is delivered.
  // TearDown waits for it to finish.
  EXPECT_TRUE(SMCache()->SnomedThreadedQuery(query, gone));
}

}  // namespace halyard
