/*
 * Maps region values to texts and back by using the enumeration's ordinal as an index into two
 * parallel tables, so both tables must keep the order of TRxRegion.
 */
#include "medication/UMedicationCore.h"

#include <array>

#include "core/StrCase.h"

namespace halyard {

namespace {

const std::array<std::string, kRxRegionCount> kRegionTexts = {"",   "ANY", "NSW", "VIC", "QLD",
                                                              "WA", "SA",  "TAS", "ACT", "NT"};
const std::array<std::string, kRxRegionCount> kRegionEnumNames = {
    "UNDEFINED", "ANYWHERE", "NSW", "VIC", "QLD", "WA", "SA", "TAS", "ACT", "NT"};

// An ordinal outside the tables takes slot 0, so a value cast from 12 reads as "" and "UNDEFINED"
// instead of reading past the end.
std::size_t Slot(TRxRegion region) {
  const auto ordinal = static_cast<std::int64_t>(region);
  return ordinal >= 0 && ordinal < kRxRegionCount ? static_cast<std::size_t>(ordinal) : 0;
}

}  // namespace

const std::string& RxRegionNames(TRxRegion region) {
  return kRegionTexts[Slot(region)];
}

const std::string& RxRegionEnumName(TRxRegion region) {
  return kRegionEnumNames[Slot(region)];
}

TRxRegion StrToRxRegion(std::string_view text) {
  // The state codes are the region texts from NSW on.
  for (int ordinal = RxRegionOrdinal(TRxRegion::NSW); ordinal < kRxRegionCount; ++ordinal)
    if (SameText(text, kRegionTexts[static_cast<std::size_t>(ordinal)]))
      return static_cast<TRxRegion>(ordinal);
  // The empty text of UNDEFINED also ends here, so that region does not survive a round trip
  // through its text.
  return TRxRegion::ANYWHERE;
}

TRxRegion RxRegionFromOrdinal(std::int64_t ordinal) {
  if (ordinal < 0 || ordinal >= kRxRegionCount) return TRxRegion::UNDEFINED;
  return static_cast<TRxRegion>(ordinal);
}

}  // namespace halyard
