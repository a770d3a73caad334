// A captured order's facilities: MSH-4 and ORC-21 always become the practice's, placer numbers
// only where their own facility is not a valid HD.
#include <gtest/gtest.h>

#include <string>

#include "collections/HDValue.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "shell_ui/CapturedOrder.h"

namespace halyard {
namespace {

// The fields of the first segment named `name` in ER7 text.
std::string SegmentOf(const std::string& text, const std::string& name) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, name.size() + 1, name + "|") == 0)
      return text.substr(start, end - start);
    start = end + 1;
  }
  return {};
}

std::string FieldOf(const std::string& segment, int field) {
  std::size_t start = 0;
  for (int skipped = 0; skipped < field; ++skipped) {
    start = segment.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return segment.substr(start, segment.find('|', start) - start);
}

TEST(CapturedOrder, PracticeFacilityFillsWhatThePrintingProgramLeftUnknown) {
  RegisterHL7();
  THL7ComboBase order;
  order.LoadFromString(
      "MSH|^~\\&|PRINTER|SOMEWHERE|LAB|LAB|20260102030405||ORM^O01|7|P|2.3.1\r"
      "PID|1||123||CITIZEN^JOHN\r"
      "ORC|NW|1234^LAB^1.2.36.1^ISO|||||||||||||||||||OLD NAME\r"
      "OBR|1|5678\r");
  FixOrderFacilities(order, MakeRef<TDefaultHD>("PRACTICE", "1.2.36.99", "ISO"));
  const std::string text = order.AsString();
  const std::string msh = SegmentOf(text, "MSH");
  const std::string orc = SegmentOf(text, "ORC");
  const std::string obr = SegmentOf(text, "OBR");
  // MSH-4 counts from the field separator, which is MSH-1.
  EXPECT_EQ(FieldOf(msh, 3), "PRACTICE^1.2.36.99^ISO") << msh;
  // ORC-2 keeps its valid facility; ORC-4 (empty) takes the practice's; ORC-21 is overwritten.
  EXPECT_EQ(FieldOf(orc, 2), "1234^LAB^1.2.36.1^ISO") << orc;
  EXPECT_EQ(FieldOf(orc, 4), "^PRACTICE^1.2.36.99^ISO") << orc;
  EXPECT_EQ(FieldOf(orc, 21), "PRACTICE") << orc;
  EXPECT_EQ(FieldOf(obr, 2), "5678^PRACTICE^1.2.36.99^ISO") << obr;
  EXPECT_EQ(SegmentOf(text, "PID"), "PID|1||123||CITIZEN^JOHN");
}

}  // namespace
}  // namespace halyard
