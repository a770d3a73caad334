// Which kind of signature an observation carries, told by its identifier and value type. The
// security code signs and verifies these; the message analysers only ask whether there is one.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/ebInterface.h"

namespace halyard {

class IOBX;

// 1 "QD_SIGNATURE_V1" with FT, 2 "AUSETAV1" with ED, 3 "AUSMD5HASH" with ST, 4 "AUSSHA1HASH"
// with ST, 5 "AUSETAV2" with ED (OBX-3 identifier and OBX-2, both exact); 0 for anything else.
std::int32_t OBXSignatureType(const TRef<IOBX>& obx);
// The same from the identifier and value type already read.
std::int32_t OBXSignatureType(std::string_view identifier, std::string_view valueType);
// Whether some signature kind has this value type (so the identifier is worth reading).
bool IsSignatureValueType(std::string_view valueType);

}  // namespace halyard
