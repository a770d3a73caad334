// Any bytes as a ".model" file read into a package. Only the readers' errors may come out; a
// document that loads writes back to a text that loads and writes back to the same text, and
// its binary form can be written.
#include <cstdlib>

#include "RttiFuzzSupport.h"
#include "core/Streams.h"
#include "rtti/forms/RttiXMLForm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  fuzz::RegisterRttiOnce();
  std::string path = fuzz::InputFile("input.model", data, size);
  TRef<TRTTIGlobals> globals = TRTTIGlobals::Create("Globals");
  auto package = MakeRef<TRTTIPackage>();
  bool loaded = false;
  fuzz::Guarded([&] {
    package->LoadFromFile(path, globals);
    loaded = true;
  });
  if (loaded) {
    TMemoryStream binary;
    package->WriteStream(binary);
    std::string first = ElementToXMLString(package);
    std::string again = fuzz::InputFile("again.model", reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
    auto reread = MakeRef<TRTTIPackage>();
    reread->LoadFromFile(again, globals);
    if (ElementToXMLString(reread) != first) std::abort();
    reread->Clear();
  }
  fuzz::ClearModel(package, globals);
  return 0;
}
