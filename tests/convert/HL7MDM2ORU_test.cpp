// Tests of the document to result conversion: the segments made from the MDM, the batch
// envelopes of each form, the three forms of the display OBX (HTML through a renderer double,
// PDF through a builder double, none), and the numeric character references.
#include "convert/HL7MDM2ORU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ConvertTestSupport.h"
#include "convert/dmMDM.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// An MDM from its segments; `fields` replaces whole segments by name.
std::string HL7MDM2ORUMessage(const std::map<std::string, std::string>& replaced = {}) {
  const std::vector<std::pair<std::string, std::string>> segments = {
      {"MSH", "MSH|^~\\&|CDAAPP|LAB^1.2.3^ISO|HALYARD|GP|20240102030405||MDM^T02|MSG1|P|2.3.1"},
      {"EVN", "EVN|T02|20240101120000"},
      {"PID", "PID|1||123^^^AUSHIC^MC||SMITH^JOHN"},
      {"PV1", "PV1|1|O|||||||DRWHO^WHO^DOCTOR"},
      {"TXA", "TXA|1|CN|TX|||||20231231||||DOC-1^LABNS"},
      {"OBX", "OBX|1|ED|18842-5^Discharge summary^LN||^AP^ZIP^Base64^UEsD||||||F"}};
  std::string text;
  for (const auto& [name, segment] : segments) {
    const auto found = replaced.find(name);
    text += (found == replaced.end() ? segment : found->second) + "\r";
  }
  return text;
}

std::vector<std::string> HL7MDM2ORUSegments(const std::string& text) {
  return ER7SegmentLines(text);
}

std::vector<std::string> HL7MDM2ORUNames(const std::string& text) {
  std::vector<std::string> names;
  for (const std::string& line : HL7MDM2ORUSegments(text)) names.push_back(line.substr(0, 3));
  return names;
}

// Field `field` of the first segment named `name` (fields from 1; MSH counts its separator).
std::string HL7MDM2ORUField(const std::string& text, const std::string& name, int field) {
  for (const std::string& line : HL7MDM2ORUSegments(text)) {
    if (line.substr(0, 3) != name) continue;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t bar = line.find('|', start);
      parts.push_back(
          line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    const int at = name == "MSH" ? field - 1 : field;
    return at < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(at)] : "";
  }
  return "<no " + name + ">";
}

class HL7MDM2ORUTest : public ::testing::Test {
 protected:
  std::string Convert(const std::string& mdm, bool addOriginalOBX = false) {
    return CreateMDMToORUConverter(FRenderer, FBuilder)->ConvertMDM2ORU(mdm, false, addOriginalOBX);
  }
  void SetHTML(bool html, bool pdf) {
    FFramework.Storage->WriteBool("BRANNOCK", "CONVERT_MDM_HTML", html);
    FFramework.Storage->WriteBool("BRANNOCK", "CONVERT_MDM_PDF", pdf);
    ReleaseFrameworkConfig();
  }

  TConvertTestFramework FFramework;
  std::vector<std::string> FRendered;
  TMDMDocumentRenderer FRenderer = [this](const TRef<IMESSAGE_MDM>& mdm,
                                          TCDAPackageFiles& attachments) {
    FRendered.push_back(mdm->MSH()->GetMessage_Control_ID());
    for (const auto& [name, bytes] : FAttachments) {
      auto stream = std::make_unique<TMemoryStream>();
      stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      attachments.push_back({name, std::move(stream)});
    }
    return FPage;
  };
  std::string FPage = "<html><body><p>caf\xc3\xa9</p></body></html>";
  std::vector<std::pair<std::string, std::string>> FAttachments;
  TRef<TRecordingResultImageBuilder> FBuilder = MakeRef<TRecordingResultImageBuilder>();
};

TEST_F(HL7MDM2ORUTest, BuildsTheResultFromTheDocumentMessage) {
  SetHTML(false, false);
  const std::string oru = Convert(HL7MDM2ORUMessage());
  EXPECT_EQ(HL7MDM2ORUNames(oru),
            (std::vector<std::string>{"MSH", "PID", "PV1", "ORC", "OBR", "OBX"}));
  const std::vector<std::string> lines = HL7MDM2ORUSegments(oru);
  EXPECT_EQ(lines[0],
            "MSH|^~\\&|CDAAPP|LAB^1.2.3^ISO|HALYARD|GP|20240102030405||ORU^R01|MSG1|P|2.3.1");
  EXPECT_EQ(lines[1], "PID|1||123^^^AUSHIC^MC||SMITH^JOHN");
  EXPECT_EQ(lines[2], "PV1|1|O|||||||DRWHO^WHO^DOCTOR");
  EXPECT_EQ(lines[3], "ORC|RE||DOC-1^LAB^1.2.3^ISO|||||||||DRWHO^WHO^DOCTOR");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 1), "1");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 3), "DOC-1^LAB^1.2.3^ISO");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 4), "MDMCONVERSION^Discharge summary^L");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 7), "20240101120000");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 16), "DRWHO^WHO^DOCTOR");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 22), "20240101120000");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 24), "PHY");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 25), "F");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 27), "^^^20240101120000");
  // Neither form is on: the display OBX is ED with the document's code and no value.
  EXPECT_EQ(lines[5], "OBX|1|ED|18842-5^Discharge summary^LN||||||||F");
}

