// Tests of the rewriting of RTF documents in ED values: which OBX qualify, every message of a
// batch, the bytes of a document kept exactly, and failures that leave the document as it was.
#include "convert/HL7RTFConvertBinaryToAscii.h"

#include <gtest/gtest.h>

#include <string>

#include "ConvertTestSupport.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

using namespace std::string_literals;

const std::string kRTFBinaryToHexPicture = "{\\rtf1{\\pict\\bin2 \x01\xfe}}"s;
const std::string kRTFBinaryToHexPictureAsHex = "{\\rtf1{\\pict01fe }}";

std::string RTFBinaryToHexMessage(const std::string& obxLines) {
  return "MSH|^~\\&|A|B|C|D|2024||ORU^R01|M1|P|2.3.1\rPID|1\rOBR|1\r" + obxLines;
}

std::string RTFBinaryToHexOBX(const std::string& code, const std::string& edTypes,
                              const std::string& rtf) {
  return "OBX|1|ED|" + code + "||^" + edTypes + "^" + Base64EncodeAnsi(rtf) + "\r";
}

// The RTF of the OBX in segment line `n` (0 = the first OBX).
std::string RTFBinaryToHexDocument(const std::string& message, int n) {
  std::size_t at = 0;
  for (int k = 0; k <= n; ++k) at = message.find("\rOBX|", at + 1);
  const std::size_t end = message.find('\r', at + 1);
  const std::string line = message.substr(at + 1, end - at - 1);
  return Base64DecodeAnsi(line.substr(line.rfind('^') + 1));
}

class HL7RTFConvertBinaryToAsciiTest : public ::testing::Test {
 protected:
  TConvertTestFramework FFramework;
  THL7RTFToAsciiHexConverter FConverter;
};

TEST_F(HL7RTFConvertBinaryToAsciiTest, RewritesQualifyingDocumentsOnly) {
  struct Case {
    const char* name;
    std::string obx;
    bool rewritten;
  };
  const Case cases[] = {
      {"RTF code",
       RTFBinaryToHexOBX("RTF^Letter^L", "AP^OCTET-STREAM^Base64", kRTFBinaryToHexPicture), true},
      {"RTF as formatted text",
       RTFBinaryToHexOBX("LETTER^Letter^L", "FT^RTF^BASE64", kRTFBinaryToHexPicture), true},
      {"RTF as machine-readable text",
       RTFBinaryToHexOBX("LETTER^Letter^L", "TEXT^RTF^Base64", kRTFBinaryToHexPicture), false},
      {"another document",
       RTFBinaryToHexOBX("PDF^Letter^L", "AP^PDF^Base64", kRTFBinaryToHexPicture), false},
      {"RTF as application",
       RTFBinaryToHexOBX("LETTER^Letter^L", "AP^RTF^Base64", kRTFBinaryToHexPicture), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string result = FConverter.ConvertHL7(RTFBinaryToHexMessage(c.obx));
    EXPECT_EQ(RTFBinaryToHexDocument(result, 0),
              c.rewritten ? kRTFBinaryToHexPictureAsHex : kRTFBinaryToHexPicture);
  }
  // Text in the message itself ("A") is not a Base64 document.
  const std::string ascii =
      RTFBinaryToHexMessage("OBX|1|ED|RTF^Letter^L||^TEXT^RTF^A^{\\rtf1 x}\r");
  EXPECT_EQ(FConverter.ConvertHL7(ascii), ascii);
}

TEST_F(HL7RTFConvertBinaryToAsciiTest, KeepsTheBytesOfADocumentWithoutBinaryData) {
  // Bytes that Windows-1252 lacks (0x81, 0x8D) and a UTF-8 sequence, as they stand.
  const std::string rtf = "{\\rtf1\\ansi caf\xe9 \x81\x8d \xc3\xa9\\'e9\r\n\\par}"s;
  const std::string result = FConverter.ConvertHL7(
      RTFBinaryToHexMessage(RTFBinaryToHexOBX("RTF^Letter^L", "TEXT^RTF^Base64", rtf)));
  EXPECT_EQ(RTFBinaryToHexDocument(result, 0), rtf);
}

TEST_F(HL7RTFConvertBinaryToAsciiTest, WalksEveryMessageOfABatchAndRestoresTheSelection) {
  const std::string one = RTFBinaryToHexMessage(
      RTFBinaryToHexOBX("RTF^L^L", "TEXT^RTF^Base64", kRTFBinaryToHexPicture));
  THL7ComboBase combo;
  combo.LoadFromString("FHS|^~\\&|A\rBHS|^~\\&|A\r" + one + one + "BTS|2\rFTS|1\r");
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  decoder.SetIndividualMessages(true);
  decoder.SetMessageIndex(1);
  FConverter.Convert(decoder);
  EXPECT_TRUE(decoder.IndividualMessages());
  EXPECT_EQ(decoder.MessageIndex(), 1);
  decoder.SetIndividualMessages(false);
  const std::string text = combo.AsString();
  EXPECT_EQ(RTFBinaryToHexDocument(text, 0), kRTFBinaryToHexPictureAsHex);
  EXPECT_EQ(RTFBinaryToHexDocument(text, 1), kRTFBinaryToHexPictureAsHex);
}

TEST_F(HL7RTFConvertBinaryToAsciiTest, FailuresLeaveTheFailedDocumentAsItWas) {
  const std::string unbalanced = "{\\rtf1 a}}{b}";
  THL7ComboBase combo;
  combo.LoadFromString(RTFBinaryToHexMessage(
      RTFBinaryToHexOBX("RTF^L^L", "TEXT^RTF^Base64", kRTFBinaryToHexPicture) +
      RTFBinaryToHexOBX("RTF^L^L", "TEXT^RTF^Base64", unbalanced) +
      "OBX|3|ED|RTF^L^L||^TEXT^RTF^Base64^not*base64\r"));
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  decoder.SetIndividualMessages(true);
  decoder.SetMessageIndex(0);
  EXPECT_THROW(FConverter.Convert(decoder), EAssertionFailed);
  EXPECT_TRUE(decoder.IndividualMessages());
  const std::string text = combo.AsString();
  EXPECT_EQ(RTFBinaryToHexDocument(text, 0), kRTFBinaryToHexPictureAsHex);
  EXPECT_EQ(RTFBinaryToHexDocument(text, 1), unbalanced);
  EXPECT_THROW(FConverter.ConvertHL7(
                   RTFBinaryToHexMessage("OBX|3|ED|RTF^L^L||^TEXT^RTF^Base64^not*base64\r")),
               Exception);
}

}  // namespace
}  // namespace halyard
