// The ADL match types of data elements: which kind of value constraint an element carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

#define HALYARD_ADL_MATCH_TYPES(X)                                                               \
  X(mtIntegerRange) X(mtIntegerList) X(mtExtendedrange) X(mtExtendedList) X(mtAny) X(mtBoolean)  \
  X(mtCharacter) X(mtDuration) X(mtNumericalComparator) X(mtRegex) X(mtDate) X(mtTime)           \
  X(mtDateTime) X(mtStringlist) X(mtOrdinalChoice) X(mtReferenceSection) X(mtUseNode) X(mtObject) \
  X(mtArchetype) X(mtdADL) X(mtQuantity) X(mtAllowArchetype) X(mtInclude) X(mtExclude) X(mtCount) \
  X(mtURI) X(mtRatio) X(mtMultimedia) X(mtIntervalCount) X(mtString) X(mtOrdinalDay)              \
  X(mtDateRange) X(mtDateTimeRange) X(mtTimeRange) X(mtDurationRange)

namespace adl {
// One enumeration for the constraint family and the ADL model. Its names live in the ADL
// namespace: the framework's log message types already hold names such as mtObject.
enum TcADLMatchType : std::uint8_t {
#define HALYARD_MATCH_ENUM(name) name,
  HALYARD_ADL_MATCH_TYPES(HALYARD_MATCH_ENUM)
#undef HALYARD_MATCH_ENUM
};
}  // namespace adl
using adl::TcADLMatchType;

inline constexpr int kADLMatchTypeCount = static_cast<int>(TcADLMatchType::mtDurationRange) + 1;

// The member's name ("mtQuantity").
std::string ADLMatchTypeName(TcADLMatchType type);
// The match type a name gives (exact letter case); false for a name that is none.
bool ADLMatchTypeFromName(std::string_view name, TcADLMatchType& type);

}  // namespace halyard
