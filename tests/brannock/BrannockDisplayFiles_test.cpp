// Display segments written beside the message and their OBX rewritten as links.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrannockTestSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7server/HL7MessageModifier.h"
#include "support/FakeModifierFactory.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

class BrannockDisplayFilesTest : public BrannockTest {
 protected:
  void SetUp() override {
    BrannockTest::SetUp();
    SetMessageModifierFactory(Factory);
    Process->SetBrannockConfig(Config);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    if (!fs::exists(Out.Path())) return names;
    for (const auto& entry : fs::directory_iterator(Out.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TRef<TFakeModifierFactory> Factory = MakeRef<TFakeModifierFactory>();
  TRef<TFakeBrannockConfig> Config = MakeRef<TFakeBrannockConfig>();
  ScopedFolder Out{"brannock-display"};
};

const std::string kDisplayHead =
    "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C1|P|2.3.1\rPID|1||123||Smith^John||19800101+1000\r"
    "OBR|1||F1|CXR^Chest^L\rOBX|1|FT|R^Report^L||text||||||F\r";

TEST_F(BrannockDisplayFilesTest, EachPracticeSystemDetachesTheFormatsItCannotShow) {
  Config->DetachPDF = Config->DetachHTML = Config->DetachRTF = true;
  struct Case {
    TpmsApplication application;
    std::string format;
    bool detached;
  };
  const std::vector<Case> cases = {
      {TpmsApplication::pmsMD, "PDF", false},     {TpmsApplication::pmsMD, "HTML", false},
      {TpmsApplication::pmsMD, "RTF", false},     {TpmsApplication::pmsMD, "XFDF", true},
      {TpmsApplication::pmsGenie, "RTF", true},   {TpmsApplication::pmsGenie, "PDF", false},
      {TpmsApplication::pmsGenie, "html", false}, {TpmsApplication::pmsBP, "RTF", false},
      {TpmsApplication::pmsNone, "pdf", true},    {TpmsApplication::pmsNone, "TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + " for " + std::to_string(static_cast<int>(c.application)));
    Factory->Application = c.application;
    TRef<IOBX> obx = Supports<IOBX>(
        THL7ComboBase::SegmentFromString("OBX", "OBX|2|ED|" + c.format + "^D^AUSPDI||x"));
    std::string format;
    EXPECT_EQ(Process->IsDetachableDisplaySegment(obx, format), c.detached);
    EXPECT_EQ(format, UpperCase(c.format));
  }
  Config->DetachPDF = false;
  Factory->Application = TpmsApplication::pmsNone;
  TRef<IOBX> pdf =
      Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", "OBX|2|ED|PDF^D^AUSPDI||x"));
  std::string format;
  EXPECT_FALSE(Process->IsDetachableDisplaySegment(pdf, format));
}

TEST_F(BrannockDisplayFilesTest, DetachedDataBecomesALinkInTheFormTheSystemReads) {
  Config->DetachPDF = Config->DetachHTML = true;
  const std::string pdfBytes("%PDF-1.4\n\x00\x01\xFF binary", 20);
  const std::string message =
      kDisplayHead + "OBX|2|ED|PDF^Display format in PDF^AUSPDI||^application^pdf^Base64^" +
      Base64EncodeAnsi(pdfBytes) +
      "||||||F\r"
      "OBX|3|ED|HTML^Display format in HTML^AUSPDI||^text^html^A^<p>one</p>||||||F\r"
      "OBX|4|ED|HTML^Display format in HTML^AUSPDI||^text^html^A^<p>two</p>||||||F\r"
      "OBX|5|ED|XFDF^Form^AUSPDI||^text^xml^A^<xfdf/>||||||F\r"
      "OBX|6|CE|XFDF^Form^AUSPDI||x^y||||||F\r";
  const std::string base = "Smith_John_DOB_19800101_Chest";
  const std::string textLink = "|FT|8251-1^^LN||Display version of Document in file \"" + base;
  struct Case {
    TpmsApplication application;
    bool pit;
    std::vector<std::string> files;
    std::string xfdf;  // the rewritten XFDF OBX from its OBX-2
  };
  const std::vector<Case> cases = {
      {TpmsApplication::pmsNone,
       false,
       {base + ".html", base + ".pdf", base + ".xfdf", base + "_1.html"},
       textLink + ".xfdf\" in Image folder on Server \\.br\\"},
      {TpmsApplication::pmsBP,
       false,
       {base + ".xfdf"},
       "|RP|QD_DOCUMENT^Detached Document^L||" + base + ".xfdf^&&URI^text^html"},
      {TpmsApplication::pmsBP,
       true,
       {base + ".xfdf"},
       textLink + ".xfdf\" in Image folder on Server \\.br\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xfdf);
    Factory->Application = c.application;
    Config->PIT = c.pit;
    Config->SavedFiles.Clear();
    fs::remove_all(Out.Path());
    THL7ComboBase combo;
    Load(combo, message);
    EXPECT_TRUE(Process->ProcessDisplaySegments(combo, Out.Path()));
    // The two HTML segments share a base name; the second takes the next free one.
    EXPECT_EQ(Files(), c.files);
    EXPECT_EQ(Config->SavedFiles.Count(), static_cast<int>(c.files.size()));
    const std::vector<std::string> lines =
        ER7SegmentLines(combo.HL7Decoder().ExtractCurrentMessage());
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[7].substr(5, c.xfdf.size()), c.xfdf) << lines[7];
    EXPECT_EQ(lines[8].substr(0, 22), "OBX|6|CE|XFDF^Form^AUS") << "nothing written for a CE";
    if (c.files.size() > 1) {
      const std::vector<std::uint8_t> written = LoadFileToBytes(Out.File(base + ".pdf"));
      EXPECT_EQ(std::string(written.begin(), written.end()), pdfBytes);
      EXPECT_EQ(LoadFileToString(Out.File(base + "_1.html"), std::nullopt), "<p>two</p>");
    } else {
      EXPECT_NE(lines[4].find(Base64EncodeAnsi(pdfBytes)), std::string::npos)
          << "the PDF display stays for this system";
    }
  }
}

TEST_F(BrannockDisplayFilesTest, MedicalDirectorGetsAnRTFLinkForItsOnlyOBX) {
  Factory->Application = TpmsApplication::pmsMD;
  const std::string message =
      "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C1|P|2.3.1\r"
      "PID|1||123||Smith^John\rOBR|1||F1|CXR^Chest^L\r"
      "OBX|1|ED|XFDF^Form^AUSPDI||^text^xml^A^<xfdf/>||||||F\r";
  THL7ComboBase combo;
  Load(combo, message);
  EXPECT_FALSE(Process->FilepathCreated());
  EXPECT_TRUE(Process->ProcessDisplaySegments(combo, Out.Path()));
  EXPECT_TRUE(Process->FilepathCreated());
  const std::vector<std::string> lines = ER7SegmentLines(combo.HL7Decoder().ExtractCurrentMessage());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].substr(0, 19), "OBX|1|FT|RTF^^RTF||") << lines[3];
  EXPECT_NE(lines[3].find("Display version of Document in file Smith_John_DOB__Chest.xfdf"),
            std::string::npos)
      << lines[3];
  EXPECT_EQ(lines[3].substr(19, 8), "{\\E\\rtf1") << "an RTF document";
}

}  // namespace
}  // namespace halyard
