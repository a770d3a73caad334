// A string list that can own the objects attached to its strings.
#pragma once

#include "core/Component.h"
#include "core/StringList.h"

namespace halyard {

// The objects attached are TObject instances (AddObject with a TObject*). An owning list frees
// an entry's object when the entry is deleted, cleared or the list destroyed.
class TObjectStringList : public TStringList {
 public:
  explicit TObjectStringList(bool ownsObjects = false) : FOwnsObjects(ownsObjects) {}
  ~TObjectStringList() override;
  TObjectStringList(const TObjectStringList&) = delete;
  TObjectStringList& operator=(const TObjectStringList&) = delete;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }

  int AddObject(std::string_view text, TObject* object) { return TStringList::AddObject(text, object); }
  TObject* Object(int index) const { return static_cast<TObject*>(Objects(index)); }

  void Clear() override;
  void Delete(int index) override;

 private:
  void FreeAll();
  bool FOwnsObjects;
};

}  // namespace halyard
