// Data-type decoders over a carrier segment of a private message.
#include "hl7/types/HL7DTDecoder.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/IZ10Gen.h"
#include "hl7/IZZ1Gen.h"
#include "hl7/IZZ2Gen.h"
#include "hl7/IZZ3Gen.h"
#include "hl7/IZZ4Gen.h"
#include "hl7/IZZ5Gen.h"
#include "hl7/IZZ6Gen.h"
#include "hl7/IZZ7Gen.h"
#include "hl7/IZZ8Gen.h"
#include "hl7/IZZ9Gen.h"

namespace halyard {

namespace {

// Turns the text of one HL7 data type into objects and back by placing it in the single field of a
// carrier segment. THL7DTDecoder owns the private message, makes the carrier on first need and
// moves text in and out. The list templates fetch the field's repeats as items and write by
// copying into them, with TDecoderRules supplying what differs per type. The concrete decoders tie
// a data type name to its carrier segment and add searches by kind of entry. Items are views on
// the carrier, so a fetched item has to be used or copied before the next one is fetched.
constexpr const char* kNoClassDefinedFor = "No Class defined for ";
constexpr const char* kDecoderInterfaceNotSupported = "Interface not supported";
// The carrier's only field.
constexpr std::int32_t kCarrierField = 1;

// The carrier as interface C; a segment that is not that carrier fails the cast.
template <class C>
C& CarrierAs(const TRef<IInterface>& segment) {
  // A null segment ends in the same exception, since dynamic_cast of a null pointer gives null.
  auto* carrier = dynamic_cast<C*>(segment.get());
  if (carrier == nullptr) throw EInvalidCast(kDecoderInterfaceNotSupported);
  return *carrier;
}

// ---------------------------------------------------------------------------------------------
// What each data type brings: its carrier's item getter and count, its copy routine, and for the
// sortable types its display text, free-standing value, ordering and validity test.

template <class I>
struct TDecoderRules;

template <>
struct TDecoderRules<IHL7XCN> {
  static TRef<IHL7XCN> Item(const TRef<IInterface>& s, std::int32_t i) {
    return CarrierAs<IZZ1>(s).getXCN(i);
  }
  static std::int32_t Count(const TRef<IInterface>& s) { return CarrierAs<IZZ1>(s).XCN_count(); }
  // Copies at the same HL7 version as TDefaultXCNList, so an XCN passes between that list and this
  // decoder under one set of rules.
  static void Copy(const TRef<IHL7XCN>& from, const TRef<IHL7XCN>& to) {
    AssignXCN(from, to, THL7Version::hl7v2_3_1);
  }
  // The flags are those of TDefaultXCNList::DisplayString; change both together if an entry is to
  // read the same in either list.
  static std::string Display(const TRef<IHL7XCN>& item) {
    return XCNToDisplayText(item, false, true, false, false, false);
  }
  // A value outside any message, which CompareWith needs to hold one item still while it fetches
  // another.
  static TRef<IHL7XCN> NewValue() { return MakeRef<TDefaultXCN>(); }
  static int Compare(const TRef<IHL7XCN>& a, const TRef<IHL7XCN>& b, bool descending) {
    return CompareXCN(a, b, descending);
  }
  static bool IsValid(const TRef<IHL7XCN>& item) { return XCNHasContent(item); }
};

template <>
struct TDecoderRules<IHL7XAD> {
  static TRef<IHL7XAD> Item(const TRef<IInterface>& s, std::int32_t i) {
    return CarrierAs<IZZ2>(s).getXAD(i);
  }
  static std::int32_t Count(const TRef<IInterface>& s) { return CarrierAs<IZZ2>(s).XAD_count(); }
  static void Copy(const TRef<IHL7XAD>& from, const TRef<IHL7XAD>& to) {
    AssignXAD(from, to, THL7Version::hl7v2_3_1);
  }
  static std::string Display(const TRef<IHL7XAD>& item) { return XADToDisplayText(item, false); }
  static TRef<IHL7XAD> NewValue() { return MakeRef<TDefaultXAD>(); }
  static int Compare(const TRef<IHL7XAD>& a, const TRef<IHL7XAD>& b, bool descending) {
    return CompareXAD(a, b, descending);
  }
  static bool IsValid(const TRef<IHL7XAD>& item) { return IsXADAssigned(item); }
};

template <>
struct TDecoderRules<IHL7XPN> {
  static TRef<IHL7XPN> Item(const TRef<IInterface>& s, std::int32_t i) {
    return CarrierAs<IZZ3>(s).getXPN(i);
  }
  static std::int32_t Count(const TRef<IInterface>& s) { return CarrierAs<IZZ3>(s).XPN_count(); }
  // A free-standing name adopts the family name object it is given, and the item's is a view
  // that moves with the one item object: the copy takes a family name of its own.
  static void Copy(const TRef<IHL7XPN>& from, const TRef<IHL7XPN>& to) {
    AssignXPN(from, to);
    // With either side null there is no family name to carry over, and the calls below would go
    // through a null reference.
    if (!from || !to) return;
    // Comes after AssignXPN, so this separate family name is the last one written and replaces
    // what that call left in the target.
    TRef<IHL7FN> familyName = MakeRef<TDefaultFN>();
    AssignFN(from->GetFamilyNameEx(), familyName);
    to->SetFamilyNameEx(familyName);
  }
  static std::string Display(const TRef<IHL7XPN>& item) { return XPNToDisplayText(item); }
  static TRef<IHL7XPN> NewValue() { return MakeRef<TDefaultXPN>(); }
  static int Compare(const TRef<IHL7XPN>& a, const TRef<IHL7XPN>& b, bool descending) {
    return CompareXPN(a, b, descending);
  }
  static bool IsValid(const TRef<IHL7XPN>& item) { return IsXPNAssigned(item); }
};

// There is no IsValid for CE, so DeleteInvalidItems cannot be instantiated for it; TCEDecoder
// accordingly offers no deletion of invalid items.
template <>
struct TDecoderRules<IHL7CE> {
  static TRef<IHL7CE> Item(const TRef<IInterface>& s, std::int32_t i) {
    return CarrierAs<IZZ4>(s).getCE(i);
  }
  static std::int32_t Count(const TRef<IInterface>& s) { return CarrierAs<IZZ4>(s).CE_count(); }
  static void Copy(const TRef<IHL7CE>& from, const TRef<IHL7CE>& to) {
    // With hl7v_unknown all nine components are copied, whereas the XCN, XAD and EI rules copy for
    // HL7 2.3.1.
    AssignCE(from, to, THL7Version::hl7v_unknown);
  }
  static std::string Display(const TRef<IHL7CE>& item) {
    return CEToDisplayText(item, false, false);
  }
  static TRef<IHL7CE> NewValue() { return MakeRef<TDefaultCE>(); }
  static int Compare(const TRef<IHL7CE>& a, const TRef<IHL7CE>& b, bool descending) {
    return CompareCE(a, b, descending);
  }
};

template <>
struct TDecoderRules<IHL7XTN> {
  static TRef<IHL7XTN> Item(const TRef<IInterface>& s, std::int32_t i) {
    return CarrierAs<IZZ5>(s).getXTN(i);
  }
  static std::int32_t Count(const TRef<IInterface>& s) { return CarrierAs<IZZ5>(s).XTN_count(); }
  static void Copy(const TRef<IHL7XTN>& from, const TRef<IHL7XTN>& to) { AssignXTN(from, to); }
  static std::string Display(const TRef<IHL7XTN>& item) { return XTNToDisplayText(item); }
  static TRef<IHL7XTN> NewValue() { return MakeRef<TDefaultXTN>(); }
  static int Compare(const TRef<IHL7XTN>& a, const TRef<IHL7XTN>& b, bool descending) {
    return CompareXTN(a, b, descending);
  }
  static bool IsValid(const TRef<IHL7XTN>& item) { return IsXTNAssigned(item); }
};

template <>
struct TDecoderRules<IHL7CX> {
  static TRef<IHL7CX> Item(const TRef<IInterface>& s, std::int32_t i) {
    return CarrierAs<IZZ6>(s).getCX(i);
  }
  static std::int32_t Count(const TRef<IInterface>& s) { return CarrierAs<IZZ6>(s).CX_count(); }
  static void Copy(const TRef<IHL7CX>& from, const TRef<IHL7CX>& to) { AssignCX(from, to); }
  static std::string Display(const TRef<IHL7CX>& item) {
    TCXType kind = TCXType::cxNone;
    return CXToDisplayText(item, kind, true);
  }
  static TRef<IHL7CX> NewValue() { return MakeRef<TSpecificCX>(TCXType::cxNone); }
  static int Compare(const TRef<IHL7CX>& a, const TRef<IHL7CX>& b, bool descending) {
    return CompareCX(a, b, descending);
  }
  static bool IsValid(const TRef<IHL7CX>& item) { return IsValidCX(item); }
};

template <>
struct TDecoderRules<IHL7HD> {
  static TRef<IHL7HD> Item(const TRef<IInterface>& s, std::int32_t i) {
    return CarrierAs<IZZ7>(s).getHD(i);
  }
  static std::int32_t Count(const TRef<IInterface>& s) { return CarrierAs<IZZ7>(s).HD_count(); }
  static void Copy(const TRef<IHL7HD>& from, const TRef<IHL7HD>& to) {
    // With hl7v_unknown all three HD components are copied.
    AssignHD(from, to, THL7Version::hl7v_unknown);
  }
  static std::string Display(const TRef<IHL7HD>& item) { return HDToDisplayText(item); }
  static TRef<IHL7HD> NewValue() { return MakeRef<TDefaultHD>(); }
  static int Compare(const TRef<IHL7HD>& a, const TRef<IHL7HD>& b, bool descending) {
    return CompareHD(a, b, descending);
  }
  static bool IsValid(const TRef<IHL7HD>& item) { return IsValidHD(item); }
};

template <>
struct TDecoderRules<IHL7EI> {
  static TRef<IHL7EI> Item(const TRef<IInterface>& s, std::int32_t i) {
    return CarrierAs<IZZ9>(s).getEI(i);
  }
  static std::int32_t Count(const TRef<IInterface>& s) { return CarrierAs<IZZ9>(s).EI_count(); }
  static void Copy(const TRef<IHL7EI>& from, const TRef<IHL7EI>& to) {
    AssignEI(from, to, THL7Version::hl7v2_3_1);
  }
  static std::string Display(const TRef<IHL7EI>& item) { return EIToDisplayText(item); }
  static TRef<IHL7EI> NewValue() { return MakeRef<TDefaultEI>(); }
  static int Compare(const TRef<IHL7EI>& a, const TRef<IHL7EI>& b, bool descending) {
    return CompareEI(a, b, descending);
  }
  static bool IsValid(const TRef<IHL7EI>& item) { return IsEIAssigned(item); }
};

// SN has no display text, ordering or validity test here, because its decoder builds on
// THL7DTListDecoder, which calls only these three functions.
template <>
struct TDecoderRules<IHL7SN> {
  static TRef<IHL7SN> Item(const TRef<IInterface>& s, std::int32_t i) {
    return CarrierAs<IZ10>(s).getSN(i);
  }
  static std::int32_t Count(const TRef<IInterface>& s) { return CarrierAs<IZ10>(s).SN_count(); }
  static void Copy(const TRef<IHL7SN>& from, const TRef<IHL7SN>& to) { AssignSN(from, to); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7DTDecoder

THL7DTDecoder::THL7DTDecoder(std::string dataType, std::string implementingSegment)
    : FDataType(std::move(dataType)),
      FSegmentName(std::move(implementingSegment)),
      FHL7Combo(std::make_unique<THL7ComboBase>()) {
  FHL7Combo->HL7Message().SetRewritable(true);
}

THL7DTDecoder::~THL7DTDecoder() {
  // The carrier goes before its container, so items still held elsewhere keep a message of
  // their own.
  FCarrier = nullptr;
  FHL7Combo.reset();
}

// Gives up only this object's reference and leaves the message as it is; the next Carrier call
// finds the segment again or adds one.
void THL7DTDecoder::DropCarrier() { FCarrier = nullptr; }

void THL7DTDecoder::Clear() {
  DropCarrier();
  FHL7Combo->Clear();
  // A message that items still held was left to them; the fresh one is rewritable too.
  FHL7Combo->HL7Message().SetRewritable(true);
}

// Makes or finds the carrier on first use and then returns the same one. FCarrier has to take its
// reference before the segment store is cleared, because afterwards it is the one that
// CarrierHeldOnlyHere counts.
TRef<IInterface> THL7DTDecoder::Carrier() {
  if (!FCarrier) {
    // A segment already in the message is reused instead of adding a second: the text and repeat
    // methods address segment 0, and CarrierHeldOnlyHere requires a segment count of exactly one.
    if (FHL7Combo->HL7Decoder().GetCount() == 0)
      FCarrier = FHL7Combo->AddSegment(FSegmentName);
    else
      FCarrier = FHL7Combo->HL7Decoder().GetSegment(0);
    // The decoder's reference is then the only one inside the container, so a count above 1
    // means an item is held outside.
    FHL7Combo->HL7Decoder().SegmentStore().Clear();
  }
  return FCarrier;
}

// SetDataType can change the name while the item type of the class stays fixed, so the typed
// setters compare the two before they write.
void THL7DTDecoder::AssertDataType(const char* typeName) const {
  HALYARD_ASSERT(FDataType == typeName, kAssertionFailure);
}

std::string THL7DTDecoder::GetasText() {
  // Reading the text of an unused decoder gives an empty string without making a carrier.
  if (!FCarrier) return {};
  // For example "ZZ1|7^Smith" gives "7^Smith", while "ZZ1" and "ZZ1|", being no longer than four
  // characters, give an empty string.
  std::string text = FHL7Combo->HL7Message().GetHL7SegmentString(0);
  // The segment name and the field separator.
  return text.size() > 4 ? text.substr(4) : std::string();
}

// True when FCarrier is the one reference to the segment and the message holds nothing else.
// Without a carrier the cast gives null and the answer is false, which sends SetasText down the
// path that builds one.
bool THL7DTDecoder::CarrierHeldOnlyHere() const {
  auto* segment = dynamic_cast<THL7MessageSegment*>(FCarrier.get());
  return segment != nullptr && segment->RefCount() == 1 &&
         FHL7Combo->HL7Message().SegmentCount() == 1;
}

// Replaces the whole content in one of two ways: in place while no item is held outside, otherwise
// in a cleared container, so that items a caller still holds do not change under it.
void THL7DTDecoder::SetasText(const std::string& value) {
  HALYARD_ASSERT(!FDataType.empty(), kAssertionFailure);
  // Nobody else sees the carrier: its text is replaced in place, which keeps the container,
  // the translator and the carrier's segment object for the next change.
  if (CarrierHeldOnlyHere() && !FSegmentName.empty()) {
    FHL7Combo->HL7Message().SetHL7SegmentString(0, value);
    return;
  }
  // Also releases the carrier, so the Carrier call below works on the cleared container and not on
  // the segment that outside items still refer to.
  Clear();
  // A decoder without an implementing segment has nowhere to put the text. The failure names the
  // data type, for example "No Class defined for XCN".
  if (FSegmentName.empty())
    AssertionFailed((kNoClassDefinedFor + FDataType).c_str(), __FILE__, __LINE__);
  // Called for its effect: the message needs a segment 0 before text can be set on it.
  Carrier();
  FHL7Combo->HL7Message().SetHL7SegmentString(0, value);
}

// Setting the current type again keeps the content. A different type empties the decoder first,
// because the text held so far was written for the old one.
void THL7DTDecoder::SetDataType(const std::string& value) {
  if (value == FDataType) return;
  Clear();
  FDataType = value;
}

void THL7DTDecoder::Delete(std::int32_t index) {
  // Indexes count from 0 here and repeats from 1 in the message, so index 0 deletes repeat 1. The
  // leading 0 is the carrier's place in the message.
  FHL7Combo->HL7Message().DeleteRepeat(0, kCarrierField, index + 1);
}

void THL7DTDecoder::Swap(std::int32_t index1, std::int32_t index2) {
  // Both indexes are shifted to the message's counting from 1: swapping 0 and 2 exchanges repeats
  // 1 and 3.
  FHL7Combo->HL7Message().SwapRepeat(0, kCarrierField, index1 + 1, index2 + 1);
}

// ---------------------------------------------------------------------------------------------
// The list family

template <class I, class... Lists>
THL7DTListDecoder<I, Lists...>::THL7DTListDecoder(const char* dataType,
                                                  const char* implementingSegment)
    : THL7DTDecoder(dataType, implementingSegment), FItemTypeName(dataType) {}

template <class I, class... Lists>
std::int32_t THL7DTListDecoder<I, Lists...>::GetCount() {
  // Asks for the carrier only if there is one, so counting an unused decoder gives 0 and makes
  // nothing.
  return HasCarrier() ? TDecoderRules<I>::Count(Carrier()) : 0;
}

template <class I, class... Lists>
TRef<I> THL7DTListDecoder<I, Lists...>::GetItem(std::int32_t index) {
  // Unlike GetCount, this makes the carrier if needed. The item is the carrier's one item object
  // set to this index, so fetching another index moves an item fetched earlier. Callers that need
  // two items at once must copy the first, as CompareWith does.
  return TDecoderRules<I>::Item(Carrier(), index);
}

template <class I, class... Lists>
TRef<IInterface> THL7DTListDecoder<I, Lists...>::GetListItem(std::int32_t index) {
  return GetItem(index);
}

template <class I, class... Lists>
void THL7DTListDecoder<I, Lists...>::SetListItem(std::int32_t index,
                                                 const TRef<IInterface>& value) {
  TRef<I> item = Supports<I>(value);
  // A null value is let through to the copy routine; only an object that lacks the item interface
  // is refused, and that before any item is fetched.
  if (value && !item) throw EInvalidCast(kDecoderInterfaceNotSupported);
  CopyIntoItem(index, item);
}

template <class I, class... Lists>
std::int32_t THL7DTListDecoder<I, Lists...>::Add(const TRef<I>& value) {
  // The count is read before the item is fetched, so it is the first free index: with two items
  // the value goes to index 2, which is also what the caller gets back.
  const std::int32_t index = GetCount();
  CopyIntoItem(index, value);
  return index;
}

template <class I, class... Lists>
void THL7DTListDecoder<I, Lists...>::SetTypedItem(std::int32_t index, const TRef<I>& value) {
  // Checked before the item is fetched, so a write under the wrong data type does not reach the
  // carrier.
  AssertDataType(FItemTypeName);
  CopyIntoItem(index, value);
}

template <class I, class... Lists>
void THL7DTListDecoder<I, Lists...>::CopyIntoItem(std::int32_t index, const TRef<I>& value) {
  TDecoderRules<I>::Copy(value, GetItem(index));
}

template <class I, class... Lists>
std::string THL7DTSortableDecoder<I, Lists...>::DisplayString(std::int32_t index) {
  return TDecoderRules<I>::Display(this->GetItem(index));
}

template <class I, class... Lists>
std::int32_t THL7DTSortableDecoder<I, Lists...>::CompareWith(std::int32_t index1,
                                                            std::int32_t index2,
                                                            std::int32_t orderBy) {
  // The first item is copied out because fetching the second moves the carrier's item object. For
  // indexes 0 and 1, comparing the two fetched items directly would set item 1 against itself and
  // find them equal.
  TRef<I> first = TDecoderRules<I>::NewValue();
  TDecoderRules<I>::Copy(this->GetItem(index1), first);
  // A nonzero orderBy asks for descending order.
  return TDecoderRules<I>::Compare(first, this->GetItem(index2), orderBy != 0);
}

template <class I, class... Lists>
void THL7DTSortableDecoder<I, Lists...>::DeleteInvalidItems() {
  // Runs downwards because Delete renumbers the repeats behind the deleted one. With a valid item
  // followed by two empty ones, index 2 goes and then index 1; going upwards, the second empty
  // item would slip into index 1 and be passed over.
  for (std::int32_t index = this->GetCount() - 1; index >= 0; --index)
    if (!TDecoderRules<I>::IsValid(this->GetItem(index))) this->Delete(index);
}

// ---------------------------------------------------------------------------------------------
// XCN

TXCNDecoder::TXCNDecoder(const std::string& hl7Text) : THL7DTSortableDecoder("XCN", "ZZ1") {
  // Empty text is not set at all, so the decoder starts without a carrier and with a count of 0.
  if (!hl7Text.empty()) SetasText(hl7Text);
}
TXCNDecoder::~TXCNDecoder() = default;
TRef<IHL7XCN> TXCNDecoder::GetXCN(std::int32_t index) { return GetItem(index); }
void TXCNDecoder::SetXCN(std::int32_t index, const TRef<IHL7XCN>& value) {
  SetTypedItem(index, value);
}
void TXCNDecoder::Delete_Invalid_Items() { DeleteInvalidItems(); }

// ---------------------------------------------------------------------------------------------
// XAD

TXADDecoder::TXADDecoder() : THL7DTSortableDecoder("XAD", "ZZ2") {}
TXADDecoder::~TXADDecoder() = default;
TRef<IHL7XAD> TXADDecoder::GetXAD(std::int32_t index) { return GetItem(index); }
void TXADDecoder::SetXAD(std::int32_t index, const TRef<IHL7XAD>& value) {
  SetTypedItem(index, value);
}
void TXADDecoder::Delete_Invalid_Items() { DeleteInvalidItems(); }

// Returns the first item that fills the slot for this type. If none does, it appends one, so even
// a plain read can lengthen the list: with two items that do not fit, the result is index 2 and
// the count becomes 3.
TRef<IHL7XAD> TXADDecoder::GetSpecificItem(TXADType xadType) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (XADFillsSlot(GetItem(index), xadType)) return GetItem(index);
  TRef<IHL7XAD> item = GetItem(count);
  // The new item is filled from a TSpecificXAD of the wanted type before it is returned, so the
  // caller gets an entry already marked for its kind.
  AssignXAD(MakeRef<TSpecificXAD>(xadType), item, THL7Version::hl7v2_3_1);
  return item;
}

void TXADDecoder::SetSpecificItem(TXADType xadType, const TRef<IHL7XAD>& value) {
  // GetSpecificItem supplies the target, so a fitting address is overwritten where it stands and
  // otherwise a new one is appended and then written.
  AssignXAD(value, GetSpecificItem(xadType), THL7Version::hl7v2_3_1);
}

// ---------------------------------------------------------------------------------------------
// XPN

TXPNDecoder::TXPNDecoder() : THL7DTSortableDecoder("XPN", "ZZ3") {}
TXPNDecoder::~TXPNDecoder() = default;
TRef<IHL7XPN> TXPNDecoder::GetXPN(std::int32_t index) { return GetItem(index); }
void TXPNDecoder::SetXPN(std::int32_t index, const TRef<IHL7XPN>& value) {
  SetTypedItem(index, value);
}
void TXPNDecoder::Delete_Invalid_Items() { DeleteInvalidItems(); }

// Works like the address search in TXADDecoder: the first fitting name is returned, otherwise a
// name pre-filled for the type is appended. The result is the carrier's item, to be used before
// another index is fetched.
TRef<IHL7XPN> TXPNDecoder::GetSpecificItem(TXPNType xpnType) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (XPNFillsSlot(GetItem(index), xpnType)) return GetItem(index);
  TRef<IHL7XPN> item = GetItem(count);
  AssignXPN(MakeRef<TSpecificXPN>(xpnType), item);
  return item;
}

void TXPNDecoder::SetSpecificItem(TXPNType xpnType, const TRef<IHL7XPN>& value) {
  AssignXPN(value, GetSpecificItem(xpnType));
}

// ---------------------------------------------------------------------------------------------
// CE

TCEDecoder::TCEDecoder(const std::string& hl7Text) : THL7DTSortableDecoder("CE", "ZZ4") {
  if (!hl7Text.empty()) SetasText(hl7Text);
}
TCEDecoder::~TCEDecoder() = default;
TRef<IHL7CE> TCEDecoder::GetCE(std::int32_t index) { return GetItem(index); }
void TCEDecoder::SetCE(std::int32_t index, const TRef<IHL7CE>& value) {
  SetTypedItem(index, value);
}

// Returns the first item whose identifier matches, in list order. No match gives null and adds
// nothing, in contrast to the GetSpecificItem searches of the other decoders, so callers must test
// the result.
TRef<IHL7CE> TCEDecoder::GetCEByID(const std::string& identifier) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CE> item = GetItem(index);
    if (CompareText(item->GetIdentifier(), identifier) == 0) return item;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// XTN

TXTNDecoder::TXTNDecoder() : THL7DTSortableDecoder("XTN", "ZZ5") {}
TXTNDecoder::~TXTNDecoder() = default;
TRef<IHL7XTN> TXTNDecoder::GetXTN(std::int32_t index) { return GetItem(index); }
void TXTNDecoder::SetXTN(std::int32_t index, const TRef<IHL7XTN>& value) {
  SetTypedItem(index, value);
}
void TXTNDecoder::SetItem(std::int32_t index, const TRef<IHL7XTN>& value) { SetXTN(index, value); }
void TXTNDecoder::Delete_Invalid_Items() { DeleteInvalidItems(); }

// Deletes the first compatible entry only and returns at once, so the renumbering after the
// deletion does not disturb the loop. As xtOther accepts any entry, it removes the entry at index
// 0.
void TXTNDecoder::Delete(TXTNType xtnType) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (TDefaultXTN::isCompatibleXTN(GetItem(index), xtnType)) {
      Delete(index);
      return;
    }
  }
}

