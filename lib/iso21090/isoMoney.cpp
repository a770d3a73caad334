// The behaviour of MO and CO: arithmetic on the amounts, the currency check of money.
#include <cmath>

#include "iso21090/iso_21090_datatypesImpl.h"

namespace halyard {

// ----------------------------------------------------------------------------------------------
// MO

TRef<IMO> TMO::NullResult() {
  return TRef<IMO>(CreateNullFlavor(kNullFlavorNI).get());
}

template <class F>
TRef<IMO> TMO::WithSameCurrency(const TRef<IMO>& other, const char* mismatch, F op) {
  TRef<IOCLString> currency = Getcurrency();
  if (!other || !currency) return NullResult();
  // Exact text comparison; other's absent currency raises the string's null-operand error.
  TRef<IOCLBoolean> differ = currency->_NE_(other->Getcurrency());
  if (differ && differ->GetasBoolean()) throw EOCLException(mismatch);
  TRef<IOCLReal> value = Getvalue();
  if (!value) return NullResult();
  return TRef<IMO>(CreateValued(currency, op(value, other->Getvalue())).get());
}

TRef<IMO> TMO::_PLUS_(const TRef<IMO>& other) {
  return WithSameCurrency(other, kMOPlusCurrency,
                          [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->_ADD_(y); });
}
TRef<IMO> TMO::_MINUS_(const TRef<IMO>& other) {
  return WithSameCurrency(other, kMOMinusCurrency,
                          [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->_SUBTRACT_(y); });
}
TRef<IMO> TMO::min(const TRef<IMO>& other) {
  return WithSameCurrency(other, kMOMinCurrency,
                          [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->min(y); });
}
TRef<IMO> TMO::max(const TRef<IMO>& other) {
  return WithSameCurrency(other, kMOMaxCurrency,
                          [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->max(y); });
}

TRef<IMO> TMO::_MULTIPLY_(const TRef<IREAL>& other) {
  if (!other || !Getvalue()) return NullResult();
  return TRef<IMO>(CreateValued(Getcurrency(), Getvalue()->_MULTIPLY_(other->Getvalue())).get());
}
TRef<IMO> TMO::_DIVIDE_(const TRef<IREAL>& other) {
  if (!other || !Getvalue()) return NullResult();
  return TRef<IMO>(CreateValued(Getcurrency(), Getvalue()->_DIVIDE_(other->Getvalue())).get());
}

// ----------------------------------------------------------------------------------------------
// CO

TRef<ICO> TCO::NullResult() {
  return TRef<ICO>(CreateNullFlavor(kNullFlavorNI).get());
}

template <class F>
TRef<ICO> TCO::Combine(const TRef<ICO>& other, F op) {
  TRef<IOCLReal> value = Getvalue();
  if (!other || !value) return NullResult();
  return TRef<ICO>(CreateValued(Getcode(), op(value, other->Getvalue())).get());
}

TRef<ICO> TCO::_PLUS_(const TRef<ICO>& other) {
  return Combine(other, [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->_ADD_(y); });
}
TRef<ICO> TCO::_MINUS_(const TRef<ICO>& other) {
  return Combine(other, [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->_SUBTRACT_(y); });
}
TRef<ICO> TCO::min(const TRef<ICO>& other) {
  return Combine(other, [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->min(y); });
}
TRef<ICO> TCO::max(const TRef<ICO>& other) {
  return Combine(other, [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->max(y); });
}

bool TCO::_LessThanZero() {
  TRef<IOCLReal> value = Getvalue();
  if (!value) return false;
  const double amount = value->GetasExtended();
  return !std::isnan(amount) && amount < 0.0;
}

}  // namespace halyard
