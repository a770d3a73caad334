// Value lists of free-standing values.
#include "hl7/types/HL7ContrnsLists.h"

#include <utility>

#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/IPRDGen.h"

namespace halyard {

namespace {

// Keeps two growable lists: PRD segments shared by reference with their callers, and XCN values
// copied into entries the list makes itself. XCN text enters through a TXCNDecoder that splits it
// into repeats, and leaves through a new decoder filled from the entries. GetItem is the one place
// where the XCN list grows, and the setters, Add, CompareWith and DisplayString go through it.
// Delete and Swap check their indexes with CheckIndex instead, so they work only on entries
// already there.
[[noreturn]] void RaiseListIndex(std::int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

constexpr const char* kInterfaceNotSupported = "Interface not supported";

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPRDList

TPRDList::TPRDList() = default;
TPRDList::~TPRDList() = default;

TRef<IPRD> TPRDList::Add() {
  TRef<IPRD> prd = Supports<IPRD>(THL7ComboBase::SegmentHolder("PRD"));
  // Checked before push_back, so a segment without IPRD leaves the list unchanged and no null
  // entry gets in.
  if (!prd) throw EInvalidCast(kInterfaceNotSupported);
  Flist.push_back(prd);
  return prd;
}

TRef<IPRD> TPRDList::GetItem(std::int32_t index) {
  if (index < 0 || index >= Getcount()) RaiseListIndex(index);
  return Flist[static_cast<std::size_t>(index)];
}

void TPRDList::Clear() { Flist.clear(); }

void TPRDList::Delete(std::int32_t index) {
  if (index < 0 || index >= Getcount()) RaiseListIndex(index);
  Flist.erase(Flist.begin() + index);
}

std::int32_t TPRDList::Getcount() { return static_cast<std::int32_t>(Flist.size()); }

// ---------------------------------------------------------------------------------------------
// TDefaultXCNList

TDefaultXCNList::TDefaultXCNList(const std::string& hl7Text) { AddFromText(hl7Text); }

TDefaultXCNList::~TDefaultXCNList() = default;

void TDefaultXCNList::AddFromText(const std::string& hl7Text) {
  if (hl7Text.empty()) return;
  TRef<TXCNDecoder> decoder = MakeRef<TXCNDecoder>(hl7Text);
  const std::int32_t count = decoder->GetCount();
  // Each repeat is copied out of the decoder, so the entries do not depend on it once it is
  // released at the end of this method.
  for (std::int32_t index = 0; index < count; ++index) Add(decoder->GetXCN(index));
}

void TDefaultXCNList::CheckIndex(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(FList.size())) RaiseListIndex(index);
}

std::int32_t TDefaultXCNList::GetCount() { return static_cast<std::int32_t>(FList.size()); }

TRef<IHL7XCN> TDefaultXCNList::GetItem(std::int32_t index) {
  // Only a negative index is refused here: in an empty list, index 2 makes entries 0, 1 and 2 and
  // returns the last.
  if (index < 0) RaiseListIndex(index);
  while (static_cast<std::int32_t>(FList.size()) <= index) FList.push_back(MakeRef<TDefaultXCN>());
  return FList[static_cast<std::size_t>(index)];
}

TRef<IInterface> TDefaultXCNList::GetListItem(std::int32_t index) { return GetItem(index); }

void TDefaultXCNList::SetXCN(std::int32_t index, const TRef<IHL7XCN>& value) {
  AssignXCN(value, GetItem(index), THL7Version::hl7v2_3_1);
}

void TDefaultXCNList::SetListItem(std::int32_t index, const TRef<IInterface>& value) {
  TRef<IHL7XCN> xcn = Supports<IHL7XCN>(value);
  if (!xcn) throw EInvalidCast(kInterfaceNotSupported);
  SetXCN(index, xcn);
}

std::int32_t TDefaultXCNList::Add(const TRef<IHL7XCN>& value) {
  // Taken before GetItem appends: with three entries the index is 3, and fetching it grows the
  // list by exactly one.
  const std::int32_t index = GetCount();
  AssignXCN(value, GetItem(index), THL7Version::hl7v2_3_1);
  return index;
}

void TDefaultXCNList::Delete(std::int32_t index) {
  CheckIndex(index);
  FList.erase(FList.begin() + index);
}

void TDefaultXCNList::Swap(std::int32_t index1, std::int32_t index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
}

void TDefaultXCNList::Delete_Invalid_Items() {
  // Delete moves the later entries down by one; going downwards, those have been tested already
  // and none is skipped.
  for (std::int32_t index = GetCount() - 1; index >= 0; --index)
    if (!XCNHasContent(FList[static_cast<std::size_t>(index)])) Delete(index);
}

std::int32_t TDefaultXCNList::CompareWith(std::int32_t index1, std::int32_t index2,
                                          std::int32_t orderBy) {
  return CompareXCN(GetItem(index1), GetItem(index2), orderBy != 0);
}

std::string TDefaultXCNList::DisplayString(std::int32_t index) {
  return XCNToDisplayText(GetItem(index), false, true, false, false, false);
}

std::string TDefaultXCNList::GetasText() {
  TRef<TXCNDecoder> decoder = MakeRef<TXCNDecoder>();
  for (const TRef<IHL7XCN>& entry : FList) decoder->Add(entry);
  return decoder->GetasText();
}

void TDefaultXCNList::SetasText(const std::string& value) {
  // AddFromText appends, so the old entries must go first; for an empty text it adds nothing and
  // the list stays empty.
  FList.clear();
  AddFromText(value);
}

}  // namespace halyard