// Looks without adding. It tests with isCompatibleXTN while GetSpecificItem tests with
// XTNFillsSlot, so a change to one test does not reach the other.
bool TXTNDecoder::ItemExists(TXTNType xtnType) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (TDefaultXTN::isCompatibleXTN(GetItem(index), xtnType)) return true;
  return false;
}

TRef<IHL7XTN> TXTNDecoder::GetSpecificItem(TXTNType xtnType) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (XTNFillsSlot(GetItem(index), xtnType)) return GetItem(index);
  TRef<IHL7XTN> item = GetItem(count);
  // CreateSpecific supplies the use code and equipment type of the kind, which is what
  // isCompatibleXTN later recognises the entry by.
  AssignXTN(TDefaultXTN::CreateSpecific(xtnType), item);
  return item;
}

void TXTNDecoder::SetSpecificItem(TXTNType xtnType, const TRef<IHL7XTN>& value) {
  AssignXTN(value, GetSpecificItem(xtnType));
}

// ---------------------------------------------------------------------------------------------
// CX

TCXDecoder::TCXDecoder() : THL7DTSortableDecoder("CX", "ZZ6") {}
TCXDecoder::~TCXDecoder() = default;
void TCXDecoder::SetCX(std::int32_t index, const TRef<IHL7CX>& value) {
  SetTypedItem(index, value);
}
void TCXDecoder::Delete_Invalid_Items() { DeleteInvalidItems(); }

