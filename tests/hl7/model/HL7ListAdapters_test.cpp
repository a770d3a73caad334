// The list adapters of repeating fields: over the fake segments of tests/hl7/tables, where every
// item is the field's one child object, and over growing lists of free-standing values for the
// person, name, address and telecom kinds.
#include "hl7/model/HL7ListAdapters.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/CharClass.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/HL7Fakes.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7test/HL7TestClassesGen.h"
#include "hl7test/IZT1Gen.h"
#include "hl7test/IZT3Gen.h"
#include "hl7/HL7TestSegments.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Takes the segment as a plain interface, so that IZT1 and IZT3 can both be passed, and asks it
// for IHL7Segment to read the whole segment as text.
std::string AdapterSegmentText(const TRef<IInterface>& segment) {
  return Supports<IHL7Segment>(segment)->GetSegmentString();
}

// An adapter over a growing list of free-standing values.
template <class Adapter, class IItem, class TItem>
TRef<Adapter> Over(TGrowingItems<IItem, TItem>& items) {
  // The callbacks hold items by reference, so the growing list has to outlive the adapter; the
  // tests declare items before the list for that reason. They are passed in the order count, get,
  // delete, swap. At() creates the entry it is asked for, which lets the adapter append by asking
  // for the index equal to the current size.
  return MakeRef<Adapter>(
      TRef<IInterface>(), [&items] { return items.Size(); },
      [&items](std::int32_t index) { return items.At(index); },
      [&items](std::int32_t index) { items.Erase(index); },
      [&items](std::int32_t index1, std::int32_t index2) { items.Exchange(index1, index2); });
}

// ---------------------------------------------------------------------------------------------
// Every member

TEST(HL7ListAdaptersTest, MissingDeleteAndSwapRaiseEachMembersText) {
  // One row for each kind of list. The lists are handed around as IInterface, and each row casts
  // to its own list type, because the typed lists are reached through different interfaces. The
  // rows store a factory instead of a list, so each pass of the loop works on a fresh adapter.
  struct Case {
    const char* member;
    std::function<TRef<IInterface>()> make;
    std::function<void(IInterface&)> deleteItem;
    std::function<void(IInterface&)> swapItems;
    const char* swapText;
  };
  // Two items are reported so that indexes 0 and 1 lie within the list. The raised error then
  // comes from the empty delete and swap callbacks and not from a bad index.
  auto count = [] { return 2; };
// Builds a row from the kind's letters: for CE it names TGenericCEListAdapter, the item type
// IHL7CE and the trace label "CE". It uses the local count, so it works only inside this test and
// is undefined again after the table. The two nullptr arguments are the delete and swap callbacks
// under test.
#define ADAPTER_CASE(X, ListI, SwapText)                                                      \
  Case {                                                                                      \
    #X, [&] {                                                                                 \
      return TRef<IInterface>(MakeRef<TGeneric##X##ListAdapter>(                              \
          TRef<IInterface>(), count, [](std::int32_t) { return TRef<IHL7##X>(); }, nullptr,   \
          nullptr));                                                                          \
    },                                                                                        \
        [](IInterface& list) { dynamic_cast<ListI&>(list).Delete(0); },                       \
        [](IInterface& list) { dynamic_cast<TGeneric##X##ListAdapter&>(list).Swap(0, 1); }, \
        SwapText                                                                              \
  }
  // The swap text is a column of its own because it can't be derived from the kind; the CWE row,
  // for example, expects the CE wording.
  const Case cases[] = {
      ADAPTER_CASE(XPN, IHL7XPNList, "Swap not supported for this XAD List"),
      ADAPTER_CASE(XCN, IHL7XCNList, "Swap not supported for this XAD List"),
      ADAPTER_CASE(XAD, IHL7XADList, "Swap not supported for this XAD List"),
      ADAPTER_CASE(XTN, IHL7XTNList, "Swap not supported for this XAD List"),
      ADAPTER_CASE(CE, IHL7CEList, "Swap not supported for this CE List"),
      ADAPTER_CASE(CX, IHL7CXList, "Swap not supported for this XAD List"),
      ADAPTER_CASE(HD, IHL7HDList, "Swap not supported for this XAD List"),
      ADAPTER_CASE(CWE, IHL7CWEList, "Swap not supported for this CE List"),
      ADAPTER_CASE(ED, IHL7EDList, "Swap not supported for this XAD List"),
      ADAPTER_CASE(EI, IHL7EIList, "Swap not supported for this EI List"),
      Case{"String",
           [&] {
             // Strings are plain values with no item object to write through, so this adapter
             // takes a setter after the getter. The two empty callbacks that follow are again
             // delete and swap.
             return TRef<IInterface>(MakeRef<TGenericStringListAdapter>(
                 TRef<IInterface>(), count, [](std::int32_t) { return std::string(); },
                 [](std::int32_t, const std::string&) {}, nullptr, nullptr));
           },
           [](IInterface& list) { dynamic_cast<IHL7StringList&>(list).Delete(0); },
           [](IInterface& list) { dynamic_cast<IHL7StringList&>(list).Swap(0, 1); },
           "Swap not supported for this XAD List"},
  };
#undef ADAPTER_CASE
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    TRef<IInterface> list = c.make();
    ExpectRaises<EHL7FailedMethod>([&] { c.deleteItem(*list); }, "Not Supported");
    ExpectRaises<EHL7FailedMethod>([&] { c.swapItems(*list); }, c.swapText);
  }
}

