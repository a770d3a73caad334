// The object string list's freeing of owned objects.
#include "util/UObjectStringList.h"

namespace halyard {

TObjectStringList::~TObjectStringList() {
  // TStringList's destructor cannot reach this class's Clear.
  if (FOwnsObjects) FreeAll();
}

void TObjectStringList::FreeAll() {
  for (int i = 0; i < Count(); ++i) {
    delete Object(i);
    SetObject(i, nullptr);
  }
}

void TObjectStringList::Clear() {
  if (FOwnsObjects) FreeAll();
  TStringList::Clear();
}

void TObjectStringList::Delete(int index) {
  if (FOwnsObjects && index >= 0 && index < Count()) {
    TObject* object = Object(index);
    SetObject(index, nullptr);
    delete object;
  }
  TStringList::Delete(index);
}

}  // namespace halyard
