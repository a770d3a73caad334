// What the medication list frame decides without its widgets: the interaction severity choice
// stored per user, and the order of its rows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IebStorage;
class IMIMSSeverity;
class IMIMSSeverityList;

inline constexpr const char* kSeveritySection = "MIMS";
inline constexpr const char* kSeverityKeyFormat = "SEVERITY_%s";
inline constexpr const char* kSeverityItemFormat = "%d: %s";
inline constexpr const char* kSeverityListUnavailable = "Severity list unavailable";

// The severity levels offered for the drug-interaction check and the one the user chose.
class TMedicationSeverityChoice {
 public:
  using TListSource = std::function<TRef<IMIMSSeverityList>()>;
  using TStorageSource = std::function<TRef<IebStorage>()>;
  using TUserSource = std::function<std::string()>;
  // By default the list comes from the reply cache, the storage is the framework's user storage
  // and the user the logged-in user's XCN identifier.
  explicit TMedicationSeverityChoice(TListSource list = nullptr, TStorageSource storage = nullptr,
                                     TUserSource user = nullptr);

  bool Fetched() const { return static_cast<bool>(FList); }
  // Fetches the list unless held; the combo's items and the item to select. Without a list (the
  // drug database unreachable) one item says so, -1 is selected, and the next call asks again.
  void Populate(std::vector<std::string>& items, int& itemIndex);
  const TRef<IMIMSSeverityList>& List() const { return FList; }
  // The level at the combo's index, the safest below 0; null without a list.
  TRef<IMIMSSeverity> Selected(int itemIndex) const;
  // The rank the drug check keeps pairs from; 0 (every pair) without a list.
  int SelectedRank(int itemIndex) const;
  // Writes the chosen level's ID; nothing without a list.
  void Store(int itemIndex);
  std::string Key() const;

 private:
  TListSource FListSource;
  TStorageSource FStorage;
  TUserSource FUser;
  TRef<IMIMSSeverityList> FList;
};

// The rows' order: bubble passes from the last row towards the first, swapping neighbours that
// `outOfOrder(left, right)` says must change places (`swap(left, right)`).
void SortMedicationRows(int count, const std::function<bool(int left, int right)>& outOfOrder,
                        const std::function<void(int left, int right)>& swap);
// By generic name: ascending; rows without a key stay where they are relative to neighbours.
bool GenericOutOfOrder(const std::optional<std::string>& left,
                       const std::optional<std::string>& right);
// By start date (HL7 text): latest first, empty dates last.
bool DateOutOfOrder(const std::string& left, const std::string& right);

}  // namespace halyard
