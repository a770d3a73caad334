#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/handlers/DORXHandler.h"

namespace halyard {
namespace {

TEST(LinkEvaluation, SecureLinksAndTrustedDomains) {
  struct Case {
    const char* domains;
    const char* link;
    bool trusted;
  };
  const Case cases[] = {
      {"", "HTTPS://anything.example/x", true},
      {"", "hTtPs://x", true},
      {"lab.example", "http://lab.example/report", true},
      {".lab.example", "http://lab.example/report", true},
      {"lab.example", "HTTP://www.lab.example:8080/r", true},
      {".lab.example", "http://a.b.lab.example", true},
      {"lab.example", "http://evillab.example/", false},
      {"lab.example", "http://LAB.example/", false},
      {"lab.example", "http://lab.example.evil.test/", false},
      {"other.test, lab.example", "http://x.lab.example/", true},
      {"lab.example", "ftp://lab.example/", false},
      {"lab.example", "mailto:someone@lab.example", false},
      {"lab.example", "/relative/lab.example", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.domains) + " " + c.link);
    TRef<TFrameworkHTMLLinkEvaulator> evaluator =
        MakeRef<TFrameworkHTMLLinkEvaulator>([&] { return std::string(c.domains); });
    std::string text = "kept";
    EXPECT_EQ(evaluator->IsLinkValid(c.link, text), c.trusted);
    EXPECT_EQ(text, "kept");
  }
  std::string text;
  EXPECT_FALSE(MakeRef<TTrustHTTPSLinkEvaulator>()->IsLinkValid("http://lab.example", text));
  EXPECT_FALSE(MakeRef<TTrustHTTPSLinkEvaulator>()->IsLinkValid(" https://lab.example", text));
  EXPECT_FALSE(MakeRef<TTrustHTTPSLinkEvaulator>()->IsLinkValid("https:/", text));
}

TEST(LinkEvaluation, ListIsReadAtEachCall) {
  std::string domains = "a.example";
  TRef<TFrameworkHTMLLinkEvaulator> evaluator =
      MakeRef<TFrameworkHTMLLinkEvaulator>([&] { return domains; });
  std::string text;
  EXPECT_TRUE(evaluator->IsLinkValid("http://a.example", text));
  domains = "b.example";
  EXPECT_FALSE(evaluator->IsLinkValid("http://a.example", text));
}

TEST(LinkEvaluation, GetLinkParameterCases) {
  const std::string dial = "action=DIAL_NUMBER&hint=Click+here+to+make+a+call.&PHONENO=0299990000";
  struct Case {
    const char* link;
    const char* name;
    bool stripQuotes;
    const char* expected;
  };
  const Case cases[] = {
      {dial.c_str(), "hint", false, "Click here to make a call."},
      {dial.c_str(), "ACTION", false, "DIAL_NUMBER"},
      {dial.c_str(), "phoneno", false, "0299990000"},
      {dial.c_str(), "absent", false, "default"},
      {"action=x&q=a%26b&q=second", "q", false, "a&b"},
      {"action=x&name=\"A & B\"", "name", false, "\"A & B\""},
      {"action=x&name=\"A & B\"", "name", true, "A & B"},
      {"action=x\r\nhint=line", "hint", false, "line"},
      {"action=x&city=Z%C3%BCrich", "city", false, "Z\xC3\xBCrich"},
      {"action=x&city=Z%FCrich", "city", false, "Z\xC3\xBCrich"},
      {"action=x&flag", "flag", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + " / " + c.name);
    EXPECT_EQ(GetLinkParameter(c.link, c.name, "default", c.stripQuotes), c.expected);
  }
}

class URIReferencePointers : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

// One result message, one order: the observation lines follow the order line.
std::string URIReferenceResult(const std::string& observations) {
  return "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
         "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
         "OBR|1||F11|DOC^Documents^L|||20260101\r" +
         observations;
}

TEST_F(URIReferencePointers, FoundAndMeasuredInTheLoadedResult) {
  const std::string plain = "OBX|1|NM|GLU^Glucose^L||5.5|mmol/L\rOBX|2|ST|A1^A one^L||a1\r";
  const std::string report =
      "OBX|2|RP|REP^Report link^L||report.pdf^&https://lab.example/files/&URI^TEXT^PDF\r";
  const std::string scan = "OBX|3|RP|IMG^Scan^L||b.png^&https://img.example/a/&URI^IM^PNG\r";
  const std::string dnsPointer =
      "OBX|1|RP|REP^Report link^L||report.pdf^&lab.example&DNS^TEXT^PDF\r";
  struct Case {
    const char* name;
    std::string observations;
    bool hasReference;
    std::int32_t indexAfterHas;
    std::int32_t textLength;
    std::int32_t indexAfterLength;
  };
  const Case cases[] = {
      {"no pointers", plain, false, 1, -1, 1},
      {"no observations", "", false, 0, -1, 0},
      {"pointer of another ID type", dnsPointer, false, 0, -1, 0},
      // "Report link: https://lab.example/files/report.pdf"
      {"one URI pointer", "OBX|1|NM|GLU^Glucose^L||5.5|mmol/L\r" + report, true, 1, 49, 1},
      // The first pointer is found, the last one ("Scan: https://img.example/a/b.png") measured.
      {"two URI pointers", "OBX|1|ST|A1^A one^L||a1\r" + report + scan +
                               "OBX|4|ST|A2^A two^L||a2\r",
       true, 1, 33, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(URIReferenceResult(c.observations));
    TRef<IOBXSequence> sequence = Supports<IOBXSequence>(access->ORX(0, 0, 0));
    ASSERT_TRUE(sequence);
    // Without observations the cursor is not moved.
    const bool moves = sequence->GetOBXCount() > 0;
    EXPECT_EQ(HasURIReference(sequence), c.hasReference);
    if (moves) {
      EXPECT_EQ(sequence->GetOBXIndex(), c.indexAfterHas);
    }
    EXPECT_EQ(URIReferenceTextLength(sequence), c.textLength);
    if (moves) {
      EXPECT_EQ(sequence->GetOBXIndex(), c.indexAfterLength);
    }
  }
  EXPECT_FALSE(HasURIReference(nullptr));
  EXPECT_EQ(URIReferenceTextLength(nullptr), -1);
}

}  // namespace
}  // namespace halyard
