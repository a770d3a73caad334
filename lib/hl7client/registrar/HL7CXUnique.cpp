/*
 * Keeps the identifier kinds a person may hold only once as an ordered list of flags, filled in
 * the constructor and searched from the front.
 */
#include "hl7client/registrar/HL7CXUnique.h"

namespace halyard {

TRef<IHL7CX> TCXUniqueStatus::Current(const TRef<IHL7CXList>& cxList) {
  if (!cxList || cxList->GetCount() == 0) return nullptr;
  return cxList->GetItem(0);
}

TCXUniqueStatusList::TCXUniqueStatusList() {
  for (TCXType cxType : {TCXType::cxHealthFund, TCXType::cxMedicare, TCXType::cxDVA,
                         TCXType::cxDVAGold, TCXType::cxDVAWhite, TCXType::cxDVAOrange})
    Add(std::make_unique<TCXUniqueStatus>(cxType, true));
}

void TCXUniqueStatusList::Add(std::unique_ptr<TCXUniqueStatus> status) {
  // Null entries are dropped here, so the searches can dereference every element unchecked.
  if (status) FList.push_back(std::move(status));
}

bool TCXUniqueStatusList::DoesCXTypeNeedToBeUnique(TCXType cxType) const {
  for (const auto& status : FList)
    if (status->CXType() == cxType) return status->Unique();
  return false;
}

const TCXUniqueStatus* TCXUniqueStatusList::CXTypeList(std::int32_t index) const {
  // Tested before the cast, since -1 as size_t would become a huge index.
  if (index < 0 || index >= Count()) return nullptr;
  return FList[static_cast<std::size_t>(index)].get();
}

}  // namespace halyard
