#include "platform/LoadedLibrary.h"

#include <dlfcn.h>

namespace halyard {

TLoadedLibrary::TLoadedLibrary(const std::string& path)
    : FHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}

TLoadedLibrary::~TLoadedLibrary() {
  if (FHandle) dlclose(FHandle);
}

void* TLoadedLibrary::Function(const char* name) const {
  return FHandle ? dlsym(FHandle, name) : nullptr;
}

}  // namespace halyard