// Searches from the end, so of compatible items at indexes 0 and 2 it returns the one at 2. None
// gives null, and nothing is added.
TRef<IHL7CX> TCXDecoder::FindCompatibleItem(TCXType cxType) {
  for (std::int32_t index = GetCount() - 1; index >= 0; --index)
    if (TSpecificCX::isCompatibleCX(GetItem(index), cxType)) return GetItem(index);
  return nullptr;
}

bool TCXDecoder::FindCompatibleItem(TCXType cxType, TRef<IHL7CX>& cx) {
  // The caller's reference is overwritten in either case and is null when the result is false.
  cx = FindCompatibleItem(cxType);
  return static_cast<bool>(cx);
}

bool TCXDecoder::ItemExists(TCXType cxType) {
  return static_cast<bool>(FindCompatibleItem(cxType));
}

// Deletes every compatible item, where TXTNDecoder::Delete by type stops after one. Running
// downwards keeps the indexes still to be tested unchanged by each deletion.
void TCXDecoder::DeleteSpecificItem(TCXType cxType) {
  for (std::int32_t index = GetCount() - 1; index >= 0; --index)
    if (TSpecificCX::isCompatibleCX(GetItem(index), cxType)) Delete(index);
}

// Searches from the front with CXFillsSlot, whereas FindCompatibleItem searches from the end with
// isCompatibleCX, so the two can return different items for the same type. It appends a pre-filled
// item when nothing fits.
TRef<IHL7CX> TCXDecoder::GetSpecificItem(TCXType cxType) {
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (CXFillsSlot(GetItem(index), cxType)) return GetItem(index);
  TRef<IHL7CX> item = GetItem(count);
  AssignCX(MakeRef<TSpecificCX>(cxType), item);
  return item;
}

