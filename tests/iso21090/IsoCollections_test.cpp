// The ISO collections: the LIST positions, the BAG, DSET and LIST operations over one element
// type, a DSET holding a Sequence, values without a collection, the typed `item`, and the typed
// OCL collections and members of every element type in the table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIClass.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class IsoCollections : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

TRef<IANY> Int(std::int64_t v) {
  return TRef<IANY>(TINT::CreateValued(OCLNewInteger(v)).get());
}
TRef<IOCLInteger> Pos(std::int64_t v) {
  return OCLNewInteger(v);
}
TRef<IOCLAny> Any(const TRef<IANY>& v) {
  return TRef<IOCLAny>(v.get());
}

// Elements named by one letter each; Names() prints a collection with them.
struct TNamed {
  std::vector<std::pair<std::string, TRef<IOCLAny>>> Values;
  TRef<IOCLAny> operator[](const std::string& name) {
    for (auto& [n, v] : Values)
      if (n == name) return v;
    Values.emplace_back(name, Any(Int(static_cast<std::int64_t>(Values.size()))));
    return Values.back().second;
  }
  std::string NameOf(const TRef<IOCLAny>& value) {
    if (!value) return "~";
    for (auto& [n, v] : Values)
      if (v.get() == value.get()) return n;
    return "?" + value->GetasString();
  }
  std::string Names(const TRef<IOCLCollection>& c) {
    if (!c) return "null";
    std::string out;
    for (int i = 0; i < c->GetCount(); ++i) out += (i ? "," : "") + NameOf(c->GetItems(i));
    return "{" + out + "}";
  }
};

TRef<TOCLCollection> Fill(TRef<TOCLCollection> c, TNamed& n, const std::string& names) {
  for (char name : names) c->Add(n[std::string(1, name)]);
  return c;
}
TRef<IOCLCollection> BagOf(TNamed& n, const std::string& names) {
  return Fill(TRef<TOCLCollection>(MakeRef<TOCLBag>().get()), n, names)->AsCollection();
}
TRef<IOCLCollection> SeqOf(TNamed& n, const std::string& names) {
  return Fill(TRef<TOCLCollection>(MakeRef<TOCLSequence>().get()), n, names)->AsCollection();
}
TRef<IBAG_T_> BAG(TNamed& n, const std::string& names) {
  return TRef<IBAG_T_>(TBAG_T_::CreateValued(BagOf(n, names)).get());
}
TRef<IDSET_T_> DSET(TNamed& n, const std::string& names) {
  return TRef<IDSET_T_>(TDSET_T_::CreateValued(BagOf(n, names)).get());
}
TRef<ILIST_T_> LIST(TNamed& n, const std::string& names) {
  return TRef<ILIST_T_>(TLIST_T_::CreateValued(SeqOf(n, names)).get());
}
template <class C>
TRef<IOCLCollection> ItemOf(const TRef<C>& value) {
  return value ? TCOLL_T_::HeldBy(value.get()) : nullptr;
}
template <class C>
std::string Kind(const TRef<C>& value) {
  if (!value) return "null";
  return InterfaceCast<IRTTIClassInstance>(value.get())->GetInstanceType()->GetName();
}

TRef<IRTTIClass> FindClass(const std::string& qualified) {
  for (int i = 0; i < OCLRegistry().Count(); ++i)
    if (OCLClassName(OCLRegistry().Items(i).GelloClass) == qualified) return OCLRegistry().Items(i).GelloClass;
  return nullptr;
}

// ----------------------------------------------------------------------------------------------
// LIST positions

