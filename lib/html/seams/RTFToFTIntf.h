// The seam through which the observation display turns RTF segments into formatted text: the
// converter that lib/convert installs (RegisterConvert()).
#pragma once

#include <string>
#include <string_view>

#include "core/ebInterfaceBase.h"

namespace halyard {

// Turns an RTF letter into HL7 formatted text (CR LF lines, bold between the characters 2 and
// 3). Each call converts on its own, so any thread may call.
class IRTFToFT : public virtual IInterface {
 public:
  virtual std::string ConvertRTFToFT(std::string_view rtf) = 0;
};

// Installs the process's converter (null removes it); the previous one is released.
void SetRTFToFT(TRef<IRTFToFT> converter);
// The installed converter, or null until one is installed.
TRef<IRTFToFT> RTFToFT();

}  // namespace halyard
