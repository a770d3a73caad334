// Target platform of an executable of any of the formats the program knows.
#include "platform/DetermineExeType.h"

#include "platform/ElfUtil.h"
#include "platform/MachOutils.h"
#include "platform/PEUtil.h"

namespace halyard {

std::string GetExeTargetPlatform(const std::string& fileName) {
  // A recognised but unfamiliar header still gives a text ("unknownOSplatform-unknown"), which
  // ends the search.
  std::string platform = TPEFile::TargetPlatformAsStringForExe(fileName);
  if (platform.empty()) platform = TMachOFile::TargetPlatformAsStringForExe(fileName);
  if (platform.empty()) platform = TFATFile::TargetPlatformAsStringForExe(fileName);
  if (platform.empty()) platform = TElfFile::TargetPlatformAsStringForExe(fileName);
  return platform;
}

}  // namespace halyard
