// The staff list and its key index.
#include "hl7client/caches/ebSTFList.h"

#include "core/Exception.h"
#include "hl7/ISTFGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/structures/HL7Fixers.h"

namespace halyard {

std::string NormalisedSTFKey(const std::string& idNumber) {
  bool valid = false;
  return FixProviderNumber(idNumber, valid, true);
}

void TSTFList::CheckIndex(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(FItems.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TRef<ISTF> TSTFList::GetSTF(std::int32_t index) {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TSTFList::IndexKey(const std::string& key, std::int32_t position) {
  FIDList.emplace(key, position);  // a key already there keeps its first record
}

std::int32_t TSTFList::Add(const TRef<ISTF>& stf) {
  const auto position = static_cast<std::int32_t>(FItems.size());
  FItems.push_back(stf);
  IndexKey(stf->GetPrimary_Key_Value_STF()->GetIdentifier(), position);
  TRef<IHL7CXList> ids = stf->GetStaff_ID_Code_List();
  for (TCXType kind : {TCXType::cxQuandrel, TCXType::cxProviderNumber}) {
    const std::string id = ids->GetSpecificItem(kind)->GetIDNumber();
    if (!id.empty()) IndexKey(NormalisedSTFKey(id), position);
  }
  // GetSpecificItem leaves a blank identifier of each kind it did not find.
  ids->Delete_Invalid_Items();
  return position;
}

void TSTFList::Delete(std::int32_t index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
  for (auto entry = FIDList.begin(); entry != FIDList.end();) {
    if (entry->second == index) {
      entry = FIDList.erase(entry);
      continue;
    }
    if (entry->second > index) --entry->second;
    ++entry;
  }
}

std::int32_t TSTFList::Indexof(const std::string& idNumber) {
  auto found = FIDList.find(NormalisedSTFKey(idNumber));
  return found == FIDList.end() ? -1 : found->second;
}

bool TSTFList::STFByID(const std::string& idNumber, TRef<ISTF>& stf) {
  const std::int32_t index = Indexof(idNumber);
  stf = index < 0 ? nullptr : FItems[static_cast<std::size_t>(index)];
  return index >= 0;
}

std::string TSTFList::ConvertTo(const std::string& idNumber, TCXType kind) {
  const std::int32_t index = Indexof(idNumber);
  if (index < 0) return {};
  TRef<IHL7CXList> ids = FItems[static_cast<std::size_t>(index)]->GetStaff_ID_Code_List();
  const std::string result = ids->GetSpecificItem(kind)->GetIDNumber();
  ids->Delete_Invalid_Items();
  return result;
}

std::string TSTFList::QDToProviderNumber(const std::string& qdNumber) {
  return ConvertTo(qdNumber, TCXType::cxProviderNumber);
}

std::string TSTFList::ProviderNumberToQD(const std::string& providerNumber) {
  return ConvertTo(providerNumber, TCXType::cxQuandrel);
}

void TSTFList::SetSTF(std::int32_t index, const TRef<ISTF>& value) {
  CheckIndex(index);
  AssignSTF(value, FItems[static_cast<std::size_t>(index)], false, THL7Version::hl7v2_3_1);
}

}  // namespace halyard
