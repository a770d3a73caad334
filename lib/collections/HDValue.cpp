// HD values, the HD list and the HD comparisons.
#include "collections/HDValue.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

TDefaultHD::TDefaultHD(std::string ANameSpaceID, std::string AUniversalID,
                       std::string AUniversalIDType)
    : ns_ID(std::move(ANameSpaceID)),
      UN_ID(std::move(AUniversalID)),
      ID_Type(std::move(AUniversalIDType)) {}

TDefaultHD::~TDefaultHD() = default;

namespace {

// The HD list: each entry a TDefaultHD of its own, so entries never share state with the HDs
// they were copied from.
class THDList : public TebInterfacedObject, public virtual IHL7HDList {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FItems.size()); }

  TRef<IHL7HD> GetItem(std::int32_t Index) override {
    CheckIndex(Index);
    return FItems[Index];
  }

  std::int32_t Add(const TRef<IHL7HD>& AHD) override {
    TRef<IHL7HD> entry = MakeRef<TDefaultHD>();
    if (AHD) {
      entry->SetNameSpaceID(AHD->GetNameSpaceID());
      entry->SetUniversalID(AHD->GetUniversalID());
      entry->SetUniversalIDType(AHD->GetUniversalIDType());
    }
    FItems.push_back(std::move(entry));
    return GetCount() - 1;
  }

  void Delete(std::int32_t Index) override {
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
  }

 private:
  void CheckIndex(std::int32_t Index) const {
    if (Index < 0 || Index >= static_cast<std::int32_t>(FItems.size()))
      throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  }

  std::vector<TRef<IHL7HD>> FItems;
};

}  // namespace

TRef<IHL7HDList> NewHDList() {
  return MakeRef<THDList>();
}

bool SameHD(const TRef<IHL7HD>& A, const TRef<IHL7HD>& B) {
  if (!A || !B) return !A && !B;
  return A->GetNameSpaceID() == B->GetNameSpaceID() && A->GetUniversalID() == B->GetUniversalID() &&
         A->GetUniversalIDType() == B->GetUniversalIDType();
}

bool HPIFromHD(const TRef<IHL7HD>& AHD, std::string& HPI) {
  HPI.clear();
  if (!AHD) return false;
  const std::string universalID = AHD->GetUniversalID();
  const std::size_t rootLength = std::strlen(kHPIORoot);
  if (!SameText(AHD->GetUniversalIDType(), "ISO") || universalID.size() < rootLength ||
      !SameText(std::string_view(universalID).substr(0, rootLength), kHPIORoot))
    return false;
  HPI = universalID.substr(rootLength);
  return true;
}

bool IsHPIOHD(const TRef<IHL7HD>& AHD) {
  std::string hpi;
  return HPIFromHD(AHD, hpi) && SameText(hpi, AHD->GetNameSpaceID());
}

}  // namespace halyard
