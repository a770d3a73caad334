/*
 * Checks the table markup that the diagnosis generator writes for single rows and for the heading
 * row. Each case renders one segment into a fresh table node and compares the whole normalised
 * markup, so an extra cell or attribute fails as well as a wrong text.
 */
#include "html/generators/ebhtmlDG1.h"

#include <gtest/gtest.h>

#include <string>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/IDG1Gen.h"
#include "html/PersonPagesTestSupport.h"

namespace halyard {
namespace {

using DiagnosisRowsTest = PersonPagesTest;

TEST_F(DiagnosisRowsTest, RowsShowCodeDateAndType) {
  const TRef<IHTMLforDG1> rows = CreateDG1HTMLGenerator();
  struct Case {
    const char* name;
    // Field 3 holds code, text and coding system, field 5 the date and field 6 the type. The
    // expected row shows the text but not the code, and 20250102 comes out day first as 2/1/2025.
    std::string dg1;
    const char* expected;
  };
  const Case cases[] = {
      {"working diagnosis with its date", "DG1|1||I10^Hypertension^I10||20250102|W",
       "<tr class=\"odd\"><td class=\"first-cell\">Hypertension</td><td>2/1/2025</td>"
       "<td align=\"center\">Working</td></tr>"},
      {"no date, an unknown type kept", "DG1|1||E11^Diabetes^I10|||X",
       "<tr class=\"odd\"><td class=\"first-cell\">Diabetes</td><td>&nbsp;</td>"
       "<td align=\"center\">X</td></tr>"},
      {"admitting, escaped text", "DG1|1||Z^A \\T\\ <b>^I10|||A",
       "<tr class=\"odd\"><td class=\"first-cell\">A &amp; &lt;b&gt;</td><td>&nbsp;</td>"
       "<td align=\"center\">Admitting</td></tr>"},
      {"final", "DG1|1||Z^Final one^I10|||F",
       "<tr class=\"odd\"><td class=\"first-cell\">Final one</td><td>&nbsp;</td>"
       "<td align=\"center\">Final</td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXMLNode table("table");
    rows->RenderDiagnosis(&table, Segment<IDG1>("DG1", c.dg1), "odd");
    EXPECT_EQ(NormaliseMarkup(table.innerHTML()), c.expected);
  }
  TXMLNode header("table");
  rows->RenderHeader(&header);
  EXPECT_EQ(NormaliseMarkup(header.innerHTML()),
            "<tr><th class=\"first-cell\">Diagnosis</th><th>Date/Time</th>"
            "<th style=\"width: 120px\">Type</th></tr>");
  TXMLNode table("table");
  // A null segment has to raise the assertion, not leave an empty row behind.
  EXPECT_THROW(rows->RenderDiagnosis(&table, nullptr, "odd"), EAssertionFailed);
}

}  // namespace
}  // namespace halyard
