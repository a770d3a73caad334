// The regions of prescribing: the states and territories a pack's rules and schedules name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

// Ordinals 0 to 9, as stored in the catalogue's JSON.
enum class TRxRegion : std::int32_t { UNDEFINED, ANYWHERE, NSW, VIC, QLD, WA, SA, TAS, ACT, NT };

inline constexpr int kRxRegionCount = 10;

// The region's text as written ("" for UNDEFINED, "ANY" for ANYWHERE, then the state codes).
const std::string& RxRegionNames(TRxRegion region);
// The enumeration's own name ("UNDEFINED", "ANYWHERE", "NSW" …).
const std::string& RxRegionEnumName(TRxRegion region);
// The region of a state or territory code, ignoring letter case; any other text is ANYWHERE.
TRxRegion StrToRxRegion(std::string_view text);
// The region of a stored ordinal; one outside 0 to 9 names no region (UNDEFINED).
TRxRegion RxRegionFromOrdinal(std::int64_t ordinal);
inline std::int32_t RxRegionOrdinal(TRxRegion region) {
  return static_cast<std::int32_t>(region);
}

}  // namespace halyard
