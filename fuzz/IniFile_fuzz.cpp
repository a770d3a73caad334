// The ini-file reader: random file content read into an in-memory ini file, then every section
// and value read back and the content written out again, to be read whole.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/StringList.h"
#include "store/IniFiles.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    TMemIniFile ini;
    ini.SetText(bytes);
    TStringList sections;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
      TStringList keys;
      ini.ReadSection(sections[i], keys);
      for (int k = 0; k < keys.Count(); ++k) {
        ini.ReadString(sections[i], keys[k], "");
        ini.ReadInteger(sections[i], keys[k], 0);
        ini.ReadBool(sections[i], keys[k], false);
      }
      TStringList values;
      ini.ReadSectionValues(sections[i], values);
    }
    TStringList lines;
    ini.GetStrings(lines);
    // What is written back is all read again: a store that saves it loses no line.
    TMemIniFile copy;
    copy.SetStrings(lines);
    if (copy.LinesLeftOut() != 0) std::abort();
  });
  return 0;
}