void TCXDecoder::SetSpecificItem(TCXType cxType, const TRef<IHL7CX>& value) {
  AssignCX(value, GetSpecificItem(cxType));
}

// Prefers a provider number over a Quandrel number wherever they stand in the list. For Quandrel
// 11, Quandrel 12 and provider number 99 it returns 99; without the last entry it returns 12.
bool TCXDecoder::GetProviderID(std::string& idNumber, TCXType& idType) {
  // Both results are reset first, so a false return leaves an empty number and cxNone instead of
  // the caller's old values.
  idNumber.clear();
  idType = TCXType::cxNone;
  bool found = false;
  const std::int32_t count = GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CX> item = GetItem(index);
    const TCXType kind = GetCXType(item);
    if (kind == TCXType::cxProviderNumber) {
      idNumber = item->GetIDNumber();
      idType = TCXType::cxProviderNumber;
      return true;
    }
    // Only remembered, because a provider number may still follow; a later Quandrel item
    // overwrites an earlier one.
    if (kind == TCXType::cxQuandrel) {
      idNumber = item->GetIDNumber();
      idType = TCXType::cxQuandrel;
      found = true;
    }
  }
  return found;
}

// ---------------------------------------------------------------------------------------------
// HD

THDDecoder::THDDecoder(const std::string& hl7Text) : THL7DTSortableDecoder("HD", "ZZ7") {
  if (!hl7Text.empty()) SetasText(hl7Text);
}
THDDecoder::~THDDecoder() = default;
void THDDecoder::SetHD(std::int32_t index, const TRef<IHL7HD>& value) {
  SetTypedItem(index, value);
}
void THDDecoder::Delete_Invalid_Items() { DeleteInvalidItems(); }