TEST(HL7ListAdaptersTest, AListKeepsItsSegmentAndMessageAlive) {
  // Declared outside the block so that it outlives the message. When the block ends, the list is
  // the only reference this test still holds, and the reads below must still reach the segment's
  // two repetitions.
  TRef<IHL7CEList> list;
  {
    auto message = ParsedMessage("MSH|^~\\&|A\rZT3|a^A~b^B\r");
    list = SegmentFor<IZT3>(message, "ZT3")->GetCode_List();
  }
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetItem(1)->GetText(), "B");
}

// ---------------------------------------------------------------------------------------------
// Coded elements and entity identifiers over a segment

TEST(HL7ListAdaptersTest, CodedElementsAppendOverwriteClearAndSort) {
  // ZT3 starts with no fields, so each Add below appends and returns the new item's index,
  // counting from 0.
  auto message = ParsedMessage("MSH|^~\\&|A\rZT3\r");
  auto zt3 = SegmentFor<IZT3>(message, "ZT3");
  TRef<IHL7CEList> list = zt3->GetCode_List();
  EXPECT_EQ(list->Add(MakeRef<TDefaultCE>("c", "C", "L", "", "", "")), 0);
  EXPECT_EQ(list->Add(MakeRef<TDefaultCE>("a", "A", "L", "", "", "")), 1);
  EXPECT_EQ(list->Add(MakeRef<TDefaultCE>("b", "B", "L", "", "", "")), 2);
  EXPECT_EQ(list->Add(MakeRef<TDefaultCE>("d", "D", "", "", "", "")), 3);
  // SetItem is called on the concrete adapter. The raw pointer owns nothing and stays valid only
  // while list holds the object.
  auto* adapter = dynamic_cast<TGenericCEListAdapter*>(list.get());
  // With four items present, index 4 is one past the end, so SetItem appends.
  adapter->SetItem(4, MakeRef<TDefaultCE>("e", "", "", "", "", ""));
  // A null item blanks the entry but keeps its place. The count does not shrink, and the text
  // shows the gap as "~~" between b and e.
  adapter->SetItem(3, nullptr);
  EXPECT_EQ(AdapterSegmentText(zt3), "ZT3|c^C^L~a^A^L~b^B^L~~e");

  auto sortable = Supports<IHL7SortableList>(list);
  for (std::int32_t index = 0; index < 3; ++index) EXPECT_EQ(sortable->CompareWith(index, index, 0), 0);
  // "C" after "A": item 0 is copied out before item 1 moves the child.
  EXPECT_GT(sortable->CompareWith(0, 1, 0), 0);
  // A third argument of 1 reverses the order: C against A is positive with 0 and negative with 1.
  EXPECT_LT(sortable->CompareWith(0, 1, 1), 0);
  EXPECT_LT(sortable->CompareWith(1, 2, 0), 0);
  // SetListItem accepts any interface but needs one that offers the list's own item kind. A coded
  // element is stored, while the HD below raises EInvalidCast.
  sortable->SetListItem(0, MakeRef<TDefaultCE>("f", "F", "", "", "", ""));
  EXPECT_EQ(Supports<IHL7CE>(sortable->GetListItem(0))->GetIdentifier(), "f");
  ExpectRaises<EInvalidCast>([&] { sortable->SetListItem(0, MakeRef<TDefaultHD>()); },
                             "Interface not supported");

  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
  // Clearing empties the field but leaves its separator in the segment text.
  EXPECT_EQ(AdapterSegmentText(zt3), "ZT3|");
}

