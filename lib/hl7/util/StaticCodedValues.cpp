// The fixed coded values of telephone, e-mail, consent and order-kind OBX segments.
#include "hl7/util/StaticCodedValues.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

namespace {
constexpr const char* kStaticOrderKindOutOfRange = "Order kind %d is not one of 0 to 3";
}  // namespace

const TStaticCodedValue& OrderKindCE(std::int32_t orderKind) {
  // Without this check, -1 would pick entry 5 - 1 = 4, the order type, and 4 would read entry 9,
  // past the end of the array.
  if (orderKind < 0 || orderKind >= kOrderKindCECount)
    throw EQDException(Format(kStaticOrderKindOutOfRange, {orderKind}));
  return kStaticCodedValues[static_cast<std::size_t>(kFirstOrderKindCE + orderKind)];
}

void AssignStaticCE(const TStaticCodedValue& Value, const TRef<IHL7CE>& CE) {
  // `CE` must not be null here, whereas SameStaticCE accepts null.
  CE->SetIdentifier(Value.Code);
  CE->SetText(Value.Text);
  CE->SetNameOfCodingSystem(Value.CodingSystem);
}

bool SameStaticCE(const TStaticCodedValue& Value, const TRef<IHL7CE>& CE) {
  if (!CE) return false;
  // All three parts must agree, so an element with the right code but a different display text
  // does not match.
  return SameText(CE->GetIdentifier(), Value.Code) && SameText(CE->GetText(), Value.Text) &&
         SameText(CE->GetNameOfCodingSystem(), Value.CodingSystem);
}

}  // namespace halyard
