// One text property of a generated segment class with the place it reads and writes, so that a
// single test can walk every property of every table through a round trip in ER7.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

struct THL7PropertyPlace {
  const char* Segment;
  // The property ("Patient_Name", or "Patient_Name.GivenName" for a component of a composite).
  const char* Property;
  std::int32_t Field;
  std::int32_t Component;
  std::int32_t SubComponent;
  // Read and written through an index (repeat index + 1).
  bool Indexed;
  // Shown as "<<masked>>" in debug texts.
  bool Secret;
  // Call the property on a segment object of the class; `index` is used by indexed ones only.
  std::string (*Get)(IInterface& segment, std::int32_t index);
  void (*Set)(IInterface& segment, std::int32_t index, const std::string& value);
};

}  // namespace halyard