TEST(HL7ListAdaptersTest, CodedElementsOfTheLaterTypeCopyTheNineComponents) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZT3||y^Y~x^X\r");
  auto zt3 = SegmentFor<IZT3>(message, "ZT3");
  TRef<IHL7CWEList> list = zt3->GetWeight_List();
  // The constructor fills the first six components and SetOriginalText the ninth. Components seven
  // and eight stay empty, which gives the three carets before "orig" in the expected text.
  auto given = MakeRef<TDefaultCWE>("z", "Z", "L", "z2", "Z2", "L2");
  given->SetOriginalText("orig");
  EXPECT_EQ(list->Add(given), 2);
  EXPECT_EQ(AdapterSegmentText(zt3), "ZT3||y^Y~x^X~z^Z^L^z2^Z2^L2^^^orig");
  auto sortable = Supports<IHL7SortableList>(list);
  EXPECT_GT(sortable->CompareWith(0, 1, 0), 0);
  EXPECT_EQ(sortable->CompareWith(0, 1, 1), -sortable->CompareWith(0, 1, 0));
  EXPECT_EQ(sortable->CompareWith(2, 2, 1), 0);
}

TEST(HL7ListAdaptersTest, EntityIdentifiersAddFromPartsAndDropInvalidDesignators) {
  // Four cases for the later clean-up: "keep" has only a namespace and is valid, "drop" has a
  // universal ID without its type, and "also" has a type without an ID. The entry added next has
  // all parts and is valid too.
  auto message = ParsedMessage("MSH|^~\\&|A\rZT3|||keep^NS~drop^^1.2~also^^^ISO\r");
  auto zt3 = SegmentFor<IZT3>(message, "ZT3");
  TRef<IHL7EIList> list = zt3->GetEntity_List();
  // The identifier becomes the first component and the three parts of the HD become the second to
  // fourth, giving ID9^NS9^2.16^ISO.
  EXPECT_EQ(list->Add("ID9", MakeRef<TDefaultHD>("NS9", "2.16", "ISO")), 3);
  EXPECT_EQ(list->Getcount(), 4);
  list->Delete_Invalid_Items();
  EXPECT_EQ(AdapterSegmentText(zt3), "ZT3|||keep^NS~ID9^NS9^2.16^ISO");
  auto sortable = Supports<IHL7SortableList>(list);
  EXPECT_EQ(sortable->CompareWith(1, 1, 0), 0);
  EXPECT_EQ(sortable->CompareWith(0, 1, 1), -sortable->CompareWith(0, 1, 0));
  // The list made by the segment refuses to swap, unlike the lists built with Over, which pass a
  // swap callback.
  ExpectRaises<EHL7FailedMethod>([&] { list->Swap(0, 1); }, "Swap not supported for this EI List");
  list->Clear();
  EXPECT_EQ(list->Getcount(), 0);
}

