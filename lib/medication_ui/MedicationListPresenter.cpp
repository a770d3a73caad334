// The severity choice and the row order of the medication list.
#include "medication_ui/MedicationListPresenter.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "medication/UMIMSSeverity.h"
#include "medication/ebMimsCache.h"

namespace halyard {

TMedicationSeverityChoice::TMedicationSeverityChoice(TListSource list, TStorageSource storage,
                                                     TUserSource user)
    : FListSource(list ? std::move(list)
                       : TListSource([] { return MimsDiskCache().GetMimsSeverityList(); })),
      FStorage(storage ? std::move(storage) : TStorageSource([] {
        const TRef<IFramework> framework = Framework();
        return framework ? framework->UserStorage() : TRef<IebStorage>();
      })),
      FUser(user ? std::move(user) : TUserSource([] {
        const TRef<IFramework> framework = Framework();
        const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
        const TRef<IHL7XCN> xcn = login ? login->UserXCN() : nullptr;
        return xcn ? xcn->GetIDNumber() : std::string();
      })) {}

std::string TMedicationSeverityChoice::Key() const {
  return Format(kSeverityKeyFormat, {FUser()});
}

void TMedicationSeverityChoice::Populate(std::vector<std::string>& items, int& itemIndex) {
  if (FList) return;
  items.clear();
  itemIndex = -1;
  try {
    FList = FListSource();
  } catch (const Exception&) {
    // The drug database unreachable: no threshold now, asked again at the next change.
    FList = nullptr;
  }
  if (!FList || FList->GetCount() == 0) {
    FList = nullptr;
    items.push_back(kSeverityListUnavailable);
    return;
  }
  const TRef<IMIMSSeverity> safest = FList->GetSafest();
  const int fallback = safest ? safest->GetID() : 0;
  const TRef<IebStorage> storage = FStorage();
  const int stored = storage ? storage->ReadInteger(kSeveritySection, Key(), fallback) : fallback;
  for (int index = 0; index < FList->GetCount(); ++index) {
    const TRef<IMIMSSeverity> severity = FList->GetSeverity(index);
    items.push_back(Format(kSeverityItemFormat, {severity->GetRank(), severity->GetDescription()}));
    if (itemIndex < 0 && severity->GetID() == stored) itemIndex = index;
  }
  if (itemIndex < 0) itemIndex = 0;
}

TRef<IMIMSSeverity> TMedicationSeverityChoice::Selected(int itemIndex) const {
  if (!FList) return nullptr;
  if (itemIndex < 0 || itemIndex >= FList->GetCount()) return FList->GetSafest();
  return FList->GetSeverity(itemIndex);
}

int TMedicationSeverityChoice::SelectedRank(int itemIndex) const {
  const TRef<IMIMSSeverity> severity = Selected(itemIndex);
  return severity ? severity->GetRank() : 0;
}

void TMedicationSeverityChoice::Store(int itemIndex) {
  const TRef<IMIMSSeverity> severity = Selected(itemIndex);
  const TRef<IebStorage> storage = FStorage();
  if (severity && storage) storage->WriteInteger(kSeveritySection, Key(), severity->GetID());
}

void SortMedicationRows(int count, const std::function<bool(int left, int right)>& outOfOrder,
                        const std::function<void(int left, int right)>& swap) {
  if (count < 2) return;
  int lower = 1;
  while (lower <= count - 1) {
    int last = count - 1;
    bool swapped = false;
    for (int j = count - 1; j >= lower; --j) {
      if (outOfOrder(j - 1, j)) {
        swap(j - 1, j);
        last = j;
        swapped = true;
      }
    }
    if (!swapped) break;
    lower = last + 1;
  }
}

bool GenericOutOfOrder(const std::optional<std::string>& left,
                       const std::optional<std::string>& right) {
  return left && right && *left > *right;
}

bool DateOutOfOrder(const std::string& left, const std::string& right) { return left < right; }

}  // namespace halyard
