// Archetypes in the published ADL 1.4 form: the header's fields, language attributes, strings
// over several lines, slots with node ids, the ontology's bindings; each read, written and read
// again to the same archetype.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLParse.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {
namespace {

std::filesystem::path FixtureFolder() {
  return std::filesystem::path(HALYARD_ARCHETYPE_DATA) / ".." / "adl14";
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string WrittenADL(IArchetype& archetype) {
  TStringBuffer sb(4096, 4096);
  archetype.asADL(&sb);
  return sb.Data();
}

// Read, written, read again and written again: empty when both written texts are equal.
std::string PublishedRoundTripError(const std::string& text, std::string* written = nullptr) {
  std::string first;
  try {
    first = WrittenADL(*ParseADL(text, "Autodetect"));
  } catch (const std::exception& e) {
    return std::string("source: ") + e.what();
  }
  if (written) *written = first;
  try {
    const std::string second = WrittenADL(*ParseADL(first, "Autodetect"));
    if (second != first) return "changed:\n" + first + "\n---\n" + second;
  } catch (const std::exception& e) {
    return std::string("written: ") + e.what() + "\n" + first;
  }
  return {};
}

TEST(ADL14Parse, EveryFixtureReadsAndReadsBackFromItsWrittenForm) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(FixtureFolder()))
    if (entry.path().extension() == ".adl") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const std::string text = ReadText(file);
    EXPECT_EQ(PublishedRoundTripError(text), "") << file.filename();
  }
}

}  // namespace
}  // namespace halyard::adl
