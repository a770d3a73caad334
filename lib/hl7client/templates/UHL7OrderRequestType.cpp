// The names of the order request kinds, in the kinds' order.
#include "hl7client/templates/UHL7OrderRequestType.h"

#include <array>

#include "core/StrCase.h"

namespace halyard {

namespace {

// Names stand at their kind's numeric value, so "clinical" at index 2 reads back as rtClinical; a
// kind added or moved in the enum needs the same change here.
constexpr std::array<const char*, 5> kOrderRequestTypeNames = {"laboratory", "mru", "clinical",
                                                               "radiology", "all"};

}  // namespace

std::string OrderRequestTypeToText(THL7OrderRequestType value) {
  // at() throws std::out_of_range for a value outside 0 to 4.
  return kOrderRequestTypeNames.at(static_cast<std::size_t>(value));
}

bool TextToOrderRequestType(std::string_view text, THL7OrderRequestType& value) {
  for (std::size_t index = 0; index < kOrderRequestTypeNames.size(); ++index) {
    if (SameText(text, kOrderRequestTypeNames[index])) {
      value = static_cast<THL7OrderRequestType>(index);
      return true;
    }
  }
  return false;
}

}  // namespace halyard
