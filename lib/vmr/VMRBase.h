// What a record kept in the VMR cache offers: taking the parts of another record of its class,
// and the record's own lock, held by callers that change a record other threads may be reading.
#pragma once

#include "core/ebInterfaceBase.h"
#include "ocl/OCLIntf.h"

namespace halyard {

class IVMRBase : public virtual IOCLAny {
 public:
  static constexpr TGUID kIID = GUIDLiteral("5C8E3F1A-7B2D-4E69-9A41-0D6B2C7E8F13");
  static constexpr std::string_view kInterfaceName = "IVMRBase";

  // Takes every part of `source`, a record of the same class.
  virtual void populate(const TRef<IOCLAny>& source) = 0;
  // The record's lock, re-entrant for the thread that holds it.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// "populate: %s is not a %s": a source of another class (or none).
inline constexpr const char* kVMRPopulateWrongClass = "populate: %s is not a %s";

}  // namespace halyard