TEST_F(HL7MDM2ORUTest, FieldsFollowTheirSources) {
  SetHTML(false, false);
  struct Case {
    const char* name;
    std::map<std::string, std::string> replaced;
    const char* segment;
    int field;
    const char* expected;
  };
  const Case cases[] = {
      {"no EVN-2: TXA-8", {{"EVN", "EVN|T02"}}, "OBR", 7, "20231231"},
      {"no EVN-2, TXA-8: MSH-7",
       {{"EVN", "EVN|T02"}, {"TXA", "TXA|1|CN|TX"}},
       "OBR",
       22,
       "20240102030405"},
      {"no dates: the quantity's start",
       {{"EVN", "EVN|T02"}, {"TXA", "TXA|1|CN|TX"}},
       "OBR",
       27,
       "^^^20240102030405"},
      {"blank title",
       {{"OBX", "OBX|1|ED|X^   ^LN||^AP^ZIP^Base64^UEsD"}},
       "OBR",
       4,
       "MDMCONVERSION^CDA^L"},
      {"no title", {{"OBX", "OBX|1|ED|X||^AP^ZIP^Base64^UEsD"}}, "OBR", 4, "MDMCONVERSION^CDA^L"},
      {"title kept untrimmed",
       {{"OBX", "OBX|1|ED|X^ Letter ^LN||^AP^ZIP^Base64^UEsD"}},
       "OBR",
       4,
       "MDMCONVERSION^ Letter ^L"},
      {"structure named",
       {{"MSH", "MSH|^~\\&|A|LAB^1.2.3^ISO|B|C|2024||MDM^T02^MDM_T02|M|P|2.4"}},
       "MSH",
       9,
       "ORU^R01^ORU_R01"},
      {"no facility", {{"MSH", "MSH|^~\\&|A||B|C|2024||MDM^T02|M|P|2.3.1"}}, "ORC", 3, "DOC-1"},
      {"no consulting doctor", {{"PV1", "PV1|1|O"}}, "ORC", 12, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HL7MDM2ORUField(Convert(HL7MDM2ORUMessage(c.replaced)), c.segment, c.field),
              c.expected);
  }
  // Without a document number, a new GUID, with the facility as its namespace.
  const std::string oru = Convert(HL7MDM2ORUMessage({{"TXA", "TXA|1|CN|TX"}}));
  const std::string filler = HL7MDM2ORUField(oru, "ORC", 3);
  ASSERT_EQ(filler.size(), 36u + std::string("^LAB^1.2.3^ISO").size()) << filler;
  EXPECT_EQ(filler.substr(8, 1) + filler.substr(13, 1) + filler.substr(36), "--^LAB^1.2.3^ISO");
  EXPECT_EQ(filler, UpperCase(filler));
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBR", 3), filler);
}

TEST_F(HL7MDM2ORUTest, OriginalOBXComesFirstWhenAskedFor) {
  SetHTML(false, false);
  const std::string oru =
      Convert(HL7MDM2ORUMessage(
                  {{"OBX", "OBX|7|ED|18842-5^Discharge summary^LN||^AP^ZIP^Base64^UEsD||||||F"}}),
              true);
  EXPECT_EQ(HL7MDM2ORUNames(oru),
            (std::vector<std::string>{"MSH", "PID", "PV1", "ORC", "OBR", "OBX", "OBX"}));
  const std::vector<std::string> lines = HL7MDM2ORUSegments(oru);
  EXPECT_EQ(lines[5], "OBX|1|ED|18842-5^Discharge summary^LN||^AP^ZIP^Base64^UEsD||||||F");
  EXPECT_EQ(lines[6].substr(0, 6), "OBX|2|");
}

TEST_F(HL7MDM2ORUTest, EachFormWritesOneEnvelopeAtMost) {
  SetHTML(false, false);
  TRef<IConvertMDM2ORU> converter = CreateMDMToORUConverter(FRenderer, FBuilder);
  const std::string withHeaders = converter->ConvertMDM2ORU(HL7MDM2ORUMessage(), true, false);
  EXPECT_EQ(HL7MDM2ORUNames(withHeaders),
            (std::vector<std::string>{"FHS", "BHS", "MSH", "PID", "PV1", "ORC", "OBR", "OBX", "BTS",
                                      "FTS"}));
  THL7ComboBase combo;
  combo.LoadFromString(withHeaders);
  converter->ConvertMDM2ORU(HL7MDM2ORUMessage(), combo, true, false);
  const std::vector<std::string> names = HL7MDM2ORUNames(combo.AsString());
  EXPECT_EQ(std::count(names.begin(), names.end(), "FHS"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "BHS"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "MSH"), 2);
  // A refused MDM appends nothing after the envelope it may have begun.
  THL7ComboBase empty;
  ExpectRaises<EHL7ResponseException>(
      [&] { converter->ConvertMDM2ORU(std::string(), empty, false, false); }, kNoResults);
  EXPECT_EQ(empty.AsString(), "");
}