TEST(HL7ListAdaptersTest, DesignatorsAppendAndDropInvalidOnes) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZT1||||||||\r");
  auto zt1 = SegmentFor<IZT1>(message, "ZT1");
  TRef<IHL7HDList> list = zt1->GetFacility_List();
  // Only this first designator is invalid, having a universal ID but no type. A namespace alone is
  // enough, and so is an ID together with its type, so the clean-up leaves two of the three.
  EXPECT_EQ(list->Add(MakeRef<TDefaultHD>("", "1.2.3", "")), 0);
  EXPECT_EQ(list->Add(MakeRef<TDefaultHD>("GOOD", "", "")), 1);
  EXPECT_EQ(list->Add(MakeRef<TDefaultHD>("", "1.2.36", "ISO")), 2);
  auto* adapter = dynamic_cast<TGenericHDListAdapter*>(list.get());
  adapter->Delete_Invalid_Items();
  EXPECT_EQ(AdapterSegmentText(zt1), "ZT1|||||||GOOD~^1.2.36^ISO");
  // Two designators are left, so index 2 is one past the end and SetListItem appends, just as
  // SetItem does.
  adapter->SetListItem(2, MakeRef<TDefaultHD>("NEW", "", ""));
  EXPECT_EQ(Supports<IHL7HD>(adapter->GetListItem(2))->GetNameSpaceID(), "NEW");
}

// An encapsulated value whose source application is an HD of its own.
class TEDWithApplication : public TFakeED {
 public:
  // Gives each value an application object from the start. The tests write through
  // GetSourceApplication() without a null check, and the growing list creates its items from this
  // class, so a copy has an object to be written into.
  TEDWithApplication() { SetSourceApplication(MakeRef<TDefaultHD>()); }
};

TEST(HL7ListAdaptersTest, EncapsulatedDataIsAddedWithItsApplicationCopiedPartByPart) {
  TGrowingItems<IHL7ED, TEDWithApplication> items;
  auto list = Over<TGenericEDListAdapter>(items);
  auto source = MakeRef<TEDWithApplication>();
  source->GetSourceApplication()->SetNameSpaceID("APP");
  source->SetMainTypeData("TX");
  source->SetData("text");
  EXPECT_EQ(list->Add(source), 0);
  // The same source is added twice and then changed. Item 1 must still say "APP", which shows that
  // the list holds copies of the application's parts and not a reference to the source's HD.
  EXPECT_EQ(list->Add(source), 1);
  source->GetSourceApplication()->SetNameSpaceID("CHANGED");
  EXPECT_EQ(list->GetItem(1)->GetSourceApplication()->GetNameSpaceID(), "APP");
  EXPECT_EQ(list->GetItem(1)->GetData(), "text");
  list->Swap(0, 1);
  list->Delete(0);
  EXPECT_EQ(list->GetCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Identifiers over a segment (the kinds ask the registrar for the home identity)

class HL7CXListAdapterTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, so that what it provides is in place before the message
    // and segment are made.
    THL7RegistrarTest::SetUp();
    Message = ParsedMessage("MSH|^~\\&|A\rZT1\r");
    Segment = SegmentFor<IZT1>(Message, "ZT1");
  }
  // Replaces the whole segment, with the identifiers placed in field 8. A list fetched earlier
  // reads the new text, and the first test below relies on this by fetching its list once and
  // refilling for each case.
  void Fill(const std::string& identifiers) {
    Supports<IHL7Segment>(Segment)->SetSegmentString("ZT1||||||||" + identifiers);
  }
  std::string Identifiers() {
    std::string text = AdapterSegmentText(Segment);
    // The prefix is 11 characters long: "ZT1" and eight separators. A shorter or equal text means
    // that field 8 is empty, and the check also keeps substr from starting past the end.
    return text.size() > 11 ? text.substr(11) : "";
  }

  TRef<THL7_Message> Message;
  TRef<IZT1> Segment;
};

