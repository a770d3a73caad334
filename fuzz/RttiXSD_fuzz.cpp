// Any bytes as an XML Schema imported into a package with includes and imports switched off,
// then exported again. Only the XML document's errors and the ancestor override may come out.
#include "RttiFuzzSupport.h"
#include "core/StringList.h"
#include "rtti/forms/RttiXSD.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  fuzz::RegisterRttiOnce();
  SetXSDIncludesFollowed(false);
  std::string path = fuzz::InputFile("input.xsd", data, size);
  TRef<TRTTIGlobals> globals = TRTTIGlobals::Create("Globals");
  auto package = MakeRef<TRTTIPackage>("input");
  TStringList messages;
  bool loaded = false;
  bool dotted = size % 2 == 0;
  fuzz::Guarded([&] {
    package->LoadFromXSD(path, globals, true, dotted, &messages, false);
    loaded = true;
  });
  if (loaded) package->SaveToXSD(fuzz::ScratchFolder("rtti") + "output.xsd");
  fuzz::ClearModel(package, globals);
  return 0;
}
