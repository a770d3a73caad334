// Whole letters into formatted text, against expected texts checked by eye once: a change in the
// output fails here. A differing result is written beside the test executable as
// "<letter>.actual.ft" for comparison.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "convert/RTF2QD.h"

namespace halyard::rtf2hl7 {
namespace {

std::string ReadLetterFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST(RTFLetters, ConvertAsBefore) {
  const char* letters[] = {"letter", "lo_letter", "tables", "formats", "fields", "unicode",
                           "nested", "pictures", "damaged"};
  for (const char* letter : letters) {
    SCOPED_TRACE(letter);
    const std::string rtf = ReadLetterFile(std::string(HALYARD_RTF_DATA) + "/" + letter + ".rtf");
    ASSERT_FALSE(rtf.empty());
    TRTF2QD converter({}, 85);
    converter.SetWordWrapParagraphs(true);
    const std::string text = converter.Convert(rtf);
    const std::string expected =
        ReadLetterFile(std::string(HALYARD_CONVERT_DATA) + "/" + letter + ".ft");
    if (text != expected) {
      std::ofstream(std::string(HALYARD_CONVERT_ACTUAL) + "/" + letter + ".actual.ft",
                    std::ios::binary)
          << text;
    }
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace halyard::rtf2hl7
