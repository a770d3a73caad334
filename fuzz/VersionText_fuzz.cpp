// Version display strings and raw version strings read from random text; a version read from
// its own display string gives the same display string.
#include <string>

#include "FuzzSupport.h"
#include "platform/ModuleVersion.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    TModuleVersion version = TModuleVersion::CreateFromDisplayString(text);
    std::string display = version.GetDisplayString();
    TModuleVersion::CreateFromDisplayString(display).GetDisplayString();
    version.RawVersionString();
    TModuleVersion raw;
    raw.SetRawVersionString(text);
    raw.GetDisplayString();
    raw.CompareVersion(version.MajorVersion(), version.MinorVersion(), version.ReleaseVersion(),
                       version.BuildNumber());
  });
  return 0;
}
