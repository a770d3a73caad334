// The tagged cell's counted payloads.
#include "rtti/native/NativeValue.h"

namespace halyard {

std::string_view NativeKindName(TNativeKind kind) {
  switch (kind) {
    case TNativeKind::Empty:
      return "Empty";
    case TNativeKind::Integer:
      return "Integer";
    case TNativeKind::Int64:
      return "Int64";
    case TNativeKind::Real:
      return "Real";
    case TNativeKind::Boolean:
      return "Boolean";
    case TNativeKind::String:
      return "String";
    case TNativeKind::Interface:
      return "Interface";
  }
  // Reached just for a value outside the enumerators, such as one cast from a stray number.
  return "Empty";
}

TNativeValue::TNativeValue(std::string_view text) : FKind(TNativeKind::String) {
  // A new TText starts with a count of 1, which belongs to this cell, so no AddRef follows.
  FData.Text = new TText;
  FData.Text->Value.assign(text);
}

TNativeValue::TNativeValue(IInterface* reference) {
  FData.Reference = reference;
  // A null reference leaves FKind at Empty, so Release never meets a null interface.
  if (reference) {
    FKind = TNativeKind::Interface;
    reference->_AddRef();
  }
}

std::string_view TNativeValue::AsString() const {
  return FKind == TNativeKind::String ? std::string_view(FData.Text->Value) : std::string_view();
}

void TNativeValue::AddRef() {
  if (FKind == TNativeKind::String) {
    // Relaxed order is enough, since the cell being copied already holds a count that keeps the
    // text alive.
    FData.Text->Count.fetch_add(1, std::memory_order_relaxed);
  } else if (FKind == TNativeKind::Interface) {
    FData.Reference->_AddRef();
  }
}

void TNativeValue::Release() {
  if (FKind == TNativeKind::String) {
    // fetch_sub gives the count before the subtraction, so 1 means this was the last holder.
    if (FData.Text->Count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FData.Text;
  } else if (FKind == TNativeKind::Interface) {
    FData.Reference->_Release();
  }
}

}  // namespace halyard
