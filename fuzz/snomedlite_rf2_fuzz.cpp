// Fuzzed RF2 release files (concepts, descriptions, relationships and language, cut from the
// input at NUL bytes) staged in a fresh SNOMED Lite database and exported as RF1: only the
// program's exceptions may come out, and the import counts no more rows than the files have
// lines.
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SnomedLiteFuzzSupport.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartSnomedLiteFuzzFramework();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts(4);
  std::size_t start = 0;
  for (std::size_t part = 0; part < 4 && start <= text.size(); ++part) {
    const std::size_t end = part == 3 ? std::string::npos : text.find('\0', start);
    parts[part] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() + 1 : end + 1;
  }
  const char* defaults[] = {"id\teffectiveTime\tactive\tmoduleId\tdefinitionStatusId\n",
                            "id\teffectiveTime\tactive\tmoduleId\tconceptId\tlanguageCode\ttypeId"
                            "\tterm\tcaseSignificanceId\n",
                            "id\teffectiveTime\tactive\tmoduleId\tsourceId\tdestinationId\t"
                            "relationshipGroup\ttypeId\tcharacteristicTypeId\tmodifierId\n",
                            ""};
  std::vector<std::string> files;
  std::size_t lines = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    const std::string body = parts[part].empty() ? std::string(defaults[part]) : parts[part];
    files.push_back(fuzz::SnomedLiteFolder() + "/rf2-" + std::to_string(part) + ".txt");
    std::ofstream(files.back(), std::ios::binary | std::ios::trunc) << body;
    for (char c : body) lines += (c == '\n' || c == '\r');
    ++lines;
  }
  TRef<TSnomedLiteManager> manager = fuzz::FreshSnomedLiteManager();
  fuzz::Guarded([&] {
    const std::int32_t count = manager->ImportRF2(files[0], files[1], files[2],
                                                  parts[3].empty() ? "" : files[3]);
    if (count < 0 || static_cast<std::size_t>(count) > lines) __builtin_trap();
    manager->ExportRF1(fuzz::SnomedLiteFolder());
  });
  return 0;
}
