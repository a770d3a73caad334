// The message conversions library's one registration call.
#include "convert/RegisterConvert.h"

#include "core/LibraryRegistration.h"
#include "rtf/RegisterRTF.h"

namespace halyard {

namespace {

TLibraryRegistration gConvertRegistration;

}  // namespace

void RegisterConvert() {
  gConvertRegistration.Register([] { RegisterRTF(); });
}

}  // namespace halyard
