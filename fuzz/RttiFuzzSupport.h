// Shared pieces of the class-model file targets: the registered element kinds, a fresh globals
// per input, the input written to a scratch file for the file loaders, and the model's cycles
// broken afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "XML/RegisterXML.h"
#include "rtti/RegisterRtti.h"
#include "rtti/model/RttiGlobals.h"

namespace halyard::fuzz {

inline void RegisterRttiOnce() {
  static const bool registered = (RegisterXML(), RegisterRtti(), true);
  (void)registered;
}

// The input as the file `<scratch>/<name>`; its path.
inline std::string InputFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::string path = ScratchFolder("rtti") + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  return path;
}

// Breaks the cycles of what was read so that nothing leaks.
template <class P>
void ClearModel(const TRef<P>& package, const TRef<TRTTIGlobals>& globals) {
  if (package) package->Clear();
  if (globals) globals->Clear();
}

}  // namespace halyard::fuzz
