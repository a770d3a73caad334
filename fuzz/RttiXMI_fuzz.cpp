// Any bytes as an XMI document imported into a package, which is then exported again. Only the
// XML document's and the importer's errors may come out.
#include "RttiFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  fuzz::RegisterRttiOnce();
  std::string path = fuzz::InputFile("input.xmi", data, size);
  TRef<TRTTIGlobals> globals = TRTTIGlobals::Create("Globals");
  auto package = MakeRef<TRTTIPackage>();
  bool loaded = false;
  fuzz::Guarded([&] {
    package->LoadFromXMI(path, globals);
    loaded = true;
  });
  if (loaded) package->SaveToXMI(fuzz::ScratchFolder("rtti") + "output.xmi");
  fuzz::ClearModel(package, globals);
  return 0;
}
