// Names the platform an executable file was built for, whatever its format (PE, Mach-O, fat
// Mach-O or ELF): "win64-x64", "darwin64-arm64", "SysV-64-x86_64".
#pragma once

#include <string>

namespace halyard {

// The first non-empty target platform that the PE, Mach-O, fat and ELF readers give, in that
// order; "" for a file of none of these formats. Each reader opens the file itself. Raises the
// stream's open error when the file cannot be opened, and the PE reader's error for an "MZ" file
// without its PE signature.
std::string GetExeTargetPlatform(const std::string& fileName);

}  // namespace halyard
