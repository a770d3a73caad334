// Any bytes as a MIF file imported into a package, which is then resolved and printed. Only
// the XML document's errors may come out.
#include "RttiFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  fuzz::RegisterRttiOnce();
  std::string path = fuzz::InputFile("input.mif", data, size);
  TRef<TRTTIGlobals> globals = TRTTIGlobals::Create("Globals");
  auto package = MakeRef<TRTTIPackage>("input");
  bool loaded = false;
  fuzz::Guarded([&] {
    package->LoadFromMIF(path, globals);
    loaded = true;
  });
  if (loaded) {
    package->Resolve(globals);
    package->asGello();
  }
  fuzz::ClearModel(package, globals);
  return 0;
}
