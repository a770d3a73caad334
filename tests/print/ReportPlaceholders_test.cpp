// The report templates' tag table over a fixture result: each tag's value, the built-in
// templates, unknown and unclosed tags, and the provider identifier clean-up.
#include "print/ReportPlaceholders.h"

#include <gtest/gtest.h>

#include "XML/RegisterXML.h"
#include "config/RegisterConfig.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IOBRGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard::testing {
namespace {

constexpr const char* kPlaceholderMSH =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r";

// OBR with an ordering provider, copies-to A, an entry without ID, B, and the ordering provider
// again; filler field "LN=L55"; filler order number namespace `filler`.
std::string PlaceholderOBR(const std::string& filler = "Kestle Path^2184") {
  return "OBR|1|PL1^GP|F11^" + filler +
         "|ELEC^Electrolytes^L|||20100228||||||||"
         "|2540617F^ORDERING^OLIVE^^^DR||||LN=L55||20100301|||F|||"
         "A1^ALPHA^ALICE^^^DR~^NOID^NED~B2^BRAVO^BOB^^^DR~2540617F^ORDERING^OLIVE\r";
}

class ReportPlaceholdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterXML();
    RegisterConfig();
    RegisterHL7();
    RegisterHTML();
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.Log = MakeRef<TLinesLog>();
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  void Load(const std::string& pid, const std::string& obr = PlaceholderOBR()) {
    Access = MakeRef<TdmORXHandler>();
    Access->ProcessMessage(kPlaceholderMSH + pid + obr);
    State.ORX = Access->ORX(0, 0, 0);
  }
  // The expansion of a one-line template.
  std::string Expand(const std::string& text) {
    TReportPageTemplates templates(State);
    templates.SetTemplate(TReportTemplate::Footer, text);
    return templates.Content(TReportTemplate::Footer);
  }

  TRef<IORXAccess> Access;
  TReportPrintState State;
};

constexpr const char* kPlaceholderPID =
    "PID|1||P1^^^AUTH^MR||O'BRIEN^JANE||20000301|m|||1 Long Road^^Townsville^QLD^4810\r";

