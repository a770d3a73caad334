// Which identifier kinds a person may hold only once: the identifier list asks before it adds a
// second one of such a kind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

// One kind and whether it must stay unique.
class TCXUniqueStatus {
 public:
  TCXUniqueStatus(TCXType cxType, bool unique) : FCXType(cxType), FUnique(unique) {}
  TCXType CXType() const { return FCXType; }
  bool Unique() const { return FUnique; }
  // The first identifier of `cxList` (null for a null or empty list).
  static TRef<IHL7CX> Current(const TRef<IHL7CXList>& cxList);

 private:
  TCXType FCXType;
  bool FUnique;
};

// The kinds of a person's identifier list that must stay unique; made with the health fund,
// Medicare and the four DVA kinds, all unique.
class TCXUniqueStatusList {
 public:
  TCXUniqueStatusList();
  // Appends an entry, which the list owns.
  void Add(std::unique_ptr<TCXUniqueStatus> status);
  // The flag of the first entry for the kind; false when there is none.
  bool DoesCXTypeNeedToBeUnique(TCXType cxType) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }
  // The entry at `index`, null outside 0..Count()-1.
  const TCXUniqueStatus* CXTypeList(std::int32_t index) const;

 private:
  std::vector<std::unique_ptr<TCXUniqueStatus>> FList;
};

}  // namespace halyard
