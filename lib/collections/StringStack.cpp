// A stack of texts with optional objects.
#include "collections/StringStack.h"

#include "core/Component.h"
#include "core/Exception.h"

namespace halyard {

TStringStack::TStringStack(int capacity) { FList.SetCapacity(capacity); }

void TStringStack::Push(std::string_view text, TObject* object) { FList.AddObject(text, object); }

std::string TStringStack::Pop() {
  // The object pointer is dropped here, not freed, so a caller that must free the object needs the
  // other overload.
  TObject* object = nullptr;
  return Pop(object);
}

std::string TStringStack::Pop(TObject*& object) {
  // Peek asserts that the stack is not empty and copies the text out before the entry is deleted.
  std::string text = Peek(object);
  FList.Delete(FList.Count() - 1);
  return text;
}

std::string TStringStack::Peek() const {
  TObject* object = nullptr;
  return Peek(object);
}

std::string TStringStack::Peek(TObject*& object) const {
  HALYARD_ASSERT(!isEmpty(), "Assertion failure");
  int last = FList.Count() - 1;
  object = static_cast<TObject*>(FList.Objects(last));
  return FList[last];
}

void TStringStack::Clear(bool freeObjects) {
  // Deleting null does nothing, so entries without an object are fine, but an object may be on the
  // stack only once.
  if (freeObjects)
    for (int index = 0; index < FList.Count(); ++index)
      delete static_cast<TObject*>(FList.Objects(index));
  FList.Clear();
}

}  // namespace halyard
