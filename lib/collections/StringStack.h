// A stack of texts, each with an optional object, on a string list.
#pragma once

#include <string>
#include <string_view>

#include "core/StringList.h"

namespace halyard {

class TObject;

// Push and Pop work at the end of the list; Pop and Peek need a non-empty stack (the assertion
// "Assertion failure" otherwise). The stack does not own its objects unless Clear is told to
// free them.
class TStringStack {
 public:
  explicit TStringStack(int capacity);

  void Push(std::string_view text, TObject* object = nullptr);
  std::string Pop();
  std::string Pop(TObject*& object);
  std::string Peek() const;
  std::string Peek(TObject*& object) const;
  int Count() const { return FList.Count(); }
  bool isEmpty() const { return FList.Count() == 0; }
  // Empties the stack; with `freeObjects` the objects are freed first.
  void Clear(bool freeObjects);

 private:
  TStringList FList;
};

}  // namespace halyard