TEST_F(HL7CXListAdapterTest, SpecificItemIsFoundAgainOnceAppended) {
  TRef<IHL7CXList> list = Segment->GetIdentifier_List();
  struct Case {
    TCXType kind;
    const char* appended;
  };
  // The expected texts are what a newly appended item of the kind holds before it has a number.
  // The unit record carries only a type code and no assigning authority.
  const Case cases[] = {{TCXType::cxMedicare, "^^^AUSHIC^MC"},
                        {TCXType::cxDVA, "^^^AUSDVA^DV"},
                        {TCXType::cxUnitRecord, "^^^^UR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appended);
    Fill("");
    TRef<IHL7CX> first = list->GetSpecificItem(c.kind);
    // The first call finds nothing and appends an item. The second must recognise that item by its
    // authority and type although its number is empty; otherwise the count would be 2.
    TRef<IHL7CX> second = list->GetSpecificItem(c.kind);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(Identifiers(), c.appended);
    auto value = MakeRef<TSpecificCX>(c.kind);
    value->SetIDNumber("42");
    // The kind is already present, so the value overwrites that item instead of being appended.
    list->SetSpecificItem(c.kind, value);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItem(0)->GetIDNumber(), "42");
  }
}

TEST_F(HL7CXListAdapterTest, FindTakesTheLastCompatibleAndGetSpecificTheFirst) {
  // Two DVA identifiers stand around one of another kind, so that taking the first and taking the
  // last give different numbers, 1 and 2.
  Fill("1^^^AUSDVA^DV~5^^^^MR~2^^^AUSDVA^DV");
  TRef<IHL7CXList> list = Segment->GetIdentifier_List();
  EXPECT_EQ(list->FindCompatibleItem(TCXType::cxDVA)->GetIDNumber(), "2");
  EXPECT_EQ(list->GetSpecificItem(TCXType::cxDVA)->GetIDNumber(), "1");
  TRef<IHL7CX> found;
  // This form reports the result as a bool and leaves the reference empty when nothing matches.
  // Unlike GetSpecificItem, it does not append.
  EXPECT_FALSE(list->FindCompatibleItem(TCXType::cxPension, found));
  EXPECT_FALSE(found);
  EXPECT_TRUE(list->ItemExists(TCXType::cxDVA));
  EXPECT_FALSE(list->ItemExists(TCXType::cxPension));
  EXPECT_EQ(list->GetCount(), 3) << "searching adds nothing";
  // Removes every identifier of the kind, not just the first: both 1 and 2 go, and 5 stays.
  list->DeleteSpecificItem(TCXType::cxDVA);
  EXPECT_EQ(Identifiers(), "5^^^^MR");
  EXPECT_EQ(list->Add(MakeRef<TSpecificCX>(TCXType::cxPension)), 1);
  EXPECT_EQ(Identifiers(), "5^^^^MR~^^^AUSLINK^PEN");
}