// ---------------------------------------------------------------------------------------------
// EI

TEIDecoder::TEIDecoder(const std::string& segmentString) : THL7DTSortableDecoder("EI", "ZZ9") {
  if (!segmentString.empty()) SetasText(segmentString);
}
TEIDecoder::~TEIDecoder() = default;
void TEIDecoder::SetEI(std::int32_t index, const TRef<IHL7EI>& value) {
  SetTypedItem(index, value);
}
void TEIDecoder::Delete_Invalid_Items() { DeleteInvalidItems(); }

std::int32_t TEIDecoder::Add(const std::string& identifier, const TRef<IHL7HD>& hd) {
  const std::int32_t index = GetCount();
  TRef<IHL7EI> item = GetItem(index);
  AssignHDToInterface(hd, item, THL7Version::hl7v_unknown);
  // Written after the HD copy, so the given identifier stands whatever that copy did to the item.
  item->SetEntityIdentifier(identifier);
  return index;
}

// ---------------------------------------------------------------------------------------------
// SN

TSNDecoder::TSNDecoder(const std::string& hl7Text) : THL7DTListDecoder("SN", "Z10") {
  if (!hl7Text.empty()) SetasText(hl7Text);
}
TSNDecoder::~TSNDecoder() = default;
void TSNDecoder::SetSN(std::int32_t index, const TRef<IHL7SN>& value) {
  SetTypedItem(index, value);
}

