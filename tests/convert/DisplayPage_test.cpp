// The result page RenderDisplayPage draws: one after another, over messages of the same and of
// other shapes and after a text the result access refuses, each page reads as the page drawn
// from a new access of its own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertTestSupport.h"
#include "convert/AddHTMLDisplaySegment.h"
#include "core/Exception.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "html/generators/ebhtmlORX.h"
#include "html/style/UHTMLDisplayParams.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

constexpr const char* kDisplayPageHead =
    "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|M1|P|2.3.1\r"
    "PID|1||123^^^LAB^MR||SMITH^JOHN||19700101|M\r";

// Two results of four observations, notes under the order and under the observations.
const std::string kDisplayPageTwoOrders =
    std::string(kDisplayPageHead) +
    "OBR|1||F1^LAB|ELEC^Electrolytes^L|||20240101||||||||||||||20240102||CH|F\r"
    "NTE|1||Sample slightly haemolysed\r"
    "OBX|1|NM|NA^Sodium^L||140|mmol/L|135-145||||F|||20240101\r"
    "NTE|1||Repeat advised\r"
    "OBX|2|NM|K^Potassium^L||5.9|mmol/L|3.5-5.2|H|||F|||20240101\r"
    "OBR|2||F2^LAB|FBC^Blood count^L|||20240101||||||||||||||20240102||HM|F\r"
    "OBX|1|ST|HB^Haemoglobin^L|1|150|g/L|130-180||||F\r"
    "OBX|2|FT|COM^Comment^L||Film \\H\\reviewed\\N\\.||||||F\r"
    "NTE|1||Second note\r"
    "NTE|2||Third note\r";

// The same shape with other values.
const std::string kDisplayPageTwoOrdersOtherValues =
    std::string(kDisplayPageHead) +
    "OBR|1||F3^LAB|LFT^Liver function^L|||20240203||||||||||||||20240204||CH|C\r"
    "NTE|1||Fasting\r"
    "OBX|1|NM|ALT^ALT^L||80|U/L|<40|H|||C|||20240203\r"
    "NTE|1||Called to the practice\r"
    "OBX|2|NM|AST^AST^L||30|U/L|<40||||F|||20240203\r"
    "OBR|2||F4^LAB|TSH^Thyroid^L|||20240203||||||||||||||20240204||CH|F\r"
    "OBX|1|SN|TSH^TSH^L||<^0.01|mU/L|0.5-4.0|L|||F\r"
    "OBX|2|TX|COM^Comment^L||Suppressed||||||F\r"
    "NTE|1||One note\r"
    "NTE|2||Another note\r";

// One order, observations with sub-IDs and none of the notes.
const std::string kDisplayPageOneOrder =
    std::string(kDisplayPageHead) +
    "OBR|1||F5^LAB|UMCS^Urine culture^L|||20240301||||||||||||||20240302||MB|P\r"
    "OBX|1|CE|ORG^Organism^L|1|ECOL^E. coli^L||||||P\r"
    "OBX|2|ST|AMP^Ampicillin^L|1|R||||||P\r"
    "OBX|3|CE|ORG^Organism^L|2|KPNE^Klebsiella^L||||||P\r"
    "OBX|4|ST|AMP^Ampicillin^L|2|S||||||P\r"
    "OBX|5|NM|WBC^Leucocytes^L||120|x10^6/L|<10|H|||P\r";

// An error reply: the access refuses it.
const std::string kDisplayPageErrorReply =
    "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ACK|M2|P|2.3.1\rMSA|AE|M1\r"
    "ERR|^^^100&Segment sequence error\r";

class DisplayPageTest : public ::testing::Test {
 protected:
  TConvertTestFramework FFramework;
};

// The page drawn from a new access of the text.
std::string DisplayPageFromNewAccess(const std::string& text) {
  TRef<IORXAccess> access = CreateORXAccess(text);
  TRef<IHTMLforORX> page = CreateORXHTMLGenerator(TpmsApplication::pmsUnknown);
  page->SetORX(access->ORX(0, 0, 0));
  return page->RenderHTML(MakeRef<THtmlDisplayParams>());
}

TEST_F(DisplayPageTest, EachResultPageReadsAsThePageOfANewAccess) {
  const std::vector<std::string> texts = {
      kDisplayPageTwoOrders,
      kDisplayPageTwoOrders,
      kDisplayPageTwoOrdersOtherValues,
      kDisplayPageOneOrder,
      kDisplayPageTwoOrders,
      kDisplayPageErrorReply,
      kDisplayPageTwoOrdersOtherValues,
      kDisplayPageOneOrder,
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& text = texts[i];
    if (text == kDisplayPageErrorReply) {
      ExpectRaises<EHL7ResponseException>(
          [&] { RenderDisplayPage("ORU", text, MakeRef<THtmlDisplayParams>()); },
          "Segment sequence error");
      continue;
    }
    const std::string expected = DisplayPageFromNewAccess(text);
    EXPECT_EQ(RenderDisplayPage("ORU", text, MakeRef<THtmlDisplayParams>()), expected);
  }
}

}  // namespace
}  // namespace halyard