TEST_F(IsoCollections, ListPositionsCountFromZeroAndAnswerNullOutOfRange) {
  TNamed n;
  n["a"], n["b"], n["c"], n["x"];  // named in this order
  struct Case {
    const char* list;
    const char* op;
    int p1;
    int p2;
    const char* expected;
  };
  const Case cases[] = {
      {"a", "at", 0, 0, "a"},
      {"a", "at", -1, 0, "~"},
      {"a", "at", 1, 0, "~"},
      {"", "at", 0, 0, "~"},
      {"abc", "at", 2, 0, "c"},
      {"abac", "indexOf a", 0, 0, "null"},  // two equal elements
      {"abac", "indexOf c", 0, 0, "3"},
      {"abc", "indexOf x", 0, 0, "null"},
      {"ab", "insertAt", 2, 0, "{a,b,x}"},  // at the element count: appended
      {"ab", "insertAt", 3, 0, "null"},
      {"", "insertAt", 0, 0, "{x}"},
      {"ab", "insertAt", 0, 0, "{x,a,b}"},
      {"ab", "insertAt", 1, 0, "{a,x,b}"},
      {"ab", "insertAt", -1, 0, "{a,b}"},  // never matches: a copy without x
      {"abc", "subList", 0, 2, "{a,b,c}"},
      {"abc", "subList", 1, 1, "{b}"},
      {"abc", "subList", 1, 0, "null"},
      {"abc", "subList", 0, 3, "null"},
      {"abc", "subList", -1, 1, "null"},
      {"abc", "subList", 0, -1, "null"},
      {"", "tail", 0, 0, "null"},
      {"a", "tail", 0, 0, "{}"},
      {"abc", "tail", 0, 0, "{b,c}"},
      {"", "first", 0, 0, "~"},
      {"abc", "first", 0, 0, "a"},
      {"abc", "last", 0, 0, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " " + c.op + " " + std::to_string(c.p1) + " " + std::to_string(c.p2));
    TRef<ILIST_T_> list = LIST(n, c.list);
    TRef<IOCLCollection> before = ItemOf(list);
    const std::string before_names = n.Names(before);
    const std::string op = c.op;
    std::string got;
    if (op == "at") {
      got = n.NameOf(Any(list->at(Pos(c.p1))));
    } else if (op.rfind("indexOf", 0) == 0) {
      TRef<IOCLInteger> index = list->indexOf(TRef<IANY>(InterfaceCast<IANY>(n[op.substr(8)].get())));
      got = index ? std::to_string(index->GetasInt64()) : "null";
    } else if (op == "insertAt") {
      got = n.Names(ItemOf(list->insertAt(TRef<IANY>(InterfaceCast<IANY>(n["x"].get())), Pos(c.p1))));
    } else if (op == "subList") {
      got = n.Names(ItemOf(list->subList(Pos(c.p1), Pos(c.p2))));
    } else if (op == "tail") {
      got = n.Names(ItemOf(list->tail()));
    } else if (op == "first") {
      got = n.NameOf(Any(list->first()));
    } else {
      got = n.NameOf(Any(list->last()));
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(n.Names(ItemOf(list)), before_names);  // the receiver is never changed
  }
  // A result is a new generic LIST over a new Sequence.
  TRef<ILIST_T_> list = LIST(n, "ab");
  TRef<ILIST_T_> tail = list->tail();
  EXPECT_EQ(Kind(tail), "LIST_T");
  EXPECT_NE(ItemOf(tail).get(), ItemOf(list).get());
  // `at` of an element that is no ISO value is the cast failure.
  TRef<IOCLCollection> strings = SeqOf(n, "");
  strings->Add(OCLNewString("text"));
  auto mixed = TLIST_T_::CreateValued(strings);
  ExpectRaises<EInvalidCast>([&] { mixed->at(Pos(0)); }, "Interface not supported");
}

// ----------------------------------------------------------------------------------------------
// BAG, DSET and LIST over one element type

TEST_F(IsoCollections, BagDsetAndListOperations) {
  TNamed n;
  n["a"], n["b"], n["c"];  // named in this order
  struct Case {
    const char* expression;
    std::function<TRef<IOCLCollection>()> run;
    const char* kind;
    const char* expected;
  };
  const Case cases[] = {
      {"BAG{a,b} including BAG{b}", [&] { return ItemOf(BAG(n, "ab")->including(TRef<ICOLL_T_>(BAG(n, "b").get()))); },
       "BAG_T", "{a,b,b}"},
      {"BAG{a,b} union BAG{b}", [&] { return ItemOf(BAG(n, "ab")->union_(BAG(n, "b"))); }, "BAG_T", "{a,b}"},
      {"BAG{a} union BAG{b,b}", [&] { return ItemOf(BAG(n, "a")->union_(BAG(n, "bb"))); }, "BAG_T", "{a,b,b}"},
      {"BAG{a} union DSET{b}", [&] { return ItemOf(BAG(n, "a")->union_(DSET(n, "b"))); }, "BAG_T", "{a,b}"},
      {"BAG{a} intersection BAG{a,a}", [&] { return ItemOf(BAG(n, "a")->intersection(BAG(n, "aa"))); }, "BAG_T",
       "{a,a}"},
      {"BAG{a,a} intersection BAG{a}", [&] { return ItemOf(BAG(n, "aa")->intersection(BAG(n, "a"))); }, "BAG_T",
       "{a}"},
      {"BAG{a,b} intersection DSET{b,c}", [&] { return ItemOf(BAG(n, "ab")->intersection(DSET(n, "bc"))); },
       "DSET_T", "{b}"},
      {"BAG{a,b,a} including a", [&] { return ItemOf(BAG(n, "aba")->including(TRef<IANY>(InterfaceCast<IANY>(n["a"].get())))); },
       "BAG_T", "{a,b,a,a}"},
      {"BAG{a,b,a} excluding a", [&] { return ItemOf(BAG(n, "aba")->excluding(TRef<IANY>(InterfaceCast<IANY>(n["a"].get())))); },
       "BAG_T", "{b}"},
      {"BAG{a,b,a} excluding LIST{a}", [&] { return ItemOf(BAG(n, "aba")->excluding(TRef<ICOLL_T_>(LIST(n, "a").get()))); },
       "BAG_T", "{b}"},
      {"BAG{b,a,b} asSet", [&] { return ItemOf(BAG(n, "bab")->asSet()); }, "DSET_T", "{b,a}"},
      {"BAG{b,a,b} asList", [&] { return ItemOf(BAG(n, "bab")->asList()); }, "LIST_T", "{b,a,b}"},
      {"DSET{a} including a", [&] { return ItemOf(DSET(n, "a")->including(TRef<IANY>(InterfaceCast<IANY>(n["a"].get())))); },
       "DSET_T", "{a}"},
      {"DSET{a} intersection BAG{a,a}", [&] { return ItemOf(DSET(n, "a")->intersection(BAG(n, "aa"))); }, "DSET_T",
       "{a}"},
      {"DSET{a,b} union DSET{b,c}", [&] { return ItemOf(DSET(n, "ab")->union_(DSET(n, "bc"))); }, "DSET_T",
       "{a,b,c}"},
      {"DSET{a} union BAG{b,b}", [&] { return ItemOf(DSET(n, "a")->union_(BAG(n, "bb"))); }, "BAG_T", "{a,b,b}"},
      {"DSET{a,b} - DSET{a,b}", [&] { auto s = DSET(n, "ab"); return ItemOf(s->_MINUS_(s)); }, "DSET_T", "{}"},
      {"DSET{a,b} symmetricDifference itself", [&] { auto s = DSET(n, "ab"); return ItemOf(s->symmetricDifference(s)); },
       "DSET_T", "{}"},
      {"DSET{a,b} symmetricDifference DSET{b,c}", [&] { return ItemOf(DSET(n, "ab")->symmetricDifference(DSET(n, "bc"))); },
       "DSET_T", "{a,c}"},
      {"DSET{a,b} excluding DSET{b}", [&] { return ItemOf(DSET(n, "ab")->excluding(DSET(n, "b"))); }, "DSET_T", "{a}"},
      {"DSET{a,b} asList", [&] { return ItemOf(DSET(n, "ab")->asList()); }, "LIST_T", "{a,b}"},
      {"LIST{a,b} append LIST{b}", [&] { return ItemOf(LIST(n, "ab")->append(LIST(n, "b"))); }, "LIST_T", "{a,b,b}"},
      {"LIST{a} append DSET{b,c}", [&] { return ItemOf(LIST(n, "a")->append(DSET(n, "bc"))); }, "LIST_T", "{a,b,c}"},
      {"LIST{a} prepend b", [&] { return ItemOf(LIST(n, "a")->prepend(TRef<IANY>(InterfaceCast<IANY>(n["b"].get())))); },
       "LIST_T", "{b,a}"},
      {"LIST{a,b,a} excluding a", [&] { return ItemOf(LIST(n, "aba")->excluding(TRef<IANY>(InterfaceCast<IANY>(n["a"].get())))); },
       "LIST_T", "{b}"},
      {"LIST{a,b,a} asSet", [&] { return ItemOf(LIST(n, "aba")->asSet()); }, "DSET_T", "{a,b}"},
      {"LIST{a,b,a} asBag", [&] { return ItemOf(LIST(n, "aba")->asBag()); }, "BAG_T", "{a,b,a}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(n.Names(c.run()), c.expected);
  }
  // Results are generic collections of the kind the operation names.
  EXPECT_EQ(Kind(BAG(n, "a")->intersection(DSET(n, "a"))), "DSET_T");
  EXPECT_EQ(Kind(DSET(n, "a")->union_(BAG(n, "a"))), "BAG_T");
  EXPECT_EQ(Kind(LIST(n, "a")->asBag()), "BAG_T");
}

TEST_F(IsoCollections, MembershipIsTheElementsOwnEquality) {
  TNamed n;
  // Two separately made values with the same content are two elements; strings with the same
  // text are one.
  TRef<IOCLCollection> bag = BagOf(n, "");
  bag->Add(Any(Int(7)));
  bag->Add(Any(Int(7)));
  bag->Add(OCLNewString("NI"));
  bag->Add(OCLNewString("NI"));
  auto values = TBAG_T_::CreateValued(bag);
  EXPECT_EQ(ItemOf(values->asSet())->GetCount(), 3);
  // The BL answers are the shared constants, which refuse a change.
  TRef<IBL> yes = values->includes(TRef<IANY>(InterfaceCast<IANY>(bag->GetItems(0).get())));
  EXPECT_EQ(yes.get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(values->isEmpty().get(), TBL::BooleanValue(false).get());
  EXPECT_EQ(values->notEmpty().get(), TBL::BooleanValue(true).get());
  ExpectRaises<EOCLException>([&] { yes->Setvalue(TOCLBoolean::BooleanValue(false)); }, kBLConstantChange);
  EXPECT_TRUE(values->includes(TRef<IANY>(InterfaceCast<IANY>(bag->GetItems(0).get())))->Getvalue()->GetasBoolean());
  // `count` ignores missing elements, `size` counts them.
  TRef<IOCLAny> a = n["a"];
  TRef<IOCLCollection> holes = BagOf(n, "aa");
  holes->Add(nullptr);
  auto holey = TBAG_T_::CreateValued(holes);
  EXPECT_EQ(holey->size()->Getvalue()->GetasInt64(), 3);
  EXPECT_EQ(holey->count(TRef<IANY>(InterfaceCast<IANY>(a.get())))->Getvalue()->GetasInt64(), 2);
  EXPECT_EQ(holey->excludes(TRef<IANY>(InterfaceCast<IANY>(a.get()))).get(), TBL::BooleanValue(false).get());
  EXPECT_TRUE(holey->includesAll(BagOf(n, "a"))->Getvalue()->GetasBoolean());
  EXPECT_FALSE(holey->excludesAll(BagOf(n, "ab"))->Getvalue()->GetasBoolean());
  // Add changes the held collection itself, which the caller shares.
  holey->Add(n["b"]);
  EXPECT_EQ(n.Names(holes), "{a,a,~,b}");
}

// ----------------------------------------------------------------------------------------------
// DSET over a Sequence, values without a collection, and the typed item

TEST_F(IsoCollections, DsetMadeFromASequenceAnswersItsOperations) {
  TNamed n;
  auto sequence = MakeRef<TSequence_PQ_>();
  auto mg = TRef<IOCLAny>(TPQ::CreateValued(5, "mg").get());
  auto kg = TRef<IOCLAny>(TPQ::CreateValued(1, "kg").get());
  sequence->Add(mg);
  sequence->Add(kg);
  auto dset = TDSET_PQ::CreateValued(TRef<ISequence_PQ_>(sequence.get()));
  EXPECT_EQ(dset->GetitemTyped().get(), static_cast<ISequence_PQ_*>(sequence.get()));
  EXPECT_EQ(dset->size()->Getvalue()->GetasInt64(), 2);
  EXPECT_EQ(dset->includes(TRef<IANY>(InterfaceCast<IANY>(mg.get()))).get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(dset->isEmpty().get(), TBL::BooleanValue(false).get());

  auto other = MakeRef<TSequence_PQ_>();
  auto g = TRef<IOCLAny>(TPQ::CreateValued(2, "g").get());
  other->Add(kg);
  other->Add(g);
  auto second = TDSET_PQ::CreateValued(TRef<ISequence_PQ_>(other.get()));
  TRef<IDSET_T_> both = dset->union_(TRef<IDSET_T_>(second.get()));
  TRef<IOCLCollection> item = ItemOf(both);
  ASSERT_EQ(item->GetCount(), 3);
  EXPECT_EQ(item->GetItems(2).get(), g.get());
  EXPECT_EQ(ItemOf(dset->symmetricDifference(TRef<IDSET_T_>(second.get())))->GetCount(), 2);
  // A BAG reads the set's Sequence too.
  auto bag = MakeRef<TBag_PQ_>();
  bag->Add(mg);
  auto bagPQ = TBAG_PQ::CreateValued(TRef<IBag_PQ_>(bag.get()));
  EXPECT_EQ(ItemOf(bagPQ->union_(TRef<IDSET_T_>(second.get())))->GetCount(), 3);
  EXPECT_EQ(ItemOf(bagPQ->intersection(TRef<IDSET_T_>(dset.get())))->GetCount(), 1);
  // The generic view of the set is a Bag, which a Sequence is not.
  ExpectRaises<EInvalidCast>([&] { dset->Getitem(); }, "Interface not supported");
  EXPECT_EQ(sequence->GetCount(), 2);
  EXPECT_EQ(bag->GetCount(), 1);
}

TEST_F(IsoCollections, ValuesWithoutACollectionActAsEmpty) {
  TNamed n;
  auto bag = MakeRef<TBAG_T_>();
  auto list = MakeRef<TLIST_T_>();
  auto dset = MakeRef<TDSET_T_>();
  EXPECT_FALSE(bag->Getitem());
  EXPECT_EQ(bag->size()->Getvalue()->GetasInt64(), 0);
  EXPECT_EQ(dset->isEmpty().get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(list->includes(TRef<IANY>(InterfaceCast<IANY>(n["a"].get()))).get(), TBL::BooleanValue(false).get());
  EXPECT_FALSE(list->Exists(n["a"]));
  EXPECT_TRUE(list->FastIterator()->Advance());
  EXPECT_EQ(n.Names(ItemOf(bag->union_(BAG(n, "ab")))), "{a,b}");
  EXPECT_EQ(n.Names(ItemOf(BAG(n, "ab")->union_(TRef<IBAG_T_>(bag.get())))), "{a,b}");
  EXPECT_EQ(n.Names(ItemOf(dset->symmetricDifference(DSET(n, "a")))), "{a}");
  EXPECT_EQ(n.Names(ItemOf(list->insertAt(TRef<IANY>(InterfaceCast<IANY>(n["a"].get())), Pos(0)))), "{a}");
  EXPECT_FALSE(list->at(Pos(0)));
  EXPECT_FALSE(list->tail());
  EXPECT_FALSE(list->first());
  // Null arguments count as empty collections; a null position as none.
  EXPECT_EQ(n.Names(ItemOf(BAG(n, "a")->union_(TRef<IBAG_T_>()))), "{a}");
  EXPECT_FALSE(LIST(n, "a")->at(nullptr));
  // Adding makes the collection first; a member makes its typed one.
  list->Add(n["a"]);
  EXPECT_EQ(n.Names(TRef<IOCLCollection>(list->Getitem().get())), "{a}");
  auto member = MakeRef<TBAG_PQ>();
  EXPECT_FALSE(member->GetitemTyped());
  member->Add(TRef<IOCLAny>(TPQ::CreateValued(1, "mg").get()));
  ASSERT_TRUE(member->GetitemTyped());
  EXPECT_EQ(member->GetitemTyped()->GetCount(), 1);
  // The null construction of the class model: null flavour "NI", no collection.
  TRef<IRTTIClass> bagPQ = FindClass("iso_21090_datatypes::BAG_PQ");
  ASSERT_TRUE(bagPQ);
  TRef<IRTTIClassInstance> made = bagPQ->CreateNullInstance();
  auto* nullBag = InterfaceCast<IBAG_PQ>(made.get());
  ASSERT_TRUE(nullBag);
  EXPECT_EQ(nullBag->isNull().get(), TBL::BooleanValue(true).get());
  EXPECT_FALSE(nullBag->GetitemTyped());
  EXPECT_EQ(nullBag->size()->Getvalue()->GetasInt64(), 0);
}

TEST_F(IsoCollections, TypedItemOfACollectionOfAnotherKindIsRefusedAndKept) {
  auto pqs = MakeRef<TBag_PQ_>();
  auto pq = TRef<IOCLAny>(TPQ::CreateValued(1, "mg").get());
  pqs->Add(pq);
  auto value = TBAG_PQ::CreateValued(TRef<IBag_PQ_>(pqs.get()));
  EXPECT_EQ(value->GetitemTyped().get(), static_cast<IBag_PQ_*>(pqs.get()));
  // The Bag passed in is the one the value adds to.
  value->Add(pq);
  EXPECT_EQ(pqs->GetCount(), 2);

  auto reals = MakeRef<TBag_REAL_>();
  reals->Add(TRef<IOCLAny>(TREAL::CreateValued(OCLNewReal(2.5)).get()));
  // The setter takes the typed interface; a collection of another kind arrives through the
  // generic constructor, as stored data gives it.
  auto held = TBAG_T_::Holding<TBAG_PQ>(TRef<IOCLCollection>(reals.get()));
  ExpectRaises<EInvalidCast>([&] { held->GetitemTyped(); }, "Interface not supported");
  EXPECT_EQ(TCOLL_T_::HeldBy(held.get()).get(), static_cast<IOCLCollection*>(reals.get()));
  EXPECT_EQ(held->size()->Getvalue()->GetasInt64(), 1);
  EXPECT_EQ(held->includes(TRef<IANY>(InterfaceCast<IANY>(reals->GetItems(0).get()))).get(),
            TBL::BooleanValue(true).get());
  // A null flavour changes nothing of the collection.
  auto times = MakeRef<TSequence_TS_>();
  times->Add(TRef<IOCLAny>(MakeRef<TTS>().get()));
  auto list = TLIST_TS::CreateValued(TRef<ISequence_TS_>(times.get()));
  list->SetnullFlavor(TRef<INullFlavor>(TNullFlavor::CreateValued("UNK").get()));
  EXPECT_EQ(list->GetitemTyped().get(), static_cast<ISequence_TS_*>(times.get()));
  EXPECT_EQ(list->size()->Getvalue()->GetasInt64(), 1);
  EXPECT_EQ(list->first().get(), InterfaceCast<IANY>(times->GetItems(0).get()));
  EXPECT_EQ(ItemOf(list->tail())->GetCount(), 0);
  EXPECT_FALSE(list->asBag()->GetnullFlavor());  // results never carry one
  // A typed collection's element of another kind fails the same way; holding it is not refused.
  auto cds = MakeRef<TSequence_PQ_>();
  cds->Add(TRef<IOCLAny>(TINT::CreateValued(OCLNewInteger(3)).get()));
  ExpectRaises<EInvalidCast>([&] { cds->GetItemsTyped(0); }, "Interface not supported");
  cds->SetItemsTyped(0, TRef<IPQ>(TPQ::CreateValued(1, "g").get()));
  EXPECT_EQ(cds->GetItemsTyped(0)->GetUnits(), "g");
}

// ----------------------------------------------------------------------------------------------
// The families over every element type in the table

// The element types of the typed collections and members; a class not yet in the table must be
// listed by IsoDeferredClasses as waiting for a class of these lists.
const char* const kElements[] = {"AD", "BL", "CD", "CO", "CS", "ED", "EN", "II", "INT",
                                 "MO", "PQ", "REAL", "RTO", "SC", "ST", "TEL", "TS"};
const char* const kSequenceOnly[] = {"ADXP", "ENXP", "PQR", "QSET_PQ", "QSET_TS"};
const char* const kSets[] = {"Code", "CodingRationale", "EntityNamePartQualifier", "EntityNameUse",
                             "PostalAddressUse", "TelecommunicationAddressUse", "TelecommunicationCapability"};

std::string Qualified(const std::string& name) {
  return std::string(kIsoPackage) + "::" + name;
}

// Whether the class is registered; otherwise it must wait for a class of the element lists.
bool Landed(const std::string& name, std::set<std::string>& seenDeferred) {
  if (FindClass(Qualified(name))) return true;
  for (const TIsoDeferredClass& waiting : IsoDeferredClasses()) {
    if (waiting.ClassName != Qualified(name)) continue;
    seenDeferred.insert(waiting.ClassName);
    EXPECT_FALSE(FindClass(waiting.Missing)) << name << " waits for the registered " << waiting.Missing;
    return false;
  }
  ADD_FAILURE() << name << " is neither registered nor waiting";
  return false;
}

TEST_F(IsoCollections, TypedCollectionsOfEveryElementType) {
  std::vector<std::string> names;
  for (const char* x : kElements) {
    names.push_back(std::string("Bag(") + x + ")");
    names.push_back(std::string("Sequence(") + x + ")");
    names.push_back(std::string("Sequence(UVP_") + x + ")");
  }
  for (const char* x : kSequenceOnly) names.push_back(std::string("Sequence(") + x + ")");
  for (const char* x : kSets) names.push_back(std::string("Set(") + x + ")");
  ASSERT_EQ(names.size(), 63u);
  std::set<std::string> seenDeferred;
  int landed = 0;
  TRef<IRTTIClass> string = FindClass("System::String");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    if (!Landed(name, seenDeferred)) continue;
    ++landed;
    TRef<IRTTIClass> aClass = FindClass(Qualified(name));
    const std::string kind = name.substr(0, name.find('('));
    EXPECT_EQ(OCLClassName(aClass->GetAncestor()), "System::" + kind + "(T)");
    ASSERT_TRUE(aClass->GetElementType());
    if (kind == "Set" && name != "Set(PostalAddressUse)") {
      EXPECT_EQ(aClass->GetElementType().get(), string.get());
    }
    TRef<IRTTIClassInstance> made = aClass->CreateInstance();
    auto* collection = InterfaceCast<IOCLCollection>(made.get());
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->GetCount(), 0);
    EXPECT_EQ(OCLClassName(made->GetInstanceType()), Qualified(name));
    // Copies keep the typed class.
    TRef<IRTTIClassInstance> copy;
    if (auto* bag = InterfaceCast<IOCLBag>(made.get())) copy = TRef<IRTTIClassInstance>(bag->unionBag(TRef<IOCLBag>(bag)).get());
    if (auto* set = InterfaceCast<IOCLSet>(made.get())) copy = TRef<IRTTIClassInstance>(set->unionSet(TRef<IOCLSet>(set)).get());
    if (auto* seq = InterfaceCast<IOCLSequence>(made.get()))
      copy = TRef<IRTTIClassInstance>(seq->including(OCLNewString("x")).get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetInstanceType().get(), aClass.get());
    IRTTIClassInstance& copied = *copy;
    IRTTIClassInstance& original = *made;
    EXPECT_EQ(typeid(copied), typeid(original));
  }
  // Every one but those over classes still to come (Sequence(QSET_PQ)).
  EXPECT_GE(landed, 62);
  // Registered once more under a set_ name: an instance made through it is a TSet_Code_ and
  // answers Set(Code).
  TRef<IRTTIClass> setCode = FindClass(Qualified("set_Code"));
  if (!setCode) setCode = FindClass(Qualified("Set(Code)"));
  ASSERT_TRUE(setCode);
  TRef<IRTTIClassInstance> code = setCode->CreateInstance();
  EXPECT_TRUE(dynamic_cast<TSet_Code_*>(code.get()));
  EXPECT_EQ(OCLClassName(code->GetInstanceType()), Qualified("Set(Code)"));
  // Made with another class, a typed collection still answers its own.
  auto pqs = MakeRef<TBag_PQ_>(FindClass("System::Bag(T)"));
  EXPECT_EQ(OCLClassName(pqs->GetInstanceType()), "iso_21090_datatypes::Bag(PQ)");
}

// Every row left out names one of the families' classes and waits for an element class of
// their lists (or for the uncertain value of one).
TEST_F(IsoCollections, DeferredRowsWaitOnlyForElementClasses) {
  std::set<std::string> elements;
  for (const char* x : kElements) elements.insert(Qualified(x)), elements.insert(Qualified(std::string("UVP_") + x));
  for (const char* x : kSequenceOnly) elements.insert(Qualified(x));
  elements.insert(Qualified("PostalAddressUse"));
  for (const TIsoDeferredClass& waiting : IsoDeferredClasses()) {
    SCOPED_TRACE(waiting.ClassName);
    EXPECT_TRUE(elements.count(waiting.Missing)) << waiting.Missing;
    EXPECT_FALSE(FindClass(waiting.ClassName));
    // Money, coded ordinals, ratios and the uncertain values are in the table.
    for (const char* landed : {"CO", "MO", "RTO", "UVP_"})
      EXPECT_EQ(std::string(waiting.Missing).find(Qualified(landed)), std::string::npos);
  }
}

TEST_F(IsoCollections, MembersOfEveryElementType) {
  std::set<std::string> seenDeferred;
  int landed = 0;
  std::vector<std::pair<std::string, std::string>> members;  // name, family
  for (const char* family : {"BAG", "DSET", "LIST", "NPPD"})
    for (const char* x : kElements) members.emplace_back(std::string(family) + "_" + x, family);
  for (const char* x : {"PQ", "REAL", "TS"}) members.emplace_back(std::string("GLIST_") + x, "GLIST");
  ASSERT_EQ(members.size(), 71u);
  for (const auto& [name, family] : members) {
    SCOPED_TRACE(name);
    if (!Landed(name, seenDeferred)) continue;
    ++landed;
    TRef<IRTTIClass> aClass = FindClass(Qualified(name));
    TRef<IRTTIClassInstance> made = aClass->CreateInstance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetInstanceType().get(), aClass.get());
    auto* iso = InterfaceCast<IANY>(made.get());
    ASSERT_TRUE(iso);
    EXPECT_FALSE(iso->GetnullFlavor());
    if (family == "NPPD" || family == "GLIST") {
      EXPECT_EQ(OCLClassName(aClass->GetAncestor()), Qualified("ANY"));
      EXPECT_FALSE(InterfaceCast<ICOLL_T_>(made.get()));
      continue;
    }
    EXPECT_EQ(OCLClassName(aClass->GetAncestor()), Qualified(family + "_T"));
    TRef<IRTTIProperty> item = aClass->GetPropertyByName("item");
    ASSERT_TRUE(item);
    // The typed item is the Bag(X) or Sequence(X) of the element type.
    const std::string x = name.substr(name.find('_') + 1);
    const std::string itemClass = (family == "BAG" ? "Bag(" : "Sequence(") + x + ")";
    auto* collection = InterfaceCast<ICOLL_T_>(made.get());
    ASSERT_TRUE(collection);
    collection->Add(OCLNewString("x"));
    TRef<IOCLCollection> held = TCOLL_T_::HeldBy(made.get());
    ASSERT_TRUE(held);
    EXPECT_EQ(OCLClassName(InterfaceCast<IRTTIClassInstance>(held.get())->GetInstanceType()), Qualified(itemClass));
    EXPECT_EQ(collection->size()->Getvalue()->GetasInt64(), 1);
    // Operations answer the generic classes, never the member's.
    TRef<IRTTIClassInstance> result;
    if (auto* bag = InterfaceCast<IBAG_T_>(made.get())) result = TRef<IRTTIClassInstance>(bag->union_(TRef<IBAG_T_>(bag)).get());
    if (auto* set = InterfaceCast<IDSET_T_>(made.get())) result = TRef<IRTTIClassInstance>(set->union_(TRef<IDSET_T_>(set)).get());
    if (auto* list = InterfaceCast<ILIST_T_>(made.get())) result = TRef<IRTTIClassInstance>(list->asBag().get());
    ASSERT_TRUE(result);
    EXPECT_EQ(OCLClassName(result->GetInstanceType()), Qualified(family == "LIST" ? "BAG_T" : family + "_T"));
  }
  EXPECT_EQ(landed, 71);
  // BAG_AD and DSET_AD are two classes, whose instance types differ once both are landed.
  TRef<IRTTIClass> bagPQ = FindClass(Qualified("BAG_PQ"));
  TRef<IRTTIClass> dsetPQ = FindClass(Qualified("DSET_PQ"));
  ASSERT_TRUE(bagPQ && dsetPQ);
  EXPECT_NE(bagPQ.get(), dsetPQ.get());
  EXPECT_EQ(MakeRef<TBAG_PQ>()->GetInstanceType().get(), bagPQ.get());
  EXPECT_EQ(MakeRef<TDSET_PQ>()->GetInstanceType().get(), dsetPQ.get());
  // Without the package's registration they answer nothing.
  UnregisterIsoTypesGen();
  EXPECT_FALSE(MakeRef<TBAG_PQ>()->GetInstanceType());
  EXPECT_FALSE(MakeRef<TBag_PQ_>()->GetInstanceType());
  // GLIST keeps what it is given, of any kind, or nothing; it has no elements.
  auto head = TRef<IPQ>(TPQ::CreateValued(1, "d").get());
  auto increment = TRef<IQTY>(TINT::CreateValued(OCLNewInteger(2)).get());
  auto glist = TGLIST_PQ::CreateValued(OCLNewInteger(-1), head, increment, nullptr);
  EXPECT_EQ(glist->Gethead().get(), head.get());
  EXPECT_EQ(glist->Getincrement().get(), increment.get());
  EXPECT_EQ(glist->Getdenominator()->GetasInt64(), -1);
  EXPECT_FALSE(glist->Getperiod());
  auto empty = MakeRef<TGLIST_PQ>();
  EXPECT_FALSE(empty->Gethead() || empty->Getincrement() || empty->Getdenominator() || empty->Getperiod());
}

}  // namespace
}  // namespace halyard
