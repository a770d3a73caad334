// The RTF measurement on Qt text documents, alone and behind the encapsulated-data rows.
#include "html_ui/RTFMeasurement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "core/Streams.h"
#include "html/OBXRowsTestSupport.h"
#include "html/obx/ebhtmlOBXValues.h"
#include "html_ui/RegisterHTMLUI.h"
#include "rtf/RTFExceptions.h"
#include "rtf/RTFWriter.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

std::string RTFOfParagraphs(int paragraphs) {
  std::string ft;
  for (int paragraph = 0; paragraph < paragraphs; ++paragraph)
    ft += "Paragraph " + std::to_string(paragraph) + " of the discharge letter\r\n";
  return ConvertFTToRTF(ft);
}

std::int32_t HeightOf(const std::string& rtf, std::int32_t width = kRTFMeasurementDefaultWidth) {
  TRTFMeasurement measurement;
  measurement.SetActualDisplayWidth(width);
  TStringStream stream(rtf);
  stream.SetPosition(stream.Size());
  return measurement.GetRTFHeightMeasurement(stream);
}

TEST(RTFMeasurementTest, LongerAndNarrowerDocumentsAreTaller) {
  EnsureApplication();
  const std::int32_t two = HeightOf(RTFOfParagraphs(2));
  const std::int32_t forty = HeightOf(RTFOfParagraphs(40));
  EXPECT_GT(two, 0);
  EXPECT_GT(forty, two * 10);
  EXPECT_GT(HeightOf(RTFOfParagraphs(40), 200), forty);
}

TEST(RTFMeasurementTest, RefusesWhatTheRTFLayerCannotRead) {
  EnsureApplication();
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"plain text", "Dear Doctor"},
      {"empty", ""},
      {"nested too deeply", "{\\rtf1 " + std::string(1500, '{') + "x" + std::string(1500, '}') +
                                "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(HeightOf(c.text), ERTFError);
  }
}

class HTMLUIRowsTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    OBXRowsTest::SetUp();
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(false);
    RegisterHTMLUI();
  }
  std::string EDRows(const std::string& rtf) {
    TRef<IOBXSequence> sequence =
        Group("OBX|2|ED|DOC^Letter^L||^TEXT^RTF^Base64^" + Base64EncodeAnsi(rtf) + "\r");
    sequence->SetOBXIndex(0);
    TRef<IHtmlOBXLine> line = CreateOBXLineRenderer("ED", sequence);
    TXMLNode table("table");
    std::int32_t obxIndex = 0;
    line->RenderHTML(&table, Params, obxIndex, nullptr);
    return table.innerHTML();
  }
};

TEST_F(HTMLUIRowsTest, PanelHeightsComeFromTheLayout) {
  std::vector<std::int32_t> heights;
  for (int paragraphs : {2, 40}) {
    SCOPED_TRACE(paragraphs);
    const std::string rtf = RTFOfParagraphs(paragraphs);
    const std::string rows = EDRows(rtf);
    const std::string height = "height=\"" + std::to_string(HeightOf(rtf)) + "\" width=\"700\"";
    EXPECT_NE(rows.find("name=\"wptools\""), std::string::npos) << rows;
    EXPECT_NE(rows.find(height), std::string::npos) << rows;
    heights.push_back(HeightOf(rtf));
  }
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_LT(heights[0], heights[1]);
}

TEST_F(HTMLUIRowsTest, ARefusedRTFIsABinaryDataRow) {
  const std::string rows = EDRows("{\\rtf1 " + std::string(1500, '{') + "}");
  EXPECT_EQ(rows.find("wptools"), std::string::npos) << rows;
  EXPECT_NE(rows.find("Binary Data (TEXT : RTF : Base64 : )"), std::string::npos) << rows;
  EXPECT_NE(rows.find("action=SAVE_STREAM-"), std::string::npos) << rows;
}

}  // namespace
}  // namespace halyard
