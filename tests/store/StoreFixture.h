// Test support for the settings stores: a scratch folder per test, a running client framework
// whose base directory is that folder, and a framework log that keeps the records it is sent.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace halyard {

// A folder of its own for each test, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return (FRoot / name).string(); }
  std::string Root() const { return FRoot.string() + "/"; }

  std::filesystem::path FRoot;
};

// The framework running with the scratch folder as its base directory (through the switch
// target naming <folder>/Halyard.ini) and the SQLite store registered.
class StoreFrameworkTest : public ScratchFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Extra command-line parameters; the target switch is added unless `withTarget` is false (the
  // data folder then lies under XDG_DATA_HOME inside the scratch folder).
  void StartWith(std::vector<std::string> params, bool withTarget = true);
  void Start() { StartWith({}); }
};

// The records "message = 'value'" the framework log received, in order, since the last clear.
std::vector<std::string> CapturedRecords();
void ClearCapturedRecords();

// Writes `text` to a file.
void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);

}  // namespace halyard
