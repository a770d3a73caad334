// The light XML tests' fixture: the library registered, and a document parsed from text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"

namespace halyard {

class XMLLiteTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterXML(); }

  static std::unique_ptr<TXMLDoc> Parse(std::string_view text, bool preserveWhitespace = false) {
    auto doc = std::make_unique<TXMLDoc>();
    doc->SetPreserveWhitespace(preserveWhitespace);
    doc->ReadFromString(text);
    return doc;
  }
};

}  // namespace halyard
