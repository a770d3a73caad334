// Query input parameters and the terminology attribute qualifier.
#include "hl7/types/HL7QueryTypes.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/er7/HL7DecoderIntf.h"

namespace halyard {

namespace {
constexpr std::int32_t kValuesComponent = 3;
constexpr std::int32_t kMandatoryComponent = 6;
}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7QIP

std::string THL7QIP::GetFieldName() {
  Message()->SetWordwrapFT(false);
  return GetHL7Value(1, 0);
}

void THL7QIP::SetFieldName(const std::string& value) {
  SetHL7Value(value, 1, 0);
}

TStringList THL7QIP::GetValueList() {
  Message()->SetWordwrapFT(false);
  TStringList values;
  for (std::int32_t subComponent = 1;; ++subComponent) {
    std::string value = GetHL7Value(2, subComponent);
    if (value.empty()) break;
    values.Add(value);
  }
  return values;
}

void THL7QIP::SetValueList(const TStringList& value) {
  for (int item = 0; item < value.Count(); ++item) SetHL7Value(value[item], 2, item + 1);
}

std::string THL7QIP::GetAValue(std::int32_t index) {
  Message()->SetWordwrapFT(false);
  return GetHL7Value(2, index + 1);
}

void THL7QIP::SetAValue(std::int32_t index, const std::string& value) {
  SetHL7Value(value, 2, index + 1);
}

// ---------------------------------------------------------------------------------------------
// THL7SMA

bool THL7SMA::GetMandatory() {
  return SameText(GetHL7Value(kMandatoryComponent, 0), "T");
}

void THL7SMA::SetMandatory(bool value) {
  SetHL7Value(value ? "T" : "F", kMandatoryComponent, 0);
}

std::string THL7SMA::GetValues(std::int32_t index) {
  return GetHL7Value(kValuesComponent, index + 1);
}

void THL7SMA::SetValues(std::int32_t index, const std::string& value) {
  SetHL7Value(value, kValuesComponent, index + 1);
}

std::int32_t THL7SMA::GetValuesCount() {
  // A component holding one value has no sub-component separator, and the message counts no
  // sub-components there: that single value still counts. Emptied places may remain as trailing
  // separators (a cleared component refilled with fewer values); they hold no values.
  std::int32_t count = std::max<std::int32_t>(SubComponentCount(kValuesComponent), 1);
  while (count > 0 && GetValues(count - 1).empty()) --count;
  return count;
}

void THL7SMA::GetValueList(TStringList& list) {
  const std::int32_t count = GetValuesCount();
  for (std::int32_t index = 0; index < count; ++index) list.Add(GetValues(index));
}

void THL7SMA::ClearValues() {
  Message()->SetRewritable(true);
  const std::int32_t count = GetValuesCount();
  for (std::int32_t index = 0; index < count; ++index) SetValues(index, "");
  HALYARD_ASSERT(GetValuesCount() == 0, kFailedToClearValues);
}

}  // namespace halyard
