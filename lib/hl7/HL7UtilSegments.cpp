// Questions about segments asked by message code.
#include "hl7/HL7UtilSegments.h"

#include "hl7/HL7CXTypes.h"
#include "hl7/HL7RegistrarServicesIntf.h"
#include "hl7/IPIDGen.h"

namespace halyard {

namespace {

// The DVA kinds from the most specific card to any DVA number.
constexpr TCXType kDVAKinds[] = {TCXType::cxDVAGold, TCXType::cxDVAOrange, TCXType::cxDVAWhite,
                                 TCXType::cxDVA};

TRef<IHL7CX> FindDVA(const TRef<IPID>& pid, TCXType& kind) {
  kind = TCXType::cxNone;
  if (!pid) return nullptr;
  TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
  for (TCXType dvaKind : kDVAKinds) {
    if (TRef<IHL7CX> found = identifiers->FindCompatibleItem(dvaKind)) {
      kind = dvaKind;
      return found;
    }
  }
  return nullptr;
}

}  // namespace

TRef<IHL7CX> FindPIDDVAIdentifier(const TRef<IPID>& pid) {
  TCXType kind = TCXType::cxNone;
  return FindDVA(pid, kind);
}

TCXType PIDDVAIdentifierType(const TRef<IPID>& pid) {
  TCXType kind = TCXType::cxNone;
  FindDVA(pid, kind);
  return kind;
}

std::string GetHomePatientID(const TRef<IPID>& pid) {
  // A received message is read, not changed: asking the list for its slot of this kind would
  // append an empty identifier that then travels with the message when it is saved or sent on.
  TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
  std::string id;
  const std::int32_t count = identifiers->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CX> item = identifiers->GetItem(index);
    if (TSpecificCX::isCompatibleCX(item, TCXType::cxHomeQDPatientID)) {
      id = item->GetIDNumber();
      break;
    }
  }
  if (!id.empty()) return id;
  // PID-2's authority is only what the sender claims; peers that file our own patient ID there
  // under one of this server's HDs rely on it being taken.
  TRef<IHL7CX> external = pid->GetExternal_PID();
  if (external->GetIDNumber().empty()) return {};
  TRef<IHL7HD> authority = external->GetAssigningAuthority();
  if (!authority || !HL7RegistrarServices()->IsInMyServerHDGroup(authority)) return {};
  return external->GetIDNumber();
}

}  // namespace halyard