// ---------------------------------------------------------------------------------------------
// RP

THL7RPDecoder::THL7RPDecoder(const std::string& segmentString) : THL7DTDecoder("RP", "ZZ8") {
  if (!segmentString.empty()) SetasText(segmentString);
}
THL7RPDecoder::~THL7RPDecoder() = default;

// An RP decoder holds a single value, so it reads index 0 and has no list methods. The carrier is
// made if there is none, which lets SetRP write into an unused decoder.
TRef<IHL7RP> THL7RPDecoder::GetRP() { return CarrierAs<IZZ8>(Carrier()).getReference_Pointer(0); }

void THL7RPDecoder::SetRP(const TRef<IHL7RP>& value) { AssignRP(value, GetRP()); }

TRef<IHL7RP> THL7RPDecoder::ReadString(const std::string& text) {
  TRef<THL7RPDecoder> decoder = MakeRef<THL7RPDecoder>(text);
  // The decoder is released on return while the caller keeps the RP. This relies on the base
  // destructor letting go of the carrier before the container, which leaves a held item its
  // message.
  return decoder->GetRP();
}

std::string THL7RPDecoder::RPToString(const TRef<IHL7RP>& rp) {
  TRef<THL7RPDecoder> decoder = MakeRef<THL7RPDecoder>();
  // Writing into the unused decoder makes the carrier; GetasText then returns the field without
  // the segment name.
  decoder->SetRP(rp);
  return decoder->GetasText();
}

