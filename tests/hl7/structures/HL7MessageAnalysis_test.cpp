// The message analyser against small hand-written messages: which kinds each message is, which
// single kind wins, batches, and the refusals.
#include "hl7/structures/HL7MessageAnalysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "util/UtilExceptions.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7OBXSignature.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "support/TestHelpers.h"
#include "hl7/HL7RegistrarFake.h"

namespace halyard {
namespace {

using enum THL7ResultType;

// Ends each segment with a carriage return, the last one included. An empty list gives an empty
// text.
std::string Message(const std::vector<std::string>& segments) {
  std::string text;
  for (const std::string& segment : segments) text += segment + "\r";
  return text;
}

// The type lands in MSH-9 and the version in MSH-12, the fields in which the document and referral
// cases differ. The type brings its own caret, as in "ORU^R01". The version goes in untouched, so
// a case can pass " 2.4 " with its blanks.
std::string MSH(const std::string& type, const std::string& version = "2.3.1") {
  return "MSH|^~\\&|LAB|NORTH|||20260101120000||" + type + "|CTRL1|P|" + version;
}

// OBR-4 identifier `service` and OBR-24 `section`.
std::string OBR(const std::string& service, const std::string& section = "") {
  // The service is the first component of OBR-4. The twenty separators after it lead from field 4
  // to field 24, so with another count the section would be read from, or lost in, a different
  // field.
  return "OBR|1|||" + service + "^Service^L" + std::string(20, '|') + section;
}

// Neither this segment nor kText gives a message a kind of its own: the "plain result" case
// further down carries both and is answered rtNone.
const std::string kPID = "PID|1||4812^^^NORTH^MR||Citizen^Jane";
const std::string kText = "OBX|1|FT|11488-4^Consult note^LN||Seen today.";

// Combo holds the message and hands out the decoder that the analyser reads. One analyser serves a
// whole test, so the kind it tested last carries over from call to call, and some tests below
// check exactly that.
class HL7MessageAnalysisTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  // Replaces the message held so far, which lets a loop over cases load one after another into the
  // same Combo.
  void Load(const std::string& text) { Combo.HL7Message().SetHL7MessageString(text); }

