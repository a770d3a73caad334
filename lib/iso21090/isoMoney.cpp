// The behaviour of MO and CO: arithmetic on the amounts, the currency check of money.
#include <cmath>

#include "iso21090/iso_21090_datatypesImpl.h"

namespace halyard {

// ----------------------------------------------------------------------------------------------
// MO

TRef<IMO> TMO::NullResult() {
  return TRef<IMO>(CreateNullFlavor(kNullFlavorNI).get());
}

TRef<IMO> TMO::WithSameCurrency(const TRef<IMO>& other, const char* mismatch, TIsoAmountOp op) {
  TRef<IOCLString> currency = Getcurrency();
  if (!other || !currency) return NullResult();
  // Exact text comparison; other's absent currency raises the string's null-operand error.
  TRef<IOCLBoolean> differ = currency->_NE_(other->Getcurrency());
  if (differ && differ->GetasBoolean()) throw EOCLException(mismatch);
  TRef<IOCLReal> value = Getvalue();
  if (!value) return NullResult();
  return TRef<IMO>(CreateValued(currency, (value.get()->*op)(other->Getvalue())).get());
}

TRef<IMO> TMO::ByReal(const TRef<IREAL>& other, TIsoAmountOp op) {
  TRef<IOCLReal> value = Getvalue();
  if (!other || !value) return NullResult();
  return TRef<IMO>(CreateValued(Getcurrency(), (value.get()->*op)(other->Getvalue())).get());
}

TRef<IMO> TMO::_PLUS_(const TRef<IMO>& other) {
  return WithSameCurrency(other, kMOPlusCurrency, &IOCLReal::_ADD_);
}
TRef<IMO> TMO::_MINUS_(const TRef<IMO>& other) {
  return WithSameCurrency(other, kMOMinusCurrency, &IOCLReal::_SUBTRACT_);
}
TRef<IMO> TMO::min(const TRef<IMO>& other) {
  return WithSameCurrency(other, kMOMinCurrency, &IOCLReal::min);
}
TRef<IMO> TMO::max(const TRef<IMO>& other) {
  return WithSameCurrency(other, kMOMaxCurrency, &IOCLReal::max);
}
TRef<IMO> TMO::_MULTIPLY_(const TRef<IREAL>& other) {
  return ByReal(other, &IOCLReal::_MULTIPLY_);
}
TRef<IMO> TMO::_DIVIDE_(const TRef<IREAL>& other) {
  return ByReal(other, &IOCLReal::_DIVIDE_);
}

// ----------------------------------------------------------------------------------------------
// CO

TRef<ICO> TCO::NullResult() {
  return TRef<ICO>(CreateNullFlavor(kNullFlavorNI).get());
}

TRef<ICO> TCO::Combine(const TRef<ICO>& other, TIsoAmountOp op) {
  TRef<IOCLReal> value = Getvalue();
  if (!other || !value) return NullResult();
  return TRef<ICO>(CreateValued(Getcode(), (value.get()->*op)(other->Getvalue())).get());
}

TRef<ICO> TCO::_PLUS_(const TRef<ICO>& other) {
  return Combine(other, &IOCLReal::_ADD_);
}
TRef<ICO> TCO::_MINUS_(const TRef<ICO>& other) {
  return Combine(other, &IOCLReal::_SUBTRACT_);
}
TRef<ICO> TCO::min(const TRef<ICO>& other) {
  return Combine(other, &IOCLReal::min);
}
TRef<ICO> TCO::max(const TRef<ICO>& other) {
  return Combine(other, &IOCLReal::max);
}

bool TCO::_LessThanZero() {
  TRef<IOCLReal> value = Getvalue();
  if (!value) return false;
  const double amount = value->GetasExtended();
  return !std::isnan(amount) && amount < 0.0;
}

}  // namespace halyard
