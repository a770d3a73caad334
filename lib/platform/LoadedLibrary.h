// A shared library that is already loaded into the process, found again by its path, and the
// addresses of its exported functions. It holds one reference on the library and loads nothing.
#pragma once

#include <string>

namespace halyard {

class TLoadedLibrary {
 public:
  // Finds the library loaded under `path`; Loaded() is false when none is.
  explicit TLoadedLibrary(const std::string& path);
  ~TLoadedLibrary();
  TLoadedLibrary(const TLoadedLibrary&) = delete;
  TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;

  bool Loaded() const { return FHandle != nullptr; }
  // The address of the exported function `name`; null when it is not exported or nothing is
  // loaded.
  void* Function(const char* name) const;

 private:
  void* FHandle = nullptr;
};

}  // namespace halyard
