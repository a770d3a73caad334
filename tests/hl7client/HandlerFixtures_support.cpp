// The message fixtures of the handler tests, read from tests/hl7client/data.
#include "hl7client/HandlerFixtures.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace halyard {

// Reads a fixture in binary mode so its bytes arrive unaltered, then passes them to ER7, which
// alone decides how line ends become segment ends.
std::string HandlerFixture(const std::string& name) {
  std::string path = HALYARD_HL7CLIENT_TEST_DIR;
  path += "/data/";
  path += name;
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << name;
  std::ostringstream text;
  text << file.rdbuf();
  return ER7(text.str());
}

// Trailing newlines go first, so "MSH\nPID\n" becomes "MSH\rPID".
std::string ER7(std::string lines) {
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  for (char& c : lines)
    if (c == '\n') c = '\r';
  return lines;
}

}  // namespace halyard
