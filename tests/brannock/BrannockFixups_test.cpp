// The fix-ups made to a received message before it is written for a practice system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrannockTestSupport.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7server/HL7MessageModifier.h"
#include "routing/EMailConnections.h"
#include "support/FakeModifierFactory.h"
#include "support/FakePITConverter.h"

namespace halyard {
namespace {

// Renders a message as "PIT of <control ID>", or raises when told to.
class TBrannockFakePIT : public TFakePITConverter {
 public:
  // The flag is fixed for the converter's life, so a test chooses success or failure when it
  // installs the maker.
  explicit TBrannockFakePIT(bool fail) : FFail(fail) {}
  // The message is parsed again from the text handed over, so the control ID in the result proves
  // which message was rendered. The other two arguments are not used.
  std::string Convert(const std::string& message, std::string&, const std::string&) override {
    if (FFail) throw EQDException("no PIT today");
    THL7ComboBase combo;
    combo.LoadFromString(message);
    return "PIT of " + combo.MessageControlID();
  }

 private:
  bool FFail;
};

// Gives the tests their own suite name; everything they use comes from the base fixture.
class BrannockFixupsTest : public BrannockTest {
 protected:
};

TEST_F(BrannockFixupsTest, AMessageIsFramedAsAFileAndBatchOnce) {
  const std::string message = "MSH|^~\\&|LAB|LABFAC^1.2^ISO|APP|HOME|||ORU^R01|C1|P|2.3.1\rPID|1\r";
  const std::vector<std::string> lines = ER7SegmentLines(Process->AddHL7HeaderSegments(message));
  // Two segments go in and six lines come out: FHS, BHS, MSH, PID, BTS and FTS.
  ASSERT_EQ(lines.size(), 6u);
  // The 24 characters end just after LABFAC, the facility from MSH-4, so whatever follows it in
  // the header is left unchecked.
  EXPECT_EQ(lines[0].substr(0, 24), "FHS|^~\\&|Quandrel|LABFAC");
  EXPECT_EQ(lines[1].substr(0, 24), "BHS|^~\\&|Quandrel|LABFAC");
  EXPECT_EQ(lines[2].substr(0, 3), "MSH");
  EXPECT_EQ(lines[4].substr(0, 3), "BTS");
  EXPECT_EQ(lines[5].substr(0, 3), "FTS");
  const std::string framed = "FHS|^~\\&|OTHER|X\rBHS|^~\\&|OTHER\r" + message + "BTS|1\rFTS|1\r";
  // Text that already has its file header comes back unchanged, with the other sender's name still
  // in it and no second frame around it.
  EXPECT_EQ(Process->AddHL7HeaderSegments(framed), framed);
}

TEST_F(BrannockFixupsTest, APITRenderingIsAddedOnlyToResultsThatAreNotPITAlready) {
  SetHL72PITMaker([](const std::string&, int) { return MakeRef<TBrannockFakePIT>(false); });
  struct Case {
    const char* name;
    std::string segments;
    std::string added;  // the OBX appended, or "" for none
  };
  const std::string msh = "MSH|^~\\&|LAB|LABFAC|APP|HOME|||";
  // The new OBX takes the next number after the OBXs that count. In the fourth case the PDF and
  // HTML displays do not count, so with three OBXs present the added one is still number 2.
  const std::vector<Case> cases = {
      {"an order", msh + "ORM^O01|C1|P\rPID|1\rOBR|1\rOBX|1|ST|A^a^L||x\r", ""},
      {"a PIT result", msh + "ORU^R01|C2|P\rPID|1\rOBR|1\rOBX|1|FT|pit^PIT^L||x\r", ""},
      {"another event", msh + "ORU^R03|C3|P\rPID|1\rOBR|1\rOBX|1|ST|A^a^L||x\r", ""},
      {"displays not counted",
       msh + "ORU^R01|C4|P\rPID|1\rOBR|1\rOBX|1|ST|A^a^L||x\rOBX|2|ED|PDF^Display^AUSPDI||x\r"
             "OBX|3|ED|HTML^Display^AUSPDI||x\r",
       "OBX|2|FT|^^PIT||PIT of C4||||||F"},
      {"a discharge summary", msh + "RSD^R01|C5|P\rPID|1\rOBX|1|ST|A^a^L||x\r",
       "OBX|2|FT|^^PIT||PIT of C5||||||F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7ComboBase combo;
    Load(combo, c.segments);
    Process->AddPITSegment(combo);
    const std::vector<std::string> lines =
        ER7SegmentLines(combo.HL7Decoder().ExtractCurrentMessage());
    const std::vector<std::string> before = ER7SegmentLines(c.segments);
    if (c.added.empty()) {
      EXPECT_EQ(lines, before);
    } else {
      ASSERT_EQ(lines.size(), before.size() + 1);
      // The rendering goes in as the very last segment, after any displays.
      EXPECT_EQ(lines.back(), c.added);
    }
  }
}

TEST_F(BrannockFixupsTest, AFailedPITRenderingIsLoggedAndTheMessageKept) {
  SetHL72PITMaker([](const std::string&, int) { return MakeRef<TBrannockFakePIT>(true); });
  const std::string text = "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C1|P\rPID|1\rOBX|1|ST|A||x\r";
  THL7ComboBase combo;
  Load(combo, text);
  Process->AddPITSegment(combo);
  // The converter's exception does not leave AddPITSegment, and the message is the same to the
  // last character, with no half-built OBX.
  EXPECT_EQ(combo.AsString(), text);
  EXPECT_EQ(Log->LinesWith("TBrannockProcess.AddPITSegment").size(), 1u);
  // Without a converter installed the same: "HL7 to PIT conversion is not available".
  SetHL72PITMaker(nullptr);
  // The message and the log carry on from the first attempt, so the second failure brings the
  // count of logged lines to 2.
  Process->AddPITSegment(combo);
  EXPECT_EQ(combo.AsString(), text);
  EXPECT_EQ(Log->LinesWith("TBrannockProcess.AddPITSegment").size(), 2u);
}

TEST_F(BrannockFixupsTest, OnlyTheOutsideReferralProductLosesItsFHIRBundles) {
  // The three OBXs differ in the case of "bundle": only the exact text "FHIR Bundle" is removed,
  // so the second one stays.
  const std::string medrefer =
      "MSH|^~\\&|MEDREFER|F|APP|HOME|||REF^I12|R1|P\rRF1|1\rOBX|1|ED|B^FHIR Bundle^L||x\r"
      "OBX|2|ED|B^FHIR bundle^L||y\rOBX|3|ED|B^FHIR Bundle^L||z\r";
  const std::string other =
      "MSH|^~\\&|ELSE|F|APP|HOME|||REF^I12|R2|P\rRF1|1\rOBX|1|ED|B^FHIR Bundle^L||x\r";
  // Both messages go in as one text, so the sender has to be judged message by message: the same
  // bundle is dropped from the first and kept in the second.
  const std::vector<std::string> lines =
      ER7SegmentLines(Process->StripMEDreferFHIRSegments(medrefer + other));
  std::vector<std::string> obx;
  for (const std::string& line : lines)
    if (line.rfind("OBX", 0) == 0) obx.push_back(line.substr(0, 28));
  // The OBX that is left keeps its number 2; the set IDs are not counted afresh after the removal.
  EXPECT_EQ(obx, (std::vector<std::string>{"OBX|2|ED|B^FHIR bundle^L||y",
                                           "OBX|1|ED|B^FHIR Bundle^L||x"}));
}

TEST_F(BrannockFixupsTest, TheBase64NameIsSpelledInLowerCaseAndLogged) {
  const std::string plain = "MSH|^~\\&|LAB|F|APP|HOME|||ORU^R01|C1|P\rOBX|1|ST|A||x\r";
  // With nothing to change the text comes back identical, and the log stays empty.
  EXPECT_EQ(Process->Base64Tobase64(plain), plain);
  EXPECT_TRUE(Log->LinesWith("Base64Tobase64 - Change").empty());
  // The encoding is the fourth component of OBX-5. The first OBX has "Base64" there and is
  // changed; the second has "A" and must come through as it was.
  const std::string ed =
      "MSH|^~\\&|LAB|F|APP|HOME|||ORU^R01|C1|P\rOBX|1|ED|PDF^D^AUSPDI||^application^pdf^Base64^QQ=="
      "\r"
      "OBX|2|ED|PDF^D^AUSPDI||^text^plain^A^x\r";
  const std::string changed = Process->Base64Tobase64(ed);
  EXPECT_NE(changed.find("^application^pdf^base64^QQ=="), std::string::npos) << changed;
  EXPECT_NE(changed.find("^text^plain^A^x"), std::string::npos) << changed;
  // The change is logged once for the message.
  EXPECT_EQ(Log->LinesWith("Modified Message TBrannockProcess.Base64Tobase64 - Change Base64 to "
                           "base64")
                .size(),
            1u);
}

TEST_F(BrannockFixupsTest, TheHTMLDisplayIsAddedOnlyForTheSystemsThatShowIt) {
  auto factory = MakeRef<TFakeModifierFactory>();
  SetMessageModifierFactory(factory);
  const std::string text =
      "MSH|^~\\&|LAB|F|APP|HOME|||ORU^R01|C1|P|2.3.1\rPID|1||123||Smith^John\rOBR|1||F1|A^Test^L\r"
      "OBX|1|ST|A^a^L||x||||||F\r";
  // The added OBX is of type RP, a reference pointer, and holds the address of a report kept
  // elsewhere.
  const std::string linked = text + "OBX|2|RP|LINK^Link^L||https://x.test/r^&&URI^text^html\r";
  for (TpmsApplication application : {TpmsApplication::pmsGenie, TpmsApplication::pmsNone}) {
    factory->Application = application;
    THL7ComboBase combo;
    Load(combo, text);
    Process->AddXHTMLDisplaySegment(combo);
    EXPECT_EQ(combo.AsString(), text);
  }
  factory->Application = TpmsApplication::pmsBP;
  // The TOLVANE_MODIFIER setting picks a preset by name, so the fake factory is given one under
  // exactly that name; here it has no content.
  factory->Presets["Best Practice display"] = {};
  Set("SERVER", "TOLVANE_MODIFIER", "Best Practice display");
  // Added only beside a link to a report held elsewhere.
  THL7ComboBase plain;
  Load(plain, text);
  Process->AddXHTMLDisplaySegment(plain);
  EXPECT_EQ(plain.AsString(), text);
  THL7ComboBase combo;
  Load(combo, linked);
  Process->AddXHTMLDisplaySegment(combo);
  const std::string added = combo.HL7Decoder().ExtractCurrentMessage();
  // Only the new segment's identifier is checked, not the HTML it carries.
  EXPECT_NE(added.find("HTML^Display format in HTML^AUSPDI"), std::string::npos) << added;
}

}  // namespace
}  // namespace halyard
