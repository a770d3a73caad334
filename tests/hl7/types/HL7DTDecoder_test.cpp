// Data-type decoders: text in and out through the carrier message, items as live views of one
// field object, the list operations and the kind look-ups, and the failures of typed calls.
#include "hl7/types/HL7DTDecoder.h"

#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7RegistrarFake.h"
#include "core/Exception.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/RegisterHL7.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// An override of SetUp in a derived fixture has to call this one, or neither the base set-up nor
// RegisterHL7 runs.
class HL7DTDecoderTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

// The identifier texts of the home authority the fake registrar answers with.
constexpr const char* kOwnA = "A^^^HOMEAA&1.2.36.1&ISO^L";
// C and B carry the same type code, UPIN, and differ in authority. The tests below count C as one
// of the home authority's own identifiers and B as a provider number, so the type code alone does
// not decide the kind.
constexpr const char* kOwnC = "C^^^HOMEAA&1.2.36.1&ISO^UPIN";
constexpr const char* kProviderB = "B^^^AUSHICPR^UPIN";

TEST_F(HL7DTDecoderTest, CEDecoderReadsRepeatsAndGivesItsTextBackUnchanged) {
  auto decoder = MakeRef<TCEDecoder>("E11^Diabetes^I10~R51^Headache^I10");
  EXPECT_EQ(decoder->GetCount(), 2);
  EXPECT_EQ(decoder->GetCE(1)->GetIdentifier(), "R51");
  // The look-up ignores case, and a miss gives null, not an empty item.
  TRef<IHL7CE> found = decoder->GetCEByID("e11");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetIdentifier(), "E11");
  EXPECT_EQ(found->GetText(), "Diabetes");
  EXPECT_FALSE(decoder->GetCEByID("Z99"));
  EXPECT_EQ(decoder->GetasText(), "E11^Diabetes^I10~R51^Headache^I10");
  EXPECT_EQ(decoder->DisplayString(1), "Headache");
}

// The decoder's own prefix, ZZ4|, is dropped on the way in and is not given back. With "ZZ1|E11"
// the first field ends at the |, so the identifier reads ZZ1, yet the assembled text still holds
// both fields. An empty text has no repeats, but item 0 can still be read.
TEST_F(HL7DTDecoderTest, TextIsReadWithOrWithoutTheCarrierPrefix) {
  struct Case {
    const char* text;
    std::int32_t count;
    const char* identifier;
    const char* asText;
  };
  const Case cases[] = {
      {"ZZ4|E11^Diabetes^I10", 1, "E11", "E11^Diabetes^I10"},
      {"E11^Diabetes^I10", 1, "E11", "E11^Diabetes^I10"},
      // Another segment's name is text of the first component.
      {"ZZ1|E11", 1, "ZZ1", "ZZ1|E11"},
      {"plain text", 1, "plain text", "plain text"},
      {"", 0, "", ""},
      // Escapes are read; special characters come back escaped.
      {"A\\S\\B^x", 1, "A^B", "A\\S\\B^x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto decoder = MakeRef<TCEDecoder>();
    decoder->SetasText(c.text);
    EXPECT_EQ(decoder->GetCount(), c.count);
    EXPECT_EQ(decoder->GetCE(0)->GetIdentifier(), c.identifier);
    EXPECT_EQ(decoder->GetasText(), c.asText);
  }
}

TEST_F(HL7DTDecoderTest, EmptyDecoderStaysEmptyWhenItsItemIsOnlyRead) {
  auto decoder = MakeRef<TCEDecoder>();
  EXPECT_EQ(decoder->GetCount(), 0);
  EXPECT_EQ(decoder->GetasText(), "");
  // Asking for item 0 must give an object without creating a repeat, so text and count are checked
  // again after the read.
  TRef<IHL7CE> item = decoder->GetItem(0);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetIdentifier(), "");
  EXPECT_EQ(decoder->GetasText(), "");
  EXPECT_EQ(decoder->GetCount(), 0);
}

// GetasText is more than a read. "E11~" parses as two repeats; assembling the text drops the empty
// one at the end, and the count falls from 2 to 1. Code that needs both to agree must take the
// count after the text.
TEST_F(HL7DTDecoderTest, TrailingEmptyRepeatCountsUntilTheTextIsAssembled) {
  auto decoder = MakeRef<TCEDecoder>("E11~");
  EXPECT_EQ(decoder->GetCount(), 2);
  EXPECT_EQ(decoder->GetasText(), "E11");
  EXPECT_EQ(decoder->GetCount(), 1);
}

