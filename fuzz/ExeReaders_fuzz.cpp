// The ELF, PE, Mach-O and fat Mach-O readers on random file content: the platform of the file
// and its version record.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "platform/DetermineExeType.h"
#include "platform/ElfUtil.h"
#include "platform/MachOutils.h"
#include "platform/ModuleVersion.h"

using namespace halyard;

namespace {

// The readers take file names: every input is written to one scratch file of this process.
const std::string& ScratchFile() {
  static const std::string path = fuzz::ScratchFolder("fuzz-exe") + "input";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (std::FILE* f = std::fopen(ScratchFile().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  fuzz::Guarded([&] { GetExeTargetPlatform(ScratchFile()); });
  // The version record of a program file, read from its ELF section.
  fuzz::Guarded([&] { TModuleVersion(ScratchFile()).GetDisplayString(); });

  TMemoryStream stream;
  stream.WriteBuffer(data, static_cast<std::int64_t>(size));
  TElfFile elf;
  if (elf.LoadStream(0, stream)) {
    elf.TargetPlatform();
    std::string content;
    fuzz::Guarded([&] { elf.ReadSection(".halyard_version", content); });
  }
  TMachOFile macho;
  fuzz::Guarded([&] {
    if (macho.LoadStream(0, stream)) macho.TargetPlatform();
  });
  return 0;
}
