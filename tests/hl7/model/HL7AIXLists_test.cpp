// The segment lists: adding (null makes an empty segment of the list's kind), look-ups by value,
// the existence tests each resource kind applies, notes made rewritable, and bad indexes and kinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/model/HL7AIXLists.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/segments/HL7SchedulingMessageObjects.h"
#include "hl7/THL7NTEGen.h"
#include "hl7/THL7PIDGen.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class HL7AIXListsTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  // Segment `index` (from 1) of a message of `segments`.
  TRef<IInterface> Seg(const std::string& segments, std::int32_t index = 1) {
    Messages.push_back(MessageWithSegments(segments));
    // The index is a position among all segments of the message, not among those of one kind; the
    // name is read at that same position so the two agree.
    return LibrarySegment<IInterface>(Messages.back(), Messages.back()->GetSegmentName(index), index);
  }
  // Holds a reference to each message Seg builds until the fixture goes, so a test can use several
  // segments without keeping their messages itself.
  std::vector<TRef<THL7_Message>> Messages;
};

std::string Text(const TRef<IInterface>& segment) {
  return Supports<IHL7Segment>(segment)->GetSegmentString();
}

TEST_F(HL7AIXListsTest, NullAddAppendsAnEmptySegmentOfTheListsKind) {
  struct Case {
    const char* Kind;
    // Returning IInterface lets getters with different result types share one table.
    std::function<TRef<IInterface>()> AddNullAndGet;
  };
  const Case cases[] = {
      {"AIS", [] { auto l = MakeRef<TAISList>(); return TRef<IInterface>(l->GetAIS(l->Add(nullptr))); }},
      {"AIG", [] { auto l = MakeRef<TAIGList>(); return TRef<IInterface>(l->GetAIG(l->Add(nullptr))); }},
      {"AIL", [] { auto l = MakeRef<TAILList>(); return TRef<IInterface>(l->GetAIL(l->Add(nullptr))); }},
      {"AIP", [] { auto l = MakeRef<TAIPList>(); return TRef<IInterface>(l->GetAIP(l->Add(nullptr))); }},
      {"PID", [] { auto l = MakeRef<TPIDList>(); return TRef<IInterface>(l->GetPID(l->AddPID(nullptr))); }},
      {"NTE", [] { auto l = MakeRef<TNTEList>(); return TRef<IInterface>(l->GetNTE(l->AddNTE(nullptr))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    // The list was local to the lambda and is already gone here, so this also shows that the
    // segment does not need its list.
    TRef<IInterface> segment = c.AddNullAndGet();
    ASSERT_TRUE(segment);
    EXPECT_EQ(Text(segment), std::string(c.Kind) + "|");
  }
  auto list = MakeRef<TAIGList>();
  // Add returns the position of the new item, which is why the lambdas above can pass its result
  // straight to the getter.
  EXPECT_EQ(list->Add(nullptr), 0);
  EXPECT_EQ(list->GetAIG(0)->GetResource_ID()->GetIdentifier(), "");
  EXPECT_EQ(list->Count(), 1);
}

TEST_F(HL7AIXListsTest, AddKeepsTheCallersSegmentAndAllowsDuplicates) {
  auto list = MakeRef<TAISList>();
  TRef<IInterface> ais = Seg("AIS|1||CONS^Consult^L");
  EXPECT_EQ(list->Add(ais), 0);
  EXPECT_EQ(list->Add(ais), 1);
  EXPECT_EQ(list->Count(), 2);
  // Starts at 7 so that the 0 expected below must have been written by AIXExists; with two equal
  // entries it reports the first.
  std::int32_t index = 7;
  EXPECT_TRUE(list->AIXExists(ais, index));
  EXPECT_EQ(index, 0);
  // The list holds the segment itself: a change through the caller's object shows in the list.
  Supports<IAIS>(ais)->SetSet_ID("9");
  // Position 1 shows the change as well, because both entries are the same object.
  EXPECT_EQ(list->GetAIS(1)->GetSet_ID(), "9");
  list->Delete(0);
  EXPECT_EQ(list->Count(), 1);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(HL7AIXListsTest, ExistenceTestsFollowEachKindsRule) {
  struct Case {
    const char* Name;
    TRef<TAIXList> List;
    const char* InList;
    const char* Asked;
    bool Exists;
  };
  // Set IDs do not count for AIS (1 against 2 is still the same). AIG looks at the resource and
  // the first group only, so G1~G2 equals G1~G9. AIL is case-sensitive, while AIP ignores case in
  // the ID and names but needs the same group.
  const Case cases[] = {
      {"AIS same service", MakeRef<TAISList>(), "AIS|1||CONS^Consult^L", "AIS|2||CONS^Consult^L",
       true},
      {"AIS service text differs", MakeRef<TAISList>(), "AIS|1||CONS^Consult^L",
       "AIS|1||CONS^Other^L", false},
      {"AIG same ID and first group", MakeRef<TAIGList>(), "AIG|1||R1^^L||G1^^L~G2",
       "AIG|1||R1^^L||G1^^L~G9", true},
      // Exact where Equals is loose: a code of the other with another text is not the same.
      {"AIG group text differs", MakeRef<TAIGList>(), "AIG|1||R1^^L||G1^Group^L",
       "AIG|1||R1^^L||G1^^L", false},
      {"AIL same place and group", MakeRef<TAILList>(), "AIL|1||Room1||CORE^^10.5.3",
       "AIL|1||Room1||CORE^^10.5.3", true},
      {"AIL place differs in case", MakeRef<TAILList>(), "AIL|1||Room1||CORE^^10.5.3",
       "AIL|1||ROOM1||CORE^^10.5.3", false},
      // Two empty location groups are the same here, where Equals says no.
      {"AIL empty groups", MakeRef<TAILList>(), "AIL|1||Room1", "AIL|1||Room1", true},
      {"AIP same person, names in another case", MakeRef<TAIPList>(),
       "AIP|1||0471234A^Smith^Jane||G1^^L", "AIP|1||0471234a^SMITH^JANE||G1^^L", true},
      {"AIP same person under another group", MakeRef<TAIPList>(),
       "AIP|1||0471234A^Smith^Jane||G1^^L", "AIP|1||0471234A^Smith^Jane||G2^^L", false},
      {"AIP same ID, another given name", MakeRef<TAIPList>(), "AIP|1||0471234A^Smith^Jane||G1",
       "AIP|1||0471234A^Smith^Joan||G1", false},
      {"AIP asked of an AIG list", MakeRef<TAIGList>(), "AIG|1||R1^^L||G1",
       "AIP|1||R1||G1", false},
      {"PID never exists", MakeRef<TPIDList>(), "PID|1||123", "PID|1||123", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Fill through the kind's own add (the base has none).
    TRef<IInterface> item = Seg(c.InList);
    // Supports yields an empty reference for an interface the list lacks, so this chain picks the
    // add that belongs to the list's kind.
    if (auto l = Supports<IAISList>(TRef<IInterface>(c.List.get()))) l->Add(item);
    if (auto l = Supports<IAIGList>(TRef<IInterface>(c.List.get()))) l->Add(item);
    if (auto l = Supports<IAILList>(TRef<IInterface>(c.List.get()))) l->Add(item);
    if (auto l = Supports<IAIPList>(TRef<IInterface>(c.List.get()))) l->Add(item);
    if (auto l = Supports<IPIDList>(TRef<IInterface>(c.List.get()))) l->AddPID(item);
    // 5 is neither of the expected results, so the test notices if the index is left unwritten on
    // a hit (0) or a miss (-1).
    std::int32_t index = 5;
    EXPECT_EQ(c.List->AIXExists(Seg(c.Asked), index), c.Exists);
    EXPECT_EQ(index, c.Exists ? 0 : -1);
  }
}

TEST_F(HL7AIXListsTest, IndexofMatchesValuesIgnoringCase) {
  auto groups = MakeRef<TAIGList>();
  groups->Add(Seg("AIG|1||X0^^LOCAL"));
  groups->Add(Seg("AIG|1||X1^^LOCAL"));
  // The last argument allows a partial authority: LOC does not match LOCAL with false, while loc
  // does with true. The identifier must match either way, as X2 below shows.
  EXPECT_EQ(groups->Indexof("X1", "LOC", false), -1);
  EXPECT_EQ(groups->Indexof("x1", "loc", true), 1);
  EXPECT_EQ(groups->Indexof("X1", "local", false), 1);
  EXPECT_EQ(groups->Indexof("X2", "LOCAL", true), -1);

  auto locations = MakeRef<TAILList>();
  locations->Add(Seg("AIL|1||Room1"));
  EXPECT_EQ(locations->Indexof("ROOM1"), 0);
  EXPECT_EQ(locations->Indexof("Room2"), -1);

  auto persons = MakeRef<TAIPList>();
  persons->Add(Seg("AIP|1||0471234A^Smith"));
  EXPECT_EQ(persons->Indexof("0471234a"), 0);

  auto services = MakeRef<TAISList>();
  services->Add(Seg("AIS|1||CONS^Consult^L"));
  // Services are found by the identifier CONS, not by their text, so Consult gives -1.
  EXPECT_EQ(services->Indexof("cons"), 0);
  EXPECT_EQ(services->Indexof("Consult"), -1);
}

TEST_F(HL7AIXListsTest, BadIndexesAndKindsRaiseTheClassLibrarysErrors) {
  auto list = MakeRef<TAISList>();
  list->Add(Seg("AIG|1||R1"));  // nothing checks the kind on add
  // The wrong kind shows up only when the item is read as an AIS; until then the list holds it
  // like any other.
  ExpectRaises<EInvalidCast>([&] { list->GetAIS(0); }, "Interface not supported");
  // The list has one item, so 1 is the first index past the end; the message carries the index
  // that was asked for.
  ExpectRaises<EListError>([&] { list->GetAIS(1); }, "List index out of bounds (1)");
  ExpectRaises<EListError>([&] { list->SetAIS(-1, nullptr); }, "List index out of bounds (-1)");
  ExpectRaises<EListError>([&] { list->Delete(3); }, "List index out of bounds (3)");
  auto notes = MakeRef<TNTEList>();
  ExpectRaises<EListError>([&] { notes->GetNTE(0); }, "List index out of bounds (0)");
}

TEST_F(HL7AIXListsTest, AddedNotesTakeEmptyWrites) {
  auto message = MessageWithSegments("NTE|1|L|first");
  // Turned off first, so that the empty write below can succeed only if AddNTE turns it on again.
  message->SetRewritable(false);
  auto notes = MakeRef<TNTEList>();
  notes->AddNTE(LibrarySegment<IInterface>(message, "NTE", 1));
  notes->GetNTE(0)->setSource_of_Comment("");
  // The list writes into the original message: NTE-2 loses its L and the comment behind it keeps
  // its place.
  EXPECT_EQ(message->GetHL7SegmentString(1), "NTE|1||first");
}

TEST_F(HL7AIXListsTest, AListWithAContainerCountsAgainstIt) {
  auto owner = MakeRef<TAISList>();
  // Made with a plain new because its lifetime belongs to the container; the inner cast chooses
  // the IInterface reached through IAISList.
  auto* inner = new TAISList(static_cast<IInterface*>(static_cast<IAISList*>(owner.get())));
  {
    // The view must end before inner is deleted, since releasing it still calls into inner.
    TRef<IAISList> view(inner);
    // One reference from owner plus one from the view, which inner passes on instead of counting
    // it itself, so its own count stays 0.
    EXPECT_EQ(owner->Refcount(), 2);
    EXPECT_EQ(inner->Refcount(), 0);
  }
  EXPECT_EQ(owner->Refcount(), 1);
  delete inner;  // the container frees a contained list
}

}  // namespace
}  // namespace halyard