// Every item type the list family is made for.
template class THL7DTListDecoder<IHL7XCN, IHL7SortableList, IHL7XCNList, IXCNEdit>;
// The template bodies are in this source file, so other sources can link only to the
// instantiations listed here. A new item type needs its rules above and its lines here, with the
// interfaces in the order its class declaration uses.
template class THL7DTSortableDecoder<IHL7XCN, IHL7XCNList, IXCNEdit>;
template class THL7DTListDecoder<IHL7XAD, IHL7SortableList, IHL7XADList, IXADEdit>;
template class THL7DTSortableDecoder<IHL7XAD, IHL7XADList, IXADEdit>;
template class THL7DTListDecoder<IHL7XPN, IHL7SortableList, IXPNEdit, IHL7XPNList>;
template class THL7DTSortableDecoder<IHL7XPN, IXPNEdit, IHL7XPNList>;
// CE has no THL7DTSortableDecoder line: an explicit instantiation covers every member, and
// DeleteInvalidItems would need the IsValid that the CE rules do not have.
template class THL7DTListDecoder<IHL7CE, IHL7SortableList, ICEEdit, IHL7CEList>;
template class THL7DTListDecoder<IHL7XTN, IHL7SortableList, IHL7XTNList, IXTNEdit>;
template class THL7DTSortableDecoder<IHL7XTN, IHL7XTNList, IXTNEdit>;
template class THL7DTListDecoder<IHL7CX, IHL7SortableList, IHL7CXList>;
template class THL7DTSortableDecoder<IHL7CX, IHL7CXList>;
template class THL7DTListDecoder<IHL7HD, IHL7SortableList, IHDEdit, IHL7HDList>;
template class THL7DTSortableDecoder<IHL7HD, IHDEdit, IHL7HDList>;
template class THL7DTListDecoder<IHL7EI, IHL7SortableList, IEIEdit, IHL7EIList>;
template class THL7DTSortableDecoder<IHL7EI, IEIEdit, IHL7EIList>;
template class THL7DTListDecoder<IHL7SN, IHL7SNList>;

}  // namespace halyard