  THL7ComboBase Combo;
  TRef<THl7MessageAnalyser> Analyser = MakeRef<THl7MessageAnalyser>();
};

// The kinds of a case are its complete answer: a listed kind must be found and an unlisted one
// must be refused, so a tester that matches too much fails here as well as one that matches too
// little.
TEST_F(HL7MessageAnalysisTest, TellsEachKindAMessageCarries) {
  struct Case {
    const char* name;
    std::vector<std::string> segments;
    THL7ResultTypes kinds;
  };
  // The cases come in near pairs that differ in what decides. An ED value is an image with IM or
  // SD as its second component but not with AP. Codes and sections are compared with their case,
  // so "qd_tunnelled" and "rad" match nothing. A message without an OBR counts as an
  // investigation, while an OBR with an empty section does not.
  const Case cases[] = {
      {"ED image", {MSH("ORU^R01"), kPID, OBR("XR"), "OBX|1|ED|QD_IMAGE^Image^L||^IM^JPEG^Base64^AAAA"},
       {rtImage}},
      {"ED scanned document",
       {MSH("ORU^R01"), kPID, OBR("XR"), "OBX|1|ED|DOC^Scan^L||^SD^TIFF^Base64^AAAA"},
       {rtImage}},
      {"ED application is no image",
       {MSH("ORU^R01"), kPID, OBR("XR"), "OBX|1|ED|PDF^Report^L||^AP^PDF^Base64^AAAA"},
       {}},
      {"RP image in upper case",
       {MSH("ORU^R01"), kPID, OBR("XR"), "OBX|1|RP|QD_IMAGE^Image^L||img001^PACS^IMAGE^JPEG"},
       {rtImage}},
      {"RP of another type", {MSH("ORU^R01"), kPID, OBR("XR"), "OBX|1|RP|X^X^L||doc1^PACS^AP^PDF"},
       {}},
      {"tunnelled", {MSH("ORU^R01"), kPID, OBR("QD_TUNNELLED"), kText}, {rtTunnelled}},
      {"tunnelled in lower case is not", {MSH("ORU^R01"), kPID, OBR("qd_tunnelled")}, {}},
      {"document without OBR", {MSH("MDM^T02"), "EVN|T02", kPID, "TXA|1|CN"},
       {rtMDM, rtInvestigation}},
      {"referral 2.4 with blanks", {MSH("REF^I12", " 2.4 "), "RF1||P", kPID, OBR("REF")},
       {rtREF_2_4, rtREFGeneric}},
      {"referral 2.3.1", {MSH("REF^I12", "2.3.1"), "RF1||P", kPID, OBR("REF")}, {rtREFGeneric}},
      {"signature", {MSH("ORU^R01"), kPID, OBR("XR"), kText, "OBX|2|ST|AUSMD5HASH^Hash^L||0f3c"},
       {rtSignature}},
      {"signature code with another value type",
       {MSH("ORU^R01"), kPID, OBR("XR"), "OBX|1|FT|AUSMD5HASH^Hash^L||0f3c"},
       {}},
      {"file in the second OBR", {MSH("ORU^R01"), kPID, OBR("XR"), OBR("QD_FILE")}, {rtFile}},
      {"laboratory section", {MSH("ORU^R01"), kPID, OBR("FBC", "CH"), kText}, {rtInvestigation}},
      {"radiology section", {MSH("ORU^R01"), kPID, OBR("XR", "RAD"), kText}, {rtRadiology}},
      {"radiology section in lower case", {MSH("ORU^R01"), kPID, OBR("XR", "rad")}, {}},
      {"physiotherapy section", {MSH("ORU^R01"), kPID, OBR("PT", "PHY")}, {}},
      {"empty section", {MSH("ORU^R01"), kPID, OBR("XR", "")}, {}},
      {"only the first OBR's section counts",
       {MSH("ORU^R01"), kPID, OBR("FBC", "CH"), OBR("XR", "RAD")},
       {rtInvestigation}},
      {"no OBR", {MSH("ORU^R01"), kPID, kText}, {rtInvestigation}},
      {"encapsulated PIT", {MSH("ORU^PIT"), kPID, OBR("XR")}, {rtEncapsulatedPIT}},
      {"command", {MSH("ORU^R01"), kPID, OBR("CLANG_CLANG_VUDU")}, {rtCommand}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Load(Message(test.segments));
    // Starts at 0 so that rtNone is asked too; no case lists it, so it must be answered false. The
    // upper bound takes rtRadiology as the last kind, and a kind added after it would go untested
    // until the bound is moved.
    for (int kind = 0; kind <= static_cast<int>(rtRadiology); ++kind) {
      const auto resultType = static_cast<THL7ResultType>(kind);
      SCOPED_TRACE(kind);
      EXPECT_EQ(Analyser->SingleMessageContains(Combo.HL7Decoder(), resultType),
                test.kinds.Contains(resultType));
      // The question itself switches the analyser to the kind asked about, whether the answer was
      // yes or no.
      EXPECT_EQ(Analyser->EvaluationType(), resultType);
    }
  }
}

// A message can carry several kinds at once. The single answer is the lowest matching one in
// enumeration order, after the excluded kinds are left out.
TEST_F(HL7MessageAnalysisTest, SingleMessageTypeKeepsTheLowestMatchingKind) {
  struct Case {
    const char* name;
    std::vector<std::string> segments;
    THL7ResultTypes excluded;
    THL7ResultType expected;
  };
  // Matches three kinds: image by the ED value, signature by the hash and radiology by the
  // section. The first four cases exclude them one after another, so the answer moves from rtImage
  // to rtSignature to rtRadiology and ends at rtNone.
  const std::vector<std::string> imageAndSignature = {
      MSH("ORU^R01"), kPID, OBR("XR", "RAD"), "OBX|1|ED|QD_IMAGE^Image^L||^IM^JPEG^Base64^AAAA",
      "OBX|2|ST|AUSMD5HASH^Hash^L||0f3c"};
  // The order of the kinds decides, not the order of the segments: in "file before command" the
  // command stands in the first OBR and the file in the second, and rtFile still wins.
  const Case cases[] = {
      {"image before signature", imageAndSignature, {}, rtImage},
      {"signature once images are excluded", imageAndSignature, {rtImage}, rtSignature},
      {"radiology when both are excluded", imageAndSignature, {rtImage, rtSignature}, rtRadiology},
      {"none when everything matching is excluded", imageAndSignature,
       {rtImage, rtSignature, rtRadiology}, rtNone},
      {"referral 2.4 before generic", {MSH("REF^I12", "2.4"), "RF1||P", kPID, OBR("REF")}, {},
       rtREF_2_4},
      {"file before command", {MSH("ORU^R01"), kPID, OBR("CLANG_CLANG_VUDU"), OBR("QD_FILE")}, {},
       rtFile},
      {"plain result", {MSH("ORU^R01"), kPID, OBR("XR"), kText}, {}, rtNone},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Load(Message(test.segments));
    EXPECT_EQ(Analyser->SingleMessageType(Combo.HL7Decoder(), test.excluded), test.expected);
  }
}

// The testers see the fields as the segment objects read them: escapes decoded, "TX" read as
// "FT", and a segment changed after loading read as changed.
TEST_F(HL7MessageAnalysisTest, ReadsFieldsAsTheSegmentObjectsReadThem) {
  struct Case {
    const char* name;
    std::vector<std::string> segments;
    THL7ResultType expected;
  };
  const Case cases[] = {
      {"escaped section", {MSH("ORU^R01"), kPID, OBR("XR", "R\\X41\\D")}, rtRadiology},
      {"escaped service", {MSH("ORU^R01"), kPID, OBR("QD\\X5F\\FILE")}, rtFile},
      {"separator escape in the section", {MSH("ORU^R01"), kPID, OBR("XR", "R\\S\\AD")},
       rtInvestigation},
      {"TX signature read as FT",
       {MSH("ORU^R01"), kPID, OBR("XR", "RAD"), "OBX|1|TX|QD_SIGNATURE_V1^Signature^L||x"},
       rtSignature},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Load(Message(test.segments));
    EXPECT_EQ(Analyser->SingleMessageType(Combo.HL7Decoder(), {}), test.expected);
  }

  Load(Message({MSH("ORU^R01"), kPID, OBR("XR", "CH"), kText}));
  // Index 2 is the OBR, after MSH at 0 and PID at 1. The edits below go through this segment
  // object and the text is not loaded again, so a result kept from loading would give the old
  // answer.
  TRef<IOBR> obr = Supports<IOBR>(Combo.HL7Decoder().GetSegment(2));
  ASSERT_TRUE(obr);
  EXPECT_EQ(Analyser->SingleMessageType(Combo.HL7Decoder(), {}), rtInvestigation);
  obr->SetDiagnostic_Serv_Sect_ID("RAD");
  obr->GetUniversal_Service_ID()->SetIdentifier("QD_TUNNELLED");
  EXPECT_EQ(Analyser->SingleMessageType(Combo.HL7Decoder(), {}), rtTunnelled);
  // Both edits must show. The call before this one proves only the new service, because
  // rtTunnelled is lower than rtRadiology and hides the new section.
  EXPECT_TRUE(Analyser->SingleMessageContains(Combo.HL7Decoder(), rtRadiology));
}

// SingleMessageType leaves the analyser holding the tester of the last kind it tested, also when
// that tester raised.
TEST_F(HL7MessageAnalysisTest, SingleMessageTypeLeavesTheLastTestedKind) {
  Load(Message({MSH("ORU^R01"), kPID, OBR("XR", "RAD"), kText}));
  EXPECT_EQ(Analyser->SingleMessageType(Combo.HL7Decoder(), {}), rtRadiology);
  // The kinds are tested from the highest down, and a match does not end the walk: rtRadiology
  // matched, yet rtImage was tested last. A later match replaces an earlier one, which is how the
  // lowest kind wins.
  EXPECT_EQ(Analyser->EvaluationType(), rtImage);
  EXPECT_EQ(Analyser->SingleMessageType(Combo.HL7Decoder(), {rtImage, rtTunnelled}),
            rtRadiology);
  // Excluded kinds are skipped without being tested. With rtImage and rtTunnelled left out, the
  // walk ends at rtMDM.
  EXPECT_EQ(Analyser->EvaluationType(), rtMDM);
  // A marker: with all kinds excluded no tester is chosen, so rtFile must still be there after the
  // call.
  Analyser->SetEvaluationType(rtFile);
  THL7ResultTypes everything;
  // Starts at 1 because rtNone is the answer for no match and not a kind to exclude.
  for (int kind = 1; kind <= static_cast<int>(rtRadiology); ++kind)
    everything.Include(static_cast<THL7ResultType>(kind));
  EXPECT_EQ(Analyser->SingleMessageType(Combo.HL7Decoder(), everything), rtNone);
  EXPECT_EQ(Analyser->EvaluationType(), rtFile);

  Combo.HL7Message().SetHL7MessageString(Message({MSH("ORU^R01"), kPID}));
  // The text form refuses a message that does not begin with MSH or FHS, so the header is removed
  // after loading to get a scope that starts with PID.
  Combo.HL7Message().InterfacedMessage()->DeleteSegment(0);
  ASSERT_EQ(Combo.HL7Decoder().GetSegmentName(0), "PID");
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { Analyser->SingleMessageType(Combo.HL7Decoder(), {}); }, kScopeMustStartWithMSH);
  // Going down, rtREFGeneric is the first kind whose tester needs the header. It raises there, and
  // the analyser keeps it as its current kind.
  EXPECT_EQ(Analyser->EvaluationType(), rtREFGeneric);
}

// Message 0 is plain, message 1 has the radiology section and message 2 holds the file. The search
// must reach messages outside the current selection and then put that selection back.
TEST_F(HL7MessageAnalysisTest, SearchesEveryMessageOfABatchAndRestoresTheSelection) {
  Load(Message({"FHS|^~\\&|LAB", "BHS|^~\\&|LAB", MSH("ORU^R01"), kPID, OBR("XR"), kText,
                MSH("ORU^R01"), kPID, OBR("XR", "RAD"), MSH("ORU^R01"), kPID, OBR("QD_FILE"),
                "BTS|3", "FTS|1"}));
  THL7MsgTranslator& decoder = Combo.HL7Decoder();
  ASSERT_EQ(decoder.MessageCount(), 3);
  TRef<IHL7MessageAnalyser> analyser = CreateMessageAnalyser();

  decoder.SetIndividualMessages(true);
  decoder.SetMessageIndex(1);
  // Message 1 is selected but the file is in message 2, so looking at the selection alone would
  // answer false.
  EXPECT_TRUE(analyser->MessageContains(decoder, {rtFile}));
  EXPECT_TRUE(decoder.IndividualMessages());
  EXPECT_EQ(decoder.MessageIndex(), 1);
  // The selection is restored after a search that finds nothing, too.
  EXPECT_FALSE(analyser->MessageContains(decoder, {rtCommand, rtTunnelled}));
  EXPECT_EQ(decoder.MessageIndex(), 1);

  decoder.SetIndividualMessages(false);
  EXPECT_TRUE(analyser->MessageContains(Combo, {rtCommand, rtRadiology}));
  EXPECT_FALSE(decoder.IndividualMessages());
  // With individual messages switched off the decoder reports -1, and that state has to come back
  // as well.
  EXPECT_EQ(decoder.MessageIndex(), -1);

  // An empty set asks for no kind, so no message can satisfy it.
  EXPECT_FALSE(analyser->MessageContains(decoder, {}));
}

// One matching kind of the set is enough. The 2.3.1 referral is found through rtREFGeneric
// although rtREF_2_4 refuses it, as the call with rtREF_2_4 alone shows.
TEST_F(HL7MessageAnalysisTest, TextFormFindsAnyKindOfTheSet) {
  TRef<IHL7MessageAnalyser> analyser = CreateMessageAnalyser();
  const std::string ref24 = Message({MSH("REF^I12", "2.4"), "RF1||P", kPID});
  const std::string ref231 = Message({MSH("REF^I12", "2.3.1"), "RF1||P", kPID});
  EXPECT_TRUE(analyser->MessageContains(ref24, {rtREF_2_4, rtREFGeneric}));
  EXPECT_TRUE(analyser->MessageContains(ref231, {rtREF_2_4, rtREFGeneric}));
  EXPECT_FALSE(analyser->MessageContains(ref231, {rtREF_2_4}));
  EXPECT_FALSE(analyser->MessageContains(ref24, {}));
  // A text that does not load is not answered "no".
  ExpectRaises<EHL7ParserTooFewSegmentsException>(
      [&] { analyser->MessageContains(std::string(), {rtInvestigation}); },
      "Invalid Message, too few segments");
  ExpectRaises<EHL7ParserNoMSHFHSException>(
      [&] { analyser->MessageContains(Message({kPID, OBR("XR")}), {rtInvestigation}); },
      "No MSH/FHS at start of message");
}

// Adding segments one by one to the empty message avoids the check that loading a text makes, and
// so gives a scope that begins with PID.
TEST_F(HL7MessageAnalysisTest, HeaderTestersNeedAScopeStartingWithMSH) {
  IHL7Message& message = *Combo.HL7Message().InterfacedMessage();
  for (const std::string& segment : {kPID, OBR("XR", "RAD"), kText})
    message.AddNewSegmentFromString(segment);
  ASSERT_EQ(Combo.HL7Decoder().GetSegmentName(0), "PID");
  for (THL7ResultType kind : {rtMDM, rtREF_2_4, rtREFGeneric}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ExpectRaisesPrefix<EAssertionFailed>(
        [&] { Analyser->SingleMessageContains(Combo.HL7Decoder(), kind); },
        kScopeMustStartWithMSH);
    ExpectRaisesPrefix<EAssertionFailed>(
        [&] { Analyser->SingleMessageType(Combo.HL7Decoder(), {}); }, kScopeMustStartWithMSH);
  }
  // The test for an encapsulated PIT does not insist on the header; without one it just answers
  // no.
  EXPECT_FALSE(Analyser->SingleMessageContains(Combo.HL7Decoder(), rtEncapsulatedPIT));
  // Excluding the three header kinds keeps their testers from running, so the same message now
  // gets its answer from the OBR section.
  EXPECT_EQ(Analyser->SingleMessageType(Combo.HL7Decoder(), {rtMDM, rtREF_2_4, rtREFGeneric}),
            rtRadiology);
}

// A refused value must leave the analyser as it was. Both ways of choosing a kind are tried,
// SetEvaluationType and the kind passed to SingleMessageContains, and the radiology tester still
// works afterwards.
TEST_F(HL7MessageAnalysisTest, RefusesAKindOutsideTheEnumerationAndKeepsItsTester) {
  Load(Message({MSH("ORU^R01"), kPID, OBR("XR", "RAD")}));
  Analyser->SetEvaluationType(rtRadiology);
  ExpectRaisesClass([&] { Analyser->SetEvaluationType(static_cast<THL7ResultType>(12)); },
                    "Exception", kNewEvaluationType);
  ExpectRaisesClass(
      [&] { Analyser->SingleMessageContains(Combo.HL7Decoder(), static_cast<THL7ResultType>(40)); },
      "Exception", kNewEvaluationType);
  EXPECT_EQ(Analyser->EvaluationType(), rtRadiology);
  EXPECT_TRUE(Analyser->SingleMessageContains(Combo.HL7Decoder(), rtRadiology));
  EXPECT_EQ(MakeRef<THl7MessageAnalyser>()->EvaluationType(), rtNone);
}

// Identifier and value type must match as a pair, case included: "AUSETAV2" is kind 5 with ED but
// 0 with ST. The answer 0 means no signature, and "SIGNATURE_HEADER" gets it too, since a header
// is not itself a signature.
TEST_F(HL7MessageAnalysisTest, SignatureKindsNeedIdentifierAndValueType) {
  struct Case {
    const char* identifier;
    const char* valueType;
    std::int32_t kind;
  };
  const Case cases[] = {
      {"QD_SIGNATURE_V1", "FT", 1}, {"AUSETAV1", "ED", 2},       {"AUSMD5HASH", "ST", 3},
      {"AUSSHA1HASH", "ST", 4},     {"AUSETAV2", "ED", 5},       {"QD_SIGNATURE_V1", "ST", 0},
      {"AUSETAV2", "ST", 0},        {"ausmd5hash", "ST", 0},     {"QD_SIGNATURE_V2", "ED", 0},
      {"SIGNATURE_HEADER", "FT", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.identifier) + " " + test.valueType);
    // One free-standing segment seen through two interfaces: IHL7Segment takes the text, and IOBX
    // reads the fields from it.
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBX");
    Supports<IHL7Segment>(segment)->SetSegmentString(std::string("OBX|1|") + test.valueType + "|" +
                                                     test.identifier + "^Signature^L||x");
    EXPECT_EQ(OBXSignatureType(Supports<IOBX>(segment)), test.kind);
  }
}

}  // namespace
}  // namespace halyard
