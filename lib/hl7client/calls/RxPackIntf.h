// What the drug-database queries read of the drug-database client's pack lists: the kind of code
// of each pack and its key in its source.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

// One pack of a prescription's pack list.
class IRxPack : public virtual IInterface {
 public:
  virtual std::string TermType() = 0;
  virtual std::string SourcePrimaryKey() = 0;
};

// A pack list; an entry may be null.
class IRxPackList : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  virtual TRef<IRxPack> GetPack(std::int32_t index) = 0;
};

}  // namespace halyard
