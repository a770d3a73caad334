// GUIDs: random version-4 identifiers and their braced text form.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {};

  bool IsEmpty() const;
  bool operator==(const TGUID& other) const;
};

// A new random (version 4) GUID.
TGUID NewGUID();
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
std::string GUIDToString(const TGUID& guid);
// Reads the braced form (either case); raises EConvertError when the text is not one.
TGUID StringToGUID(const std::string& text);

}  // namespace halyard