TEST_F(HL7CXListAdapterTest, ProviderIdentifierPrefersTheProviderNumber) {
  std::string placeholder;
  for (char check : std::string("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"))
    if (IsValidQuandrelID("XY9999ABCD" + std::string(1, check), false))
      placeholder = "XY9999ABCD" + std::string(1, check);
  // Stops here if no character fits, since an empty placeholder would turn the rows below into
  // different cases.
  ASSERT_FALSE(placeholder.empty());
  const std::string home = "^^^HOMEAA&1.2.36.1&ISO^UPIN";
  struct Case {
    std::string identifiers;
    bool found;
    std::string number;
    TCXType kind;
  };
  // The rows show the order of preference. A provider number wins even when it comes second; next
  // comes an ordinary quandrel, which beats the placeholder whichever comes first; the placeholder
  // is returned only when nothing better is present. The last row has no usable identifier.
  const Case cases[] = {
      {"AB40001234G" + home + "~123456AB^^^AUSHICPR^UPIN", true, "123456AB",
       TCXType::cxProviderNumber},
      {placeholder + home + "~AB40001234G" + home, true, "AB40001234G", TCXType::cxQuandrel},
      {"AB40001234G" + home + "~" + placeholder + home, true, "AB40001234G", TCXType::cxQuandrel},
      {placeholder + home, true, placeholder, TCXType::cxQuandrel},
      {"77^^^^MR~NOTVALID" + home, false, "", TCXType::cxNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifiers);
    Fill(c.identifiers);
    // Both outputs start with values that no row expects, so the checks prove that GetProviderID
    // writes them even when it returns false, as an empty text and cxNone.
    std::string number = "x";
    TCXType kind = TCXType::cxMedicare;
    EXPECT_EQ(Segment->GetIdentifier_List()->GetProviderID(number, kind), c.found);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST_F(HL7CXListAdapterTest, InvalidIdentifiersAreDeletedFromTheEnd) {
  // The two Medicare entries differ only in their number, yet just the first survives, so the
  // number itself is checked and not only the authority and type. The removed entries are the
  // first and third, which also tests that deleting one does not make the loop skip another.
  Fill("_ _^^^^MR~2950974202^^^AUSHIC^MC~1234567890^^^AUSHIC^MC~ok^^^^MR");
  TRef<IHL7CXList> list = Segment->GetIdentifier_List();
  list->Delete_Invalid_Items();
  EXPECT_EQ(Identifiers(), "2950974202^^^AUSHIC^MC~ok^^^^MR");
}

// ---------------------------------------------------------------------------------------------
// Names, addresses, telecom numbers and persons over free-standing values

TEST(HL7ListAdaptersKindsTest, AddressesOfAKindAndTheCurrentAddressRule) {
  TGrowingItems<IHL7XAD, TDefaultXAD> items;
  auto list = Over<TGenericXADListAdapter>(items);
  EXPECT_EQ(list->GetSpecificItem(TXADType::xadCurrent)->GetAddressType(), "C")
      << "an empty list gets a current address";
  items.Clear();
  // The only address is now of type H. Asking for the current address must return it as it is and
  // add nothing, so the count stays 1.
  items.At(0)->SetAddressType("H");
  items.At(0)->SetCity("Home town");
  EXPECT_EQ(list->GetSpecificItem(TXADType::xadCurrent)->GetCity(), "Home town");
  EXPECT_EQ(list->GetCount(), 1);
  // The fallback does not apply to a mailing address: the H address is not accepted, and a new
  // item is appended.
  TRef<IHL7XAD> mailing = list->GetSpecificItem(TXADType::xadMailing);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(mailing->GetAddressType(), XADTypeCode(TXADType::xadMailing));
  // Compares the pointers, so the second call must return the very same object and not an equal
  // copy.
  EXPECT_EQ(list->GetSpecificItem(TXADType::xadMailing).get(), mailing.get());

  items.At(2);  // an empty address
  // Removes two of three. The mailing address goes along with the empty one because a type code
  // alone does not count as content.
  list->Delete_Invalid_Items();
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItem(0)->GetCity(), "Home town");
  items.At(1)->SetCity("Abbotsford");
  EXPECT_EQ(list->CompareWith(0, 0, 0), 0);
  EXPECT_EQ(list->CompareWith(0, 1, 1), -list->CompareWith(0, 1, 0));
}

TEST(HL7ListAdaptersKindsTest, NamesOfAKindAndInvalidNames) {
  TGrowingItems<IHL7XPN, TDefaultXPN> items;
  auto list = Over<TGenericXPNListAdapter>(items);
  items.At(0)->SetGivenName("Alias");
  items.At(0)->SetNameTypeCode("A");
  TRef<IHL7XPN> legal = list->GetSpecificItem(TXPNType::xpnLegal);
  // Writes through the returned reference into the list's own item, which the next lookup must
  // then find.
  legal->SetGivenName("Legal");
  EXPECT_EQ(list->GetSpecificItem(TXPNType::xpnLegal)->GetGivenName(), "Legal");
  EXPECT_EQ(list->GetCount(), 2);
  auto display = MakeRef<TDefaultXPN>();
  display->SetGivenName("Shown");
  // No display name exists yet, so SetSpecificItem appends one at index 2 and copies the given
  // name into it.
  list->SetSpecificItem(TXPNType::xpnDisplay, display);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetItem(2)->GetGivenName(), "Shown");
  EXPECT_GT(list->CompareWith(1, 0, 0), 0) << "Legal after Alias";
  EXPECT_LT(list->CompareWith(1, 0, 1), 0);
  items.At(3)->SetNameTypeCode("L");  // a name without family or given name
  list->Delete_Invalid_Items();
  EXPECT_EQ(list->GetCount(), 3);
}

