// New GUIDs as bare text.
#include "util/ebGUIDText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace halyard {
namespace {

TEST(GUIDText, IsThirtySixHexDigitsAndHyphensInOneCase) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
    const char* digits;
  };
  const Case cases[] = {{"upper", NewGUIDText, "0123456789ABCDEF"},
                        {"lower", NewGUIDTextLower, "0123456789abcdef"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.make();
    ASSERT_EQ(text.size(), 36u) << text;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Hyphens at positions 9, 14, 19 and 24 counted from 1.
      if (i == 8 || i == 13 || i == 18 || i == 23)
        EXPECT_EQ(text[i], '-') << text;
      else
        EXPECT_NE(std::string(c.digits).find(text[i]), std::string::npos) << text;
    }
    EXPECT_NE(c.make(), text);
  }
}

}  // namespace
}  // namespace halyard