TEST_F(HL7DTDecoderTest, AddCopiesTheValueAndEscapesSeparators) {
  auto decoder = MakeRef<TCEDecoder>();
  auto ce = MakeRef<TDefaultCE>("", "A^B", "", "", "", "");
  // Add returns the zero-based index of the new repeat, here 0 and then 1. The ^ inside the text
  // is written as \S\, or it would split the component in two when read back.
  EXPECT_EQ(decoder->Add(ce), 0);
  EXPECT_EQ(decoder->GetasText(), "^A\\S\\B");
  ce->SetText("changed");
  EXPECT_EQ(decoder->GetCE(0)->GetText(), "A^B");
  EXPECT_EQ(decoder->Add(MakeRef<TDefaultCE>("R51", "", "I10", "", "", "")), 1);
  EXPECT_EQ(decoder->GetasText(), "^A\\S\\B~R51^^I10");
}

TEST_F(HL7DTDecoderTest, ItemsAreOneLiveObjectThatOutlivesTheDecoder) {
  auto decoder = MakeRef<TCEDecoder>("E11^Diabetes~R51^Headache");
  // The decoder has one item object and moves it to the index asked for last. After GetCE(1) the
  // reference taken for index 0 reads R51 as well, so code that needs two items side by side must
  // copy the first.
  TRef<IHL7CE> first = decoder->GetCE(0);
  TRef<IHL7CE> second = decoder->GetCE(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->GetIdentifier(), "R51");

  // Writing through an item changes the text at once.
  second->SetText("Head pain");
  EXPECT_EQ(decoder->GetasText(), "E11^Diabetes~R51^Head pain");

  // New text: the item keeps what it showed and no longer belongs to the decoder.
  decoder->SetasText("X1^New");
  EXPECT_EQ(second->GetIdentifier(), "R51");
  EXPECT_EQ(second->GetText(), "Head pain");
  second->SetText("ignored by the decoder");
  EXPECT_EQ(decoder->GetasText(), "X1^New");
  // The decoder's own item is writable as before (its fresh message is rewritable too).
  decoder->GetCE(0)->SetText("Newer");
  EXPECT_EQ(decoder->GetasText(), "X1^Newer");

  // The item must keep its message alive by itself: the decoder's last reference goes away on the
  // next line and the texts are still read.
  TRef<IHL7CE> kept = decoder->GetCE(0);
  decoder = nullptr;
  EXPECT_EQ(kept->GetIdentifier(), "X1");
  EXPECT_EQ(kept->GetText(), "Newer");
}

TEST_F(HL7DTDecoderTest, TextChangesNeverReachAnItemHeldOutside) {
  auto decoder = MakeRef<TCEDecoder>("A^First");
  // The text is set twice before the item is taken, so the held item belongs to a replaced message
  // and not to the one the decoder was built with.
  decoder->SetasText("B^Second");
  TRef<IHL7CE> held = decoder->GetCE(0);
  EXPECT_EQ(held->GetIdentifier(), "B");
  for (const char* text : {"C^Third", "D^Fourth"}) {
    SCOPED_TRACE(text);
    decoder->SetasText(text);
    EXPECT_EQ(held->GetIdentifier(), "B");
    EXPECT_EQ(decoder->GetasText(), text);
  }
  // The same change is made with no outside reference left. The decoder has to show the new text
  // here too, with a count of 1 and nothing left over from the earlier texts.
  held = nullptr;
  decoder->SetasText("E^Fifth");
  EXPECT_EQ(decoder->GetCE(0)->GetText(), "Fifth");
  EXPECT_EQ(decoder->GetCount(), 1);
}

// The first and third repeats fill just the seventh component and name nobody, so they go. They
// stand on both sides of the one that stays, so the removal has to cope with indexes that shift
// while it runs.
TEST_F(HL7DTDecoderTest, DeleteInvalidItemsKeepsOnlyPersonsWithContent) {
  auto decoder = MakeRef<TXCNDecoder>("^^^^^^Dr~^Smith^John~^^^^^^Prof");
  decoder->Delete_Invalid_Items();
  EXPECT_EQ(decoder->GetCount(), 1);
  EXPECT_EQ(decoder->GetasText(), "^Smith^John");
}