TEST(HL7ListAdaptersKindsTest, TelecomNumbersOfAKindAndInvalidNumbers) {
  TGrowingItems<IHL7XTN, TDefaultXTN> items;
  auto list = Over<TGenericXTNListAdapter>(items);
  TRef<IHL7XTN> home = list->GetSpecificItem(TXTNType::xtHomePhone);
  home->SetPhoneNumber("5551234");
  EXPECT_EQ(list->GetSpecificItem(TXTNType::xtHomePhone)->GetPhoneNumber(), "5551234");
  EXPECT_TRUE(list->ItemExists(TXTNType::xtHomePhone));
  EXPECT_FALSE(list->ItemExists(TXTNType::xtWorkPhone));
  // Sets up what the clean-up must tell apart: a full number alone is not enough to keep an entry,
  // an e-mail address is, and the home phone put in at index 3 has a kind but no number. Items 0
  // and 2 survive.
  items.At(1)->SetFullNumber("only the full number");
  items.At(2)->SetEmailAddress("a@b.example");
  list->SetItem(3, TDefaultXTN::CreateSpecific(TXTNType::xtHomePhone));
  list->Delete_Invalid_Items();
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetItem(1)->GetEmailAddress(), "a@b.example");
  // Appends a second home phone after the e-mail entry. Deleting by kind then removes the one at
  // index 0, so the e-mail entry moves up to the front.
  list->SetItem(2, TDefaultXTN::CreateSpecific(TXTNType::xtHomePhone));
  list->Delete(TXTNType::xtHomePhone);
  EXPECT_EQ(list->GetCount(), 2) << "only the first entry of the kind goes";
  EXPECT_EQ(list->GetItem(0)->GetEmailAddress(), "a@b.example");
}

TEST(HL7ListAdaptersKindsTest, PersonsWithoutContentAreDeletedAndPersonsSort) {
  TGrowingItems<IHL7XCN, TDefaultXCN> items;
  auto list = Over<TGenericXCNListAdapter>(items);
  items.At(0)->SetFamilyName("Smith");
  items.At(1)->SetDegree("MD");  // no ID number, family or given name
  items.At(2)->SetIDNumber("123");
  list->Delete_Invalid_Items();
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->CompareWith(0, 0, 0), 0);
  EXPECT_EQ(list->CompareWith(0, 1, 1), -list->CompareWith(0, 1, 0));
  // Needed beside the check above, which would also hold if both comparisons returned 0.
  EXPECT_NE(list->CompareWith(0, 1, 0), 0);
  // Overwrites the person with ID 123 by an empty one. Empty parts must be copied too, or the old
  // ID number would remain.
  list->SetListItem(1, MakeRef<TDefaultXCN>());
  EXPECT_EQ(list->GetItem(1)->GetIDNumber(), "");
}

}  // namespace
}  // namespace halyard