TEST_F(HL7MDM2ORUTest, HTMLFormCarriesTheRenderedPageWithItsFilesInjectedWhenAllowed) {
  SetHTML(true, true);
  FPage = "<html><body><img src=\"logo.png\"/><a href=\"report.pdf\">r</a></body></html>";
  FAttachments = {{"logo.png", "PNGBYTES"}, {"report.pdf", "%PDF-1.4"}};
  struct Case {
    const char* name;
    bool inlineImages;
    bool detach;
    bool withFiles;
    bool injected;
  };
  const Case cases[] = {
      {"files, defaults", true, true, true, true},
      {"no files", true, true, false, false},
      {"detached without images", false, true, true, false},
      {"images off, not detached", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFramework.Storage->WriteBool("SERVER", "INLINE_HTML_IMAGES", c.inlineImages);
    FFramework.Storage->WriteBool("SERVER", "DETACH_HTML_DISPLAY", c.detach);
    ReleaseFrameworkConfig();
    const auto files = FAttachments;
    if (!c.withFiles) FAttachments.clear();
    const std::string oru = Convert(HL7MDM2ORUMessage());
    FAttachments = files;
    const std::vector<std::string> lines = HL7MDM2ORUSegments(oru);
    const std::string display = lines.back();
    EXPECT_EQ(display.substr(0, display.find("||", 10)),
              "OBX|1|ED|HTML^Display format in HTML^AUSPDI");
    const std::string value = HL7MDM2ORUField(oru + "", "OBX", 5);
    EXPECT_EQ(value.substr(0, value.rfind('^')), "HALYARD^text^html^Base64");
    const std::string html = Base64DecodeAnsi(value.substr(value.rfind('^') + 1));
    EXPECT_EQ(html.find("src=\"logo.png\"") == std::string::npos, c.injected) << html;
    EXPECT_EQ(html.find("UE5HQllURVM=") != std::string::npos, c.injected) << html;
    EXPECT_EQ(HL7MDM2ORUField(oru, "OBX", 11), "F");
  }
  EXPECT_TRUE(FBuilder->Calls.empty());
}

TEST_F(HL7MDM2ORUTest, PDFFormDrawsTheDocumentAndReportsAFailedDrawing) {
  SetHTML(false, true);
  const std::string oru = Convert(HL7MDM2ORUMessage());
  EXPECT_EQ(FBuilder->Calls, (std::vector<std::string>{"MDM"}));
  EXPECT_TRUE(FRendered.empty());
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBX", 3), "PDF^Display in PDF Format^AUSPDI");
  EXPECT_EQ(HL7MDM2ORUField(oru, "OBX", 5), "HALYARD^AP^PDF^Base64^" + Base64EncodeAnsi("%PDF-1"));

  FBuilder->Failure = "drawing failed";
  TRef<IConvertMDM2ORU> converter = CreateMDMToORUConverter(FRenderer, FBuilder);
  THL7ComboBase combo;
  ExpectRaises<EQDException>(
      [&] { converter->ConvertMDM2ORU(HL7MDM2ORUMessage(), combo, false, false); },
      "drawing failed");
  // What was made before the drawing stays for the caller to discard.
  EXPECT_EQ(HL7MDM2ORUNames(combo.AsString()),
            (std::vector<std::string>{"MSH", "PID", "PV1", "ORC", "OBR", "OBX"}));
}

TEST(HL7MDM2ORUEntities, NonASCIICharactersBecomeReferences) {
  struct Case {
    std::string text;
    std::string decimal;
    std::string hex;
  };
  const Case cases[] = {
      {"plain <b>ASCII</b> & \x7f", "plain <b>ASCII</b> & \x7f", "plain <b>ASCII</b> & \x7f"},
      {"caf\xc3\xa9", "caf&#233;", "caf&#xe9;"},
      {"\xe2\x82\xac", "&#8364;", "&#x20ac;"},
      {"\xf0\x9f\x98\x80!", "&#128512;!", "&#x1f600;!"},
      // A lone high surrogate written as three bytes (CESU-style) is its own code unit.
      {"x\xed\xa0\xbd", "x&#55357;", "x&#xd83d;"},
      // A CESU-style pair is the character it encodes.
      {"\xed\xa0\xbd\xed\xb8\x80", "&#128512;", "&#x1f600;"},
      // Other ill-formed bytes: the replacement character, byte by byte.
      {"a\xff\xc3", "a&#65533;&#65533;", "a&#xfffd;&#xfffd;"},
      {"\xc0\xaf", "&#65533;&#65533;", "&#xfffd;&#xfffd;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EncodeNonASCIIAsHTMLEntities(c.text, false), c.decimal);
    EXPECT_EQ(EncodeNonASCIIAsHTMLEntities(c.text, true), c.hex);
  }
}

}  // namespace
}  // namespace halyard
