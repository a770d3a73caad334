// HD values, the HD list and the HD comparisons.
#include "collections/HDValue.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

TDefaultHD::TDefaultHD(std::string nameSpaceID, std::string universalID,
                       std::string universalIDType)
    : ns_ID(std::move(nameSpaceID)),
      UN_ID(std::move(universalID)),
      ID_Type(std::move(universalIDType)) {}

TDefaultHD::~TDefaultHD() = default;

namespace {

// The HD list: each entry a TDefaultHD of its own, so entries never share state with the HDs
// they were copied from.
class THDList : public TebInterfacedObject, public virtual IHL7HDList {
 public:
  explicit THDList(THDValidityTest isValid) : FIsValid(isValid) {}

  std::int32_t GetCount() override { return static_cast<std::int32_t>(FItems.size()); }

  TRef<IHL7HD> GetItem(std::int32_t index) override {
    CheckIndex(index);
    return FItems[index];
  }

  std::int32_t Add(const TRef<IHL7HD>& hd) override {
    TRef<IHL7HD> entry = MakeRef<TDefaultHD>();
    if (hd) {
      entry->SetNameSpaceID(hd->GetNameSpaceID());
      entry->SetUniversalID(hd->GetUniversalID());
      entry->SetUniversalIDType(hd->GetUniversalIDType());
    }
    FItems.push_back(std::move(entry));
    return GetCount() - 1;
  }

  void Delete(std::int32_t index) override {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
  }

  void Swap(std::int32_t index1, std::int32_t index2) override {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FItems[index1], FItems[index2]);
  }

  void Delete_Invalid_Items() override {
    HALYARD_ASSERT(FIsValid != nullptr, "THDList.Delete_Invalid_Items needs a validity test");
    for (std::int32_t index = GetCount() - 1; index >= 0; --index)
      if (!FIsValid(FItems[index])) Delete(index);
  }

 private:
  void CheckIndex(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(FItems.size()))
      throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }

  THDValidityTest FIsValid;
  std::vector<TRef<IHL7HD>> FItems;
};

}  // namespace

TRef<IHL7HDList> NewHDList(THDValidityTest isValid) {
  return MakeRef<THDList>(isValid);
}

bool SameHD(const TRef<IHL7HD>& a, const TRef<IHL7HD>& b) {
  if (!a || !b) return !a && !b;
  return a->GetNameSpaceID() == b->GetNameSpaceID() && a->GetUniversalID() == b->GetUniversalID() &&
         a->GetUniversalIDType() == b->GetUniversalIDType();
}

bool HPIFromHD(const TRef<IHL7HD>& hd, std::string& hpi) {
  hpi.clear();
  if (!hd) return false;
  const std::string universalID = hd->GetUniversalID();
  const std::size_t rootLength = std::strlen(kHPIORoot);
  if (!SameText(hd->GetUniversalIDType(), "ISO") || universalID.size() < rootLength ||
      !SameText(std::string_view(universalID).substr(0, rootLength), kHPIORoot))
    return false;
  hpi = universalID.substr(rootLength);
  return true;
}

bool IsHPIOHD(const TRef<IHL7HD>& hd) {
  std::string hpi;
  return HPIFromHD(hd, hpi) && SameText(hpi, hd->GetNameSpaceID());
}

}  // namespace halyard