// The first request for a kind that is not there appends a repeat for it, and the second must find
// that repeat. The wrappers take and return IInterface because the four decoders answer different
// list interfaces, which lets one loop run them all.
TEST_F(HL7DTDecoderTest, SpecificItemIsAppendedOnceAndFoundAgain) {
  struct Case {
    const char* kind;
    std::function<TRef<IInterface>(TRef<IInterface>)> get;
    std::function<TRef<IInterface>()> make;
  };
  const Case cases[] = {
      {"xadHome",
       [](TRef<IInterface> d) {
         return TRef<IInterface>(Supports<IHL7XADList>(d)->GetSpecificItem(TXADType::xadHome));
       },
       [] { return TRef<IInterface>(MakeRef<TXADDecoder>()); }},
      {"cxMedicare",
       [](TRef<IInterface> d) {
         return TRef<IInterface>(Supports<IHL7CXList>(d)->GetSpecificItem(TCXType::cxMedicare));
       },
       [] { return TRef<IInterface>(MakeRef<TCXDecoder>()); }},
      {"xpnLegal",
       [](TRef<IInterface> d) {
         return TRef<IInterface>(Supports<IHL7XPNList>(d)->GetSpecificItem(TXPNType::xpnLegal));
       },
       [] { return TRef<IInterface>(MakeRef<TXPNDecoder>()); }},
      {"xtWorkPhone",
       [](TRef<IInterface> d) {
         return TRef<IInterface>(Supports<IHL7XTNList>(d)->GetSpecificItem(TXTNType::xtWorkPhone));
       },
       [] { return TRef<IInterface>(MakeRef<TXTNDecoder>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TRef<IInterface> decoder = c.make();
    // GetasText belongs to the decoders' common class, so the interface reference is cast to it.
    // The plain pointer holds no reference of its own; decoder keeps the object alive.
    auto* base = dynamic_cast<THL7DTDecoder*>(decoder.get());
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(c.get(decoder));
    const std::string afterFirst = base->GetasText();
    // The new repeat must already carry the text that marks its kind, or the second request could
    // not recognise it and would append another after a ~.
    EXPECT_NE(afterFirst, "");
    ASSERT_TRUE(c.get(decoder));
    EXPECT_EQ(base->GetasText(), afterFirst);
    EXPECT_EQ(afterFirst.find('~'), std::string::npos);
  }
}

TEST_F(HL7DTDecoderTest, AddressSlotFillsAndSetSpecificItemCopiesIntoIt) {
  auto decoder = MakeRef<TXADDecoder>();
  decoder->SetasText("1 Work St^^Town^^^^B");
  auto home = MakeRef<TDefaultXAD>();
  home->SetStreetAddress("2 Home Rd");
  home->SetCity("Village");
  home->SetAddressType("H");
  // The one address present has type B, so the home address gets a new repeat and the count
  // becomes 2. Reading it back finds that repeat by its type H, and the count stays at 2.
  decoder->SetSpecificItem(TXADType::xadHome, home);
  EXPECT_EQ(decoder->GetCount(), 2);
  EXPECT_EQ(decoder->GetSpecificItem(TXADType::xadHome)->GetCity(), "Village");
  EXPECT_EQ(decoder->GetCount(), 2);
}

TEST_F(HL7DTDecoderTest, CompatibleSearchesGoFromTheirOwnEnds) {
  auto decoder = MakeRef<TCXDecoder>();
  decoder->SetasText(std::string(kOwnA) + "~" + kOwnC);
  // With A and C both of the requested kind, FindCompatibleItem searches from the end and gives C,
  // while GetSpecificItem searches from the start and gives A.
  EXPECT_EQ(decoder->FindCompatibleItem(TCXType::cxQuandrel)->GetIDNumber(), "C");
  EXPECT_EQ(decoder->GetSpecificItem(TCXType::cxQuandrel)->GetIDNumber(), "A");
  TRef<IHL7CX> found;
  // A search that fails returns false, leaves the reference null and appends nothing, unlike
  // GetSpecificItem, which would add a repeat.
  EXPECT_FALSE(decoder->FindCompatibleItem(TCXType::cxMedicare, found));
  EXPECT_FALSE(found);
  EXPECT_TRUE(decoder->ItemExists(TCXType::cxQuandrel));
  EXPECT_EQ(decoder->GetCount(), 2);
}

// In A~B~C the provider number B wins although it stands in the middle. In A~C there is none, so
// the last own identifier, C, is taken and not A. An identifier from another authority does not
// count.
TEST_F(HL7DTDecoderTest, ProviderIDPrefersTheFirstProviderNumberElseTheLastOwnIdentifier) {
  struct Case {
    std::string text;
    bool found;
    const char* number;
    TCXType kind;
  };
  const Case cases[] = {
      {std::string(kOwnA) + "~" + kProviderB + "~" + kOwnC, true, "B", TCXType::cxProviderNumber},
      {std::string(kOwnA) + "~" + kOwnC, true, "C", TCXType::cxQuandrel},
      {"", false, "", TCXType::cxNone},
      {"X^^^OTHER^MR", false, "", TCXType::cxNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto decoder = MakeRef<TCXDecoder>();
    decoder->SetasText(c.text);
    // Both outputs start with wrong values, so the rows that find nothing prove that a failed
    // search resets them to "" and cxNone.
    std::string number = "stale";
    TCXType kind = TCXType::cxMedicare;
    EXPECT_EQ(decoder->GetProviderID(number, kind), c.found);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST_F(HL7DTDecoderTest, TelecomDeleteTakesTheFirstMatchWhileIdentifierDeleteTakesAll) {
  auto phones = MakeRef<TXTNDecoder>();
  phones->SetasText("^PRN^PH^^^^111~^WPN^PH^^^^222~^PRN^PH^^^^333");
  EXPECT_TRUE(phones->ItemExists(TXTNType::xtHomePhone));
  // Of the two home phones, 111 goes and 333 stays; a caller that wants both gone has to repeat
  // the call. A kind that is not present changes nothing, as the home fax shows.
  phones->Delete(TXTNType::xtHomePhone);
  EXPECT_EQ(phones->GetasText(), "^WPN^PH^^^^222~^PRN^PH^^^^333");
  phones->Delete(TXTNType::xtHomeFax);
  EXPECT_EQ(phones->GetCount(), 2);

  auto identifiers = MakeRef<TCXDecoder>();
  identifiers->SetasText(std::string(kOwnA) + "~" + kProviderB + "~" + kOwnC);
  // A and C go in one call. B stays although it has the same type code as C.
  identifiers->DeleteSpecificItem(TCXType::cxQuandrel);
  EXPECT_EQ(identifiers->GetasText(), kProviderB);
}

TEST_F(HL7DTDecoderTest, CompareWithOrdersTwoItemsOfTheOneItemObject) {
  // Person names too: their free-standing copy must not follow the item object to the second
  // index (it shares the family name it is given).
  auto names = MakeRef<TXPNDecoder>();
  names->SetasText("Brown^Anne~Adams^Zoe");
  // A positive result means that the first index sorts after the second: Brown comes after Adams.
  // The last argument selects the order, and with 1 the result for the same pair turns negative.
  // If both indexes were read through the one item object without a copy, the pair would compare
  // as equal.
  EXPECT_GT(names->CompareWith(0, 1, 0), 0);
  EXPECT_LT(names->CompareWith(1, 0, 0), 0);
  EXPECT_LT(names->CompareWith(0, 1, 1), 0);
  EXPECT_EQ(names->CompareWith(1, 1, 0), 0);

  auto decoder = MakeRef<TXCNDecoder>("^Brown^Anne~^Adams^Zoe");
  EXPECT_GT(decoder->CompareWith(0, 1, 0), 0);
  EXPECT_LT(decoder->CompareWith(0, 1, 1), 0);
  EXPECT_EQ(decoder->CompareWith(1, 1, 0), 0);
  decoder->Swap(0, 1);
  EXPECT_EQ(decoder->GetasText(), "^Adams^Zoe~^Brown^Anne");
  // After the swap index 0 is Adams, so Brown is what remains.
  decoder->Delete(0);
  EXPECT_EQ(decoder->GetasText(), "^Brown^Anne");
}

TEST_F(HL7DTDecoderTest, ChangingTheDataTypeEmptiesTheDecoderAndFailsTypedSetters) {
  auto decoder = MakeRef<TXCNDecoder>("123^Smith");
  // Setting the type the decoder already has keeps its content; a different type drops it, since
  // the repeats were read as another type.
  decoder->SetDataType("XCN");
  EXPECT_EQ(decoder->GetCount(), 1);
  decoder->SetDataType("XAD");
  EXPECT_EQ(decoder->GetCount(), 0);
  EXPECT_EQ(decoder->GetasText(), "");
  // The decoder now holds XAD, so the XCN setter fails and must leave the text empty. With no type
  // at all, even plain text is refused.
  ExpectRaisesPrefix<EAssertionFailed>([&] { decoder->SetXCN(0, MakeRef<TDefaultXCN>()); },
                                       "Assertion failure");
  EXPECT_EQ(decoder->GetasText(), "");
  decoder->SetDataType("");
  ExpectRaisesPrefix<EAssertionFailed>([&] { decoder->SetasText("x"); }, "Assertion failure");
}

TEST_F(HL7DTDecoderTest, SetListItemTakesOnlyItsItemInterface) {
  auto decoder = MakeRef<TXCNDecoder>("1^One");
  // A CE does not answer the XCN interface, so the call fails before the repeat is touched.
  ExpectRaises<EInvalidCast>([&] { decoder->SetListItem(0, MakeRef<TDefaultCE>()); },
                             "Interface not supported");
  EXPECT_EQ(decoder->GetasText(), "1^One");
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber("2");
  xcn->SetFamilyName("Two");
  // An index equal to the count appends a repeat.
  decoder->SetListItem(1, xcn);
  EXPECT_EQ(decoder->GetasText(), "1^One~2^Two");
  // Null empties the repeat but keeps its place, so the second item stays at index 1 and the text
  // starts with ~.
  decoder->SetListItem(0, nullptr);
  EXPECT_EQ(decoder->GetasText(), "~2^Two");
}

// Reading item 0 of an empty decoder works, but deleting and swapping need the repeats to exist.
// Swap(0, 5) has one valid index and must still leave the order as it was.
TEST_F(HL7DTDecoderTest, DeleteAndSwapWithoutTheRepeatFailAsTheMessageDoes) {
  auto decoder = MakeRef<TCEDecoder>();
  EXPECT_THROW(decoder->Delete(0), Exception);
  EXPECT_THROW(decoder->Swap(0, 1), Exception);
  decoder->SetasText("A~B");
  EXPECT_THROW(decoder->Delete(5), Exception);
  EXPECT_THROW(decoder->Swap(0, 5), Exception);
  EXPECT_EQ(decoder->GetasText(), "A~B");
}

TEST_F(HL7DTDecoderTest, DesignatorsEntityIdentifiersNumbersAndPointers) {
  auto hds = MakeRef<THDDecoder>("LAB^1.2.3^ISO~~BAD");
  EXPECT_EQ(hds->GetCount(), 3);
  // The empty repeat in the middle is removed. BAD has just its first component and stays, so one
  // filled component is enough.
  hds->Delete_Invalid_Items();
  EXPECT_EQ(hds->GetasText(), "LAB^1.2.3^ISO~BAD");

  auto eis = MakeRef<TEIDecoder>();
  // The designator's three components follow the identifier at the same level, which gives four
  // components.
  EXPECT_EQ(eis->Add("ORD1", MakeRef<TDefaultHD>("LAB", "1.2.3", "ISO")), 0);
  EXPECT_EQ(eis->GetasText(), "ORD1^LAB^1.2.3^ISO");
  EXPECT_EQ(eis->Getcount(), 1);

  auto sns = MakeRef<TSNDecoder>(">^5~<^2");
  EXPECT_EQ(sns->GetCount(), 2);
  EXPECT_EQ(sns->GetSN(1)->GetComparator(), "<");
  auto range = MakeRef<TDefaultSN>();
  range->SetNum1("1");
  range->SetSeparator("-");
  range->SetNum2("3");
  // Index 3 lies beyond the count of 2, so an empty repeat is put in at index 2 and shows as ~~.
  // The new value has no comparator, hence the ^ before the 1.
  sns->SetSN(3, range);
  EXPECT_EQ(sns->GetasText(), ">^5~<^2~~^1^-^3");

  // Empty text gives an empty pointer object and not null. Below, the carrier prefix ZZ8| is
  // accepted on reading and left out on writing.
  TRef<IHL7RP> empty = THL7RPDecoder::ReadString("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetPointer(), "");
  EXPECT_EQ(empty->GetTypeOfData(), "");
  TRef<IHL7RP> rp = THL7RPDecoder::ReadString("ZZ8|img1^APP^IM^JPEG");
  EXPECT_EQ(rp->GetPointer(), "img1");
  EXPECT_EQ(rp->GetSubType(), "JPEG");
  EXPECT_EQ(THL7RPDecoder::RPToString(rp), "img1^APP^IM^JPEG");
}

}  // namespace
}  // namespace halyard
