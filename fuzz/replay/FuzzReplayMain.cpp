// replay <target> <corpus folder or file>...: runs every file of each folder (sorted by name,
// subfolders too) and each file named, once, through the target; 0 when all came back, 2 for an
// unknown target or a path that cannot be read. A target that aborts on a file ends the run
// there (as it stops libFuzzer), after a line naming the file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "replay/FuzzReplay.h"

namespace {

namespace fs = std::filesystem;

const halyard::fuzz::TReplayTarget* FindTarget(const char* name) {
  for (std::size_t i = 0; i < halyard::fuzz::kReplayTargetCount; ++i)
    if (std::strcmp(halyard::fuzz::kReplayTargets[i].Name, name) == 0)
      return &halyard::fuzz::kReplayTargets[i];
  return nullptr;
}

bool CollectFiles(const fs::path& path, std::vector<fs::path>& files) {
  std::error_code error;
  if (fs::is_regular_file(path, error)) {
    files.push_back(path);
    return true;
  }
  if (!fs::is_directory(path, error)) return false;
  std::vector<fs::path> found;
  for (auto it = fs::recursive_directory_iterator(path, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error)) found.push_back(it->path());
  if (error) return false;
  std::sort(found.begin(), found.end());
  files.insert(files.end(), found.begin(), found.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <target> <corpus folder or file>...\n", argv[0]);
    return 2;
  }
  const halyard::fuzz::TReplayTarget* target = FindTarget(argv[1]);
  if (!target) {
    std::fprintf(stderr, "replay: no fuzz target %s in this program\n", argv[1]);
    return 2;
  }
  std::vector<fs::path> files;
  for (int i = 2; i < argc; ++i) {
    if (!CollectFiles(argv[i], files)) {
      std::fprintf(stderr, "replay: cannot read %s\n", argv[i]);
      return 2;
    }
  }
  if (target->Initialize) {
    // libFuzzer hands the initializer the program's own arguments.
    int initArgc = 1;
    char** initArgv = argv;
    target->Initialize(&initArgc, &initArgv);
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
      std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
      return 2;
    }
    std::fprintf(stderr, "replay %s: %s (%zu bytes)\n", target->Name, file.c_str(), bytes.size());
    std::fflush(stderr);
    // A copy of its own, as libFuzzer gives: a target that reads past the end reads no neighbour.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    static std::uint8_t none = 0;
    target->Run(data.empty() ? &none : data.data(), data.size());
  }
  std::fprintf(stderr, "replay %s: %zu files, every one came back\n", target->Name, files.size());
  return 0;
}
