/*
 * Checks the rows written for XCN person values, from the label link to the name put in reading
 * order. Each case parses one segment, sets the group position and column span in Params, and then
 * creates and runs the renderer, since both settings are read from Params during rendering.
 */
#include "html/obx/ebhtmlOBXXCN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "html/OBXRowsTestSupport.h"

namespace halyard {
namespace {

class OBXXCNTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    OBXRowsTest::SetUp();
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(false);
  }
};

TEST_F(OBXXCNTest, PersonRows) {
  struct Case {
    const char* name;
    const char* obx;
    bool firstInGroup;
    int colSpan;
    const char* row;
  };
  const Case cases[] = {
      {"first of its group", "OBX|1|XCN|DR^Doctor in charge||123^Smith^Ann", true, 3,
       "<tr class=\"odd\"><td><a href=\"hint=CODE:DR\" class=\"hint\">Doctor in charge</a></td>"
       "<td align=\"left\" colspan=\"3\">Ann Smith</td></tr>"},
      {"later row, lower-case type, given name only", "OBX|1|xcn|DR^Doctor||^^Ann", false, 1,
       "<tr class=\"odd\"><td><a href=\"hint=CODE:DR\" class=\"hint\">&nbsp;</a></td>"
       "<td align=\"left\" colspan=\"1\">Ann </td></tr>"},
      {"names are message text", "OBX|1|XCN|D R/1^Doctor||^O<Brien^A\\T\\B", true, 6,
       "<tr class=\"odd\"><td><a href=\"hint=CODE:D+R%2F1\" class=\"hint\">Doctor</a></td>"
       "<td align=\"left\" colspan=\"6\">A&amp;B O&lt;Brien</td></tr>"},
      {"no label", "OBX|1|XCN|^Report||^Smith^Ann", true, 6, "<tr><td>Ann Smith</td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IOBXSequence> sequence = Group(std::string(c.obx) + "\r");
    sequence->SetOBXIndex(0);
    Params->GetOBXProperties()->SetFirstInGroup(c.firstInGroup);
    Params->SetColSpan(c.colSpan);
    TRef<IHtmlOBXLine> line =
        CreateOBXLineRendererForKey(sequence->GetOBX()->GetValue_Type(), sequence);
    TXMLNode table("table");
    std::int32_t obxIndex = 0;
    line->RenderHTML(&table, Params, obxIndex, nullptr);
    EXPECT_EQ(table.innerHTML(), c.row);
    // One row uses one observation, and the renderer leaves the index where it was.
    EXPECT_EQ(obxIndex, 0);
  }
}

}  // namespace
}  // namespace halyard
