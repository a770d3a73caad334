// The HTML tests' fixture: the XML and HTML libraries registered, and a whitespace-normalising
// comparison for generated markup.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "XML/RegisterXML.h"
#include "html/RegisterHTML.h"

namespace halyard {

class HTMLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterXML();
    RegisterHTML();
  }
};

// Runs of whitespace become one blank; blanks next to "<" or ">" go.
inline std::string NormaliseMarkup(std::string_view text) {
  std::string collapsed;
  bool pendingBlank = false;
  for (char ch : text) {
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
      pendingBlank = true;
      continue;
    }
    if (pendingBlank && !collapsed.empty() && collapsed.back() != '>' && ch != '<')
      collapsed += ' ';
    pendingBlank = false;
    collapsed += ch;
  }
  return collapsed;
}

}  // namespace halyard
