// The resource service: pictures and texts carried by the program.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TStream;

// Pictures and texts carried by the program (user-interface services).
class IebResource : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{02D0B2C0-C404-11D1-9376-0080C7ABAE92}";
  // Writes picture `resourceID` (picture 0 when the number is out of range) to `bitmap` as a PNG
  // file image; writes nothing when the program carries no pictures. Always returns 0.
  virtual int MacLoadBitmap(TStream& bitmap, int resourceID) = 0;
  // "&Cancel" for 22, "&OK" for 137, otherwise the number in decimal.
  virtual std::string MacLoadStr(int resourceID) = 0;
};

}  // namespace halyard
