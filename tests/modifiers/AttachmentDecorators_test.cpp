// The attachment and link decorators: each case a message before and after.
#include "modifiers/AttachmentDecorators.h"

#include <gtest/gtest.h>

#include "ModifierTestSupport.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"

namespace halyard {
namespace {

// Ends with an OBR, so the OBX segments a case appends belong to that first report. A case starts
// a second report by adding its own "OBR|2" text.
const std::string kAttachmentTestHead =
    "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\rOBR|1||F1^Path\r";
// Puts `value` in OBX-5 and leaves OBX-4 empty. The closing carriage return lets the cases join
// segments by plain concatenation.
std::string AttachmentTestOBX(int setID, const std::string& type, const std::string& code,
                              const std::string& value) {
  return "OBX|" + std::to_string(setID) + "|" + type + "|" + code + "||" + value + "\r";
}

// CreateSingleDecorator finds its class by name, so the decorators are registered in SetUp before
// a test asks for one.
class AttachmentDecoratorsTest : public TModifierFrameworkTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
};

TEST_F(AttachmentDecoratorsTest, ChangesAttachmentsAndLinks) {
  const std::string text = AttachmentTestOBX(1, "FT", "GLU^Glucose^LN", "report");
  const std::string image = AttachmentTestOBX(2, "ED", "IMG^^L", "Lab^image^jpeg^Base64^AAAA");
  const std::string html = AttachmentTestOBX(3, "ED", "HTML^^AUSPDI", "Lab^text^html^A^x");
  const std::string query =
      AttachmentTestOBX(4, "RP", "LNK^Report^L", "42^Lab&https://lab.example/view?id=&URI");
  // An insecure link whose type is the lower-case "uri". The cases expect it replaced, so the type
  // is matched without regard to case.
  const std::string plain =
      AttachmentTestOBX(5, "RP", "LNK^Report^L", "r/7^Lab&http://lab.example/&uri");
  // The scheme is in capitals yet still counts as HTTPS, so the link is kept where insecure ones
  // are replaced.
  const std::string capitals =
      AttachmentTestOBX(6, "RP", "LNK^Report^L", "r/8^Lab&HTTPS://LAB.EXAMPLE/&URI");
  // Its type is DNS and not URI, so the conversion, replacement and removal cases all expect it
  // back unchanged.
  const std::string other = AttachmentTestOBX(7, "RP", "LNK^Report^L", "r/9^Lab&x&DNS");
  const std::string notice = std::string(kInsecureLinkNotice);
  // An FT coded PIT. In the append case it comes first in the second report, and neither it nor
  // the later FT there gains a link.
  const std::string pit = AttachmentTestOBX(1, "FT", "^^PIT", "pit");
  // After C++ unescaping each break reads \.br\, the HL7 line break, here in pairs. The https link
  // stands both before and after the text but its address is added once, and the insecure link
  // contributes the notice in place of its address.
  const std::string appended =
      "report\\.br\\\\.br\\(Copy and paste the link below into your browser)\\.br\\\\.br\\"
      "Report: https://lab.example/view?id=42\\.br\\\\.br\\Report: " +
      notice;
  struct Case {
    const char* Label;
    const char* Decorator;
    std::string Before;
    std::string After;
  };
  // Moved segments keep their set IDs: the HTML display stays OBX 3 even when it comes first. For
  // the PDF cases, JVBERi0x decodes to "%PDF-1" and is detected, while JVBERg== gives just "%PDF"
  // and is not; plain text under encoding A and undecodable Base64 are left alone. In the removal
  // case the link before the first text stays, while one in the second report goes although that
  // report has no text of its own.
  const Case cases[] = {
      {"RTF TX to AP", "TSetRTFEDSubtypeTXToAP",
       AttachmentTestOBX(1, "ED", "RTF^^AUSPDI", "Lab^TX^RTF^A^x") +
           AttachmentTestOBX(2, "ED", "RTF^^L", "Lab^TX^RTF^A^x"),
       AttachmentTestOBX(1, "ED", "RTF^^AUSPDI", "Lab^AP^RTF^A^x") +
           AttachmentTestOBX(2, "ED", "RTF^^L", "Lab^TX^RTF^A^x")},
      {"URI links to FT, the URL joined", "TConvertOBX_RP_URLToFT", text + query + other,
       text + AttachmentTestOBX(4, "FT", "LNK^Report^L", "https://lab.example/view?id=42") + other},
      {"insecure links replaced, HTTPS capitals kept", "TReplaceInsecureOBXRPLinks",
       text + query + plain + capitals + other,
       text + query + AttachmentTestOBX(5, "ST", "LNK^Report^L", notice) + capitals + other},
      // A link's value type is exactly "RP" in OBX-2's first component, escapes decoded; a
      // segment of another name is no link whatever its fields hold.
      {"insecure link's value type as the OBX reads it", "TReplaceInsecureOBXRPLinks",
       AttachmentTestOBX(1, "rp", "LNK^Report^L", "r/7^Lab&http://lab.example/&uri") +
           AttachmentTestOBX(2, "RP^x", "LNK^Report^L", "r/7^Lab&http://lab.example/&uri") +
           AttachmentTestOBX(3, "R\\T\\P", "LNK^Report^L", "r/7^Lab&http://lab.example/&uri") +
           "ZRP|1|RP|LNK||r/7^Lab&http://lab.example/&uri\r" + plain,
       AttachmentTestOBX(1, "rp", "LNK^Report^L", "r/7^Lab&http://lab.example/&uri") +
           AttachmentTestOBX(2, "ST", "LNK^Report^L", notice) +
           AttachmentTestOBX(3, "R\\T\\P", "LNK^Report^L", "r/7^Lab&http://lab.example/&uri") +
           "ZRP|1|RP|LNK||r/7^Lab&http://lab.example/&uri\r" +
           AttachmentTestOBX(5, "ST", "LNK^Report^L", notice)},
      {"HTML display moved first", "TResequence_HTML_OBX_ToFirst", text + image + html,
       html + text + image},
      {"HTML display already first", "TResequence_HTML_OBX_ToFirst", html + text + image,
       html + text + image},
      {"each report its own first place", "TResequence_HTML_OBX_ToFirst",
       text + html + "OBR|2||F2^Path\r" + image + html,
       html + text + "OBR|2||F2^Path\r" + html + image},
      {"Base64 ED untouched", "TBase64EncodeOBXED", image, image},
      {"ASCII ED re-encoded", "TBase64EncodeOBXED", html,
       AttachmentTestOBX(3, "ED", "HTML^^AUSPDI", "Lab^TEXT^HTML^Base64^eA==")},
      {"PDF detected in Base64", "TSetEDSubtypeToPDFIfEDPDFdetected",
       AttachmentTestOBX(1, "ED", "PDF^^AUSPDI", "Lab^AP^octet^base64^JVBERi0x") +
           AttachmentTestOBX(2, "ED", "PDF^^AUSPDI", "Lab^AP^octet^Base64^JVBERg==") +
           AttachmentTestOBX(3, "ED", "PDF^^AUSPDI", "Lab^AP^octet^A^%PDF-1") +
           AttachmentTestOBX(4, "ED", "PDF^^AUSPDI", "Lab^AP^octet^Base64^!!!"),
       AttachmentTestOBX(1, "ED", "PDF^^AUSPDI", "Lab^AP^PDF^base64^JVBERi0x") +
           AttachmentTestOBX(2, "ED", "PDF^^AUSPDI", "Lab^AP^octet^Base64^JVBERg==") +
           AttachmentTestOBX(3, "ED", "PDF^^AUSPDI", "Lab^AP^octet^A^%PDF-1") +
           AttachmentTestOBX(4, "ED", "PDF^^AUSPDI", "Lab^AP^octet^Base64^!!!")},
      {"links appended to their own report's text", "TAppendOBX_RP_URLToReportFT",
       query + text + query + plain + "OBR|2||F2^Path\r" + pit + capitals +
           AttachmentTestOBX(8, "FT", "T2^^L", "second"),
       query + AttachmentTestOBX(1, "FT", "GLU^Glucose^LN", appended) + query + plain +
           "OBR|2||F2^Path\r" + pit + capitals + AttachmentTestOBX(8, "FT", "T2^^L", "second")},
      {"links after the first report text dropped", "TRemoveURIRPLinkSegment",
       query + text + plain + "OBR|2||F2^Path\r" + capitals + other,
       query + text + "OBR|2||F2^Path\r" + other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // The head is added to both sides, so a decorator that disturbed MSH or the first OBR would
    // fail here too. Passing false asks for the whole message.
    EXPECT_EQ(MessageModifierFactory()
                  ->CreateSingleDecorator(kAttachmentTestHead + c.Before, c.Decorator)
                  ->HL7Response(false),
              kAttachmentTestHead + c.After);
  }
}

// Each message of a batch has its own links replaced, the envelope kept.
TEST_F(AttachmentDecoratorsTest, ReplacesTheInsecureLinksOfEveryMessageOfABatch) {
  // Differs from the secure link in the scheme alone, so a different outcome for the two can come
  // only from http against https.
  const std::string link = AttachmentTestOBX(2, "RP", "LNK^Report^L", "r/7^Lab&http://x/&URI");
  const std::string secure = AttachmentTestOBX(2, "RP", "LNK^Report^L", "r/7^Lab&https://x/&URI");
  const std::string replaced =
      AttachmentTestOBX(2, "ST", "LNK^Report^L", std::string(kInsecureLinkNotice));
  const std::string text = AttachmentTestOBX(1, "FT", "GLU^Glucose^LN", "report");
  const std::string fhs = "FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r";
  const std::string trailer = "BTS|2\rFTS|1\r";
  // The link to replace sits in the second message, so a decorator that stopped after the first
  // would leave it in place. The secure link in the first message must keep its position ahead of
  // the text.
  const std::string before = fhs + kAttachmentTestHead + secure + text + kAttachmentTestHead +
                             text + link + trailer;
  EXPECT_EQ(MessageModifierFactory()
                ->CreateSingleDecorator(before, "TReplaceInsecureOBXRPLinks")
                ->HL7Response(false),
            fhs + kAttachmentTestHead + secure + text + kAttachmentTestHead + text + replaced +
                trailer);
}

}  // namespace
}  // namespace halyard
