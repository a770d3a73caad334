// The fixture of the person page tests: the result-row fixture (settings in memory, a fake
// registrar whose look-up tables a test fills) and segments read from their text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "OBXRowsTestSupport.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard {

class PersonPagesTest : public OBXRowsTest {
 protected:
  // The segment `name` read from `text` (which starts with the name).
  template <class I>
  static TRef<I> Segment(const std::string& name, const std::string& text) {
    TRef<I> segment;
    EXPECT_TRUE(THL7ComboBase::SegmentFromString(name, text, segment)) << text;
    return segment;
  }
};

// A segment with the fields given by number (1-based), the others empty.
inline std::string SegmentWith(const std::string& name, int fieldCount,
                               const std::vector<std::pair<int, std::string>>& fields) {
  std::vector<std::string> values(fieldCount);
  for (const auto& [number, value] : fields) values[number - 1] = value;
  std::string segment = name;
  for (const std::string& value : values) segment += "|" + value;
  return segment;
}

}  // namespace halyard