TEST_F(ReportPlaceholdersTest, TagsGiveTheirValuesFromTheResultAndPrintState) {
  Load(kPlaceholderPID);
  State.CurrentXCN = FixXCNID(State.ORX->GetOBR()->GetResult_Copies_To(0));
  State.PageNumber = 2;
  State.PageCount = 3;
  const struct {
    const char* Template;
    const char* Expected;
  } cases[] = {
      {"<#PatientSex>", "Male"},
      {"<#PatientAge>", "9 years"},
      {"<#LabNo>", "L55"},
      {"<#YourRef>", "PL1"},
      {"<#URNUMBER>", ""},
      {"<#PageNumber>/<#PageCount>", "2/3"},
      {"<#CopiesToHorizontal>",
       "<span>Dr A ALPHA, </span><span>N NOID, </span><span>Dr B BRAVO</span>"},
      {"<#HIGHLIGHTCOLOUR>", "#FFFACD"},
      {"<#LABDISPLAY>", "none"},
      {"<#NoSuchTag>", "<b>NOSUCHTAG</b>"},
      {"<#pagenumber>", "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.Template), c.Expected) << c.Template;
  EXPECT_NE(Expand("<#CopyFor>").find("A1"), std::string::npos);
  EXPECT_EQ(Expand("<#CopiesToHorizontalWithoutCurrentXCN>").find("ALPHA"), std::string::npos);
}

TEST_F(ReportPlaceholdersTest, AgeAndSexEdges) {
  const struct {
    const char* Born;
    const char* Sex;
    const char* Age;
    const char* SexText;
  } cases[] = {
      {"20100228", "F", "N/A", "Female"},  // born on the observation date
      {"18800101", "U", "N/A", "U"},       // more than 119 years
      {"notadate", "", "Error in age calculation", ""},
  };
  for (const auto& c : cases) {
    Load(std::string("PID|1||P1^^^AUTH||DOE^JOHN||") + c.Born + "|" + c.Sex + "\r");
    EXPECT_EQ(Expand("<#PatientAge>"), c.Age) << c.Born;
    EXPECT_EQ(Expand("<#PatientSex>"), c.SexText) << c.Sex;
  }
}

TEST_F(ReportPlaceholdersTest, HighlightColourFollowsTheFiller) {
  const struct {
    const char* Filler;
    const char* Colour;
  } cases[] = {{"Kestle Pathology Sunshine Coast^9", "#FFFACD"},
               {"Other Lab^2184", "#E6E6FA"},
               {"Other Lab^1964", "#FDF5E6"},
               {"Other Lab^77", "#F0FFFF"}};
  for (const auto& c : cases) {
    Load(kPlaceholderPID, PlaceholderOBR(c.Filler));
    EXPECT_EQ(Expand("<#HIGHLIGHTCOLOUR>"), c.Colour) << c.Filler;
  }
  Load(kPlaceholderPID, PlaceholderOBR("kestle pathology sunshine coast^9"));
  EXPECT_EQ(Expand("<#LABDISPLAY>"), "inline");
}

TEST_F(ReportPlaceholdersTest, ReportedByNamesThePrincipalInterpreter) {
  const struct {
    const char* Interpreter;
    const char* Expected;
  } cases[] = {
      {"2540617F&INTERP&IAN&&&DR", "Dr I INTERP"},  // a provider number: initial form
      {"&INTERP&IAN", "IAN INTERP"},                // no ID number: the display name
      {"NOTANUMBER", ""},                           // an ID without a family name
      {"", ""},
  };
  for (const auto& c : cases) {
    Load(kPlaceholderPID,
         "OBR|1|PL1^GP|F11^Lab^9|ELEC^Electrolytes^L|||20100228||||||||||||||||||"
         "F|||||||" +
             std::string(c.Interpreter) + "\r");
    EXPECT_EQ(Expand("<#REPORTEDBY>"), c.Expected) << c.Interpreter;
  }
}

TEST_F(ReportPlaceholdersTest, StyleSheetTagsPullInTheLayoutOfThePaper) {
  Load(kPlaceholderPID);
  TReportPageTemplates templates(State);
  templates.SetTemplate(TReportTemplate::A4Style, "a4");
  templates.SetTemplate(TReportTemplate::CustomStyle, "custom");
  templates.SetTemplate(TReportTemplate::BaseStyle, "base");
  templates.SetTemplate(TReportTemplate::Footer, "<#StylesheetQDPrint>|<#StyleSheetChangeLayout>");
  EXPECT_EQ(templates.Content(TReportTemplate::Footer), "base\r\n|a4\r\n");
  State.PaperSize = TPaperSize::ppPathology;
  EXPECT_EQ(templates.Content(TReportTemplate::Footer), "base\r\n|custom\r\n");
}

TEST_F(ReportPlaceholdersTest, BuiltInTemplatesExpandWithoutUnknownTags) {
  Load(kPlaceholderPID);
  State.CurrentXCN = FixXCNID(State.ORX->GetOBR()->GetOrdering_Provider(0));
  TReportPageTemplates templates(State);
  const std::string header = templates.Content(TReportTemplate::Header);
  const std::string footer = templates.Content(TReportTemplate::Footer);
  EXPECT_EQ(header.find("<b>"), std::string::npos) << header;
  EXPECT_EQ(header.find("<#"), std::string::npos);
  EXPECT_NE(header.find("Kestle Pathology Report"), std::string::npos);
  EXPECT_NE(header.find("#FFFACD"), std::string::npos);
  EXPECT_NE(footer.find("2540617F"), std::string::npos) << footer;
}

TEST_F(ReportPlaceholdersTest, TemplateEndingInsideATagRaisesWithTheTag) {
  Load(kPlaceholderPID);
  try {
    Expand("<#PageNumber> then <#PageCount");
    FAIL() << "no error";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Tag not closed properly"), std::string::npos);
  }
}

TEST(ReportProviderIDs, SplitAndCleanAndCapCase) {
  EXPECT_EQ(GetProviderNo("F:Q1:A4:123456AB"), "123456AB");
  EXPECT_EQ(GetProviderNo("F:Q1:A4:12:34"), "12:34");
  EXPECT_EQ(GetProviderNo("P:Q1:123456AB"), "P:Q1:123456AB");
  EXPECT_EQ(GetProviderNo(""), "");
  EXPECT_EQ(CapCase("o'brien-smith"), "O'Brien-Smith");
  EXPECT_EQ(CapCase("DR  JOHN mcDONALD"), "Dr  John Mcdonald");
  EXPECT_THROW(FixXCNID(nullptr), Exception);
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber("F:Q1:A4:123456AB");
  xcn->SetFamilyName("SMITH");
  const TRef<IHL7XCN> fixed = FixXCNID(xcn);
  EXPECT_EQ(fixed->GetIDNumber(), "123456AB");
  EXPECT_EQ(fixed->GetFamilyName(), "SMITH");
  EXPECT_EQ(xcn->GetIDNumber(), "F:Q1:A4:123456AB");
}

}  // namespace
}  // namespace halyard::testing
