// Variant values: the constructors of the kinds callers make most.
#include "core/Variant.h"

#include <utility>

namespace halyard {

TVariant TVariant::OfKind(TVariantKind kind) {
  TVariant value;
  value.VType = kind;
  return value;
}

TVariant TVariant::OfInteger(int value) {
  TVariant result = OfKind(varInteger);
  result.Int = value;
  return result;
}

TVariant TVariant::OfDouble(double value) {
  TVariant result = OfKind(varDouble);
  result.Float = value;
  return result;
}

TVariant TVariant::OfString(std::string value) {
  TVariant result = OfKind(varString);
  result.Text = std::move(value);
  return result;
}

}  // namespace halyard
