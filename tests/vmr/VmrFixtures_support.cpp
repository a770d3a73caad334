// The message fixtures of the record conversion tests, read from tests/vmr/fixtures.
#include "vmr_fixtures.h"

#include <fstream>
#include <sstream>

namespace halyard::HL7_v2_VMR_V1::test {

// Builds HL7 message text with carriage returns between the segments, either from a fixture file
// or from lines given in the test.
std::string VmrFixture(const std::string& name) {
  std::string path = HALYARD_VMR_TEST_DIR;
  path += "/fixtures/";
  path += name;
  std::ifstream file(path, std::ios::binary);
  // Not fatal: for a file that can't be opened the call goes on and returns an empty string.
  EXPECT_TRUE(file) << name;
  std::ostringstream text;
  text << file.rdbuf();
  std::string lines = text.str();
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  for (char& c : lines)
    if (c == '\n') c = '\r';
  return lines;
}

std::string VmrER7(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r") + line;
  return text;
}

}  // namespace halyard::HL7_v2_VMR_V1::test
