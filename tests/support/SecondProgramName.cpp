// This test program started again from a second name of its file.
#include "support/SecondProgramName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

// Lets a test start its own executable under another path, running just the filtered tests, and
// lets that child swap the file it runs from. The parent's file name is left alone because the
// child resolves /proc/self/exe to the second name.
extern char** environ;

namespace halyard {

std::unique_ptr<TChildProcess> StartUnderSecondName(const std::string& path,
                                                    const std::string& filter,
                                                    const std::vector<std::string>& variables) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::error_code error;
  // A hard link cannot cross file systems; the copy covers that case and throws if it fails too.
  std::filesystem::create_hard_link(self, path, error);
  if (error) std::filesystem::copy_file(self, path);
  TSpawnRequest request;
  request.Arguments = {path, "--gtest_filter=" + filter};
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
  environment.insert(environment.end(), variables.begin(), variables.end());
  request.Environment = environment;
  request.Capture = true;
  return std::make_unique<TChildProcess>(request);
}

void ReplaceOwnProgramFile() {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string fresh = self + ".new";
  {
    std::ofstream file(fresh, std::ios::binary);
    file << "#!/bin/sh\n";
  }
  // Renaming swaps only the directory entry, so the running process keeps its old file contents.
  ASSERT_EQ(std::rename(fresh.c_str(), self.c_str()), 0) << self;
}

}  // namespace halyard
