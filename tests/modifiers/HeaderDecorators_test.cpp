// The header decorators over single messages and batches, whole and single-message: each case a
// message before and after.
#include "modifiers/HeaderDecorators.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "ModifierTestSupport.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "support/TestHelpers.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// FHS-11 carries the file number F1: the seven separators after LabFac lead from FHS-5 to FHS-11.
// Once that number is removed, the whole empty tail goes with it, and FHS ends at LabFac.
const std::string kFHS = "FHS|^~\\&|Lab|LabFac|||||||F1\r";
// The id lands in BHS-11, the same place F1 has in the FHS line.
std::string BHS(const std::string& id) {
  return "BHS|^~\\&|Lab|LabFac|||||||" + id + "\r";
}
// The facility goes to MSH-4, the id to MSH-10 and the sequence to MSH-13. An empty sequence ends
// the line after MSH-12 without a separator, which is also how a header with a cleared number is
// expected to look.
std::string MSH(const std::string& facility, const std::string& id, const std::string& sequence) {
  return "MSH|^~\\&|Lab|" + facility + "|PMS|Clinic|20240301||ORU^R01|" + id + "|P|2.3.1" +
         (sequence.empty() ? "" : "|" + sequence) + "\r";
}
// The filler text is OBR-3, whose second to fourth components are the namespace, universal ID and
// type that the producer cases copy to MSH-4.
std::string OBR(const std::string& filler) {
  return "OBR|1||" + filler + "\r";
}
// The count is passed in by each caller and not worked out from the messages.
std::string BTS(int count) {
  return "BTS|" + std::to_string(count) + "\r";
}
// This trailer is fixed text. The one-batch file in the first test ends with it too and expects it
// back unchanged.
const std::string kFTS = "FTS|2\r";

// The cases name their decorators as text, so the modifier classes are registered before the base
// set-up and before any test body asks a factory for one.
class HeaderDecoratorsTest : public TModifierFrameworkTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
};

// The flag in each case switches single-message mode. With true, the expected reply is the first
// message alone, without the FHS, BHS and trailer lines that surrounded it in the input.
TEST_F(HeaderDecoratorsTest, RewritesTheHeaderFieldsOfEachMessageTheChainShows) {
  // The input and its expected form grow side by side in the same loops, so a segment added to one
  // has to be added to the other.
  std::string twoBatches = kFHS;
  std::string twoBatchesCleared = "FHS|^~\\&|Lab|LabFac\r";
  // This gives two batches of three messages, with MSH-10 running B11, B12, B13, B21, B22, B23.
  for (const std::string batch : {"B1", "B2"}) {
    twoBatches += BHS(batch);
    twoBatchesCleared += "BHS|^~\\&|Lab|LabFac\r";
    for (const std::string message : {"1", "2", "3"}) {
      // MSH-13 becomes 71, 72 and 73 in both batches, so a number that survives shows up in the
      // comparison.
      twoBatches += MSH("LabFac", batch + message, "7" + message) + OBR("F^Path");
      // The sequence is the only part of the message that differs from the input. MSH-10 and the
      // OBR have to come through as they were.
      twoBatchesCleared += MSH("LabFac", batch + message, "") + OBR("F^Path");
    }
    // The trailer counts are not batch numbers: BTS and FTS are expected unchanged.
    twoBatches += BTS(3);
    twoBatchesCleared += BTS(3);
  }
  twoBatches += kFTS;
  twoBatchesCleared += kFTS;

  const std::string quandrel = "Quandrel^Quandrel^L";
  // The two messages differ in shape on purpose: the first has a three-part MSH-4 and an OBR-3
  // with a namespace only, the second a plain MSH-4 and an OBR-3 with all its parts. A write
  // therefore has to shorten one facility and extend the other.
  const std::string batch = kFHS + BHS("B1") + MSH("LabFac^1.2^ISO", "1", "71") + OBR("F^Path") +
                            MSH("Other", "2", "72") + OBR("G^Rad^2.4^DNS") + BTS(2) + kFTS;
  // The producer replaces all of MSH-4 and not just its namespace. LabFac^1.2^ISO followed by
  // F^Path^2.9^ISO and G^Rad ends as Rad, with neither 1.2 nor 2.9 left over. A namespace that is
  // empty or a single space does not count, even with a universal ID beside it, so that header
  // stays as it was. An OBR affects only the MSH it follows: in the batch the first header becomes
  // Path and the second Rad^2.4^DNS.
  ExpectDecoratorCases({
      {"batch numbers, two batches of three", "TRemoveBatchNumbers", twoBatches, false,
       twoBatchesCleared},
      {"batch numbers, first message only", "TRemoveBatchNumbers", twoBatches, true,
       MSH("LabFac", "B11", "") + OBR("F^Path")},
      {"Quandrel in every header of a batch", "TSetMSHIDToQuandrel", batch, false,
       kFHS + BHS("B1") + MSH(quandrel, "1", "71") + OBR("F^Path") + MSH(quandrel, "2", "72") +
           OBR("G^Rad^2.4^DNS") + BTS(2) + kFTS},
      {"Quandrel in the first header only", "TSetMSHIDToQuandrel", batch, true,
       MSH(quandrel, "1", "71") + OBR("F^Path")},
      {"producer: the last OBR with a namespace wins", "TSetMSHSendingFacilityToOBRValue",
       MSH("LabFac^1.2^ISO", "1", "") + OBR("F^Path^2.9^ISO") + OBR("G^Rad"), false,
       MSH("Rad", "1", "") + OBR("F^Path^2.9^ISO") + OBR("G^Rad")},
      {"producer: a blank namespace leaves MSH-4", "TSetMSHSendingFacilityToOBRValue",
       MSH("LabFac^1.2^ISO", "1", "") + OBR("F^ ^2.9^ISO") + OBR("G^^2.9^ISO"), false,
       MSH("LabFac^1.2^ISO", "1", "") + OBR("F^ ^2.9^ISO") + OBR("G^^2.9^ISO")},
      {"producer: each OBR sets its own message's MSH-4", "TSetMSHSendingFacilityToOBRValue", batch,
       false,
       kFHS + BHS("B1") + MSH("Path", "1", "71") + OBR("F^Path") + MSH("Rad^2.4^DNS", "2", "72") +
           OBR("G^Rad^2.4^DNS") + BTS(2) + kFTS},
      {"producer: first message only", "TSetMSHSendingFacilityToOBRValue", batch, true,
       MSH("Path", "1", "71") + OBR("F^Path")},
  });
}

// An MSH with the fields the fix-ups read: MSH-3 to MSH-6, MSH-8, MSH-9, MSH-12, MSH-15, MSH-16.
std::string FixupMSH(const std::string& facility, const std::string& type,
                     const std::string& version, const std::string& acks = "",
                     const std::string& security = "") {
  // The three separators after the version lead to MSH-15, so the acks text starts there and may
  // carry its own separator: "ER|  " puts ER in MSH-15 and two spaces in MSH-16. With empty acks
  // the line ends at the version.
  return "MSH|^~\\&|Lab|" + facility + "|PMS|Clinic|20240301|" + security + "|" + type + "|C1|P|" +
         version + (acks.empty() ? "" : "|||" + acks) + "\r";
}
// The service goes to OBR-4, where the title cases read and write the second component.
std::string FixupOBR(const std::string& filler, const std::string& service) {
  return "OBR|1||" + filler + "|" + service + "\r";
}

// An acknowledgement field of nothing but spaces counts as unvalued. With " |" MSH-15 is one space
// and is set to NE, and the empty MSH-16 loses its separator. With "ER|  " the accept decorator
// finds ER and leaves the line alone, spaces in MSH-16 included, while the application decorator
// turns those two spaces into AL.
TEST_F(HeaderDecoratorsTest, FixesUpHeaderFieldsAndReportTitles) {
  // The type matters to the two 2.4 decorators: the ORU one leaves a REF message at 2.4, and the
  // REF one accepts "ref" in lower case.
  const std::string oru = "ORU^R01";
  // This OBR has CL in OBR-4, and its OBR-3 holds both a namespace and a universal ID. The
  // non-clinical producer leaves MSH-4 alone for it, and the clinical decorator changes its title
  // from Consult to Letter, while X^Scan keeps its title.
  const std::string letter = FixupOBR("L1^Clinic^1.2^ISO", "CL^Consult");
  // Two version rewrites differ in reach: TMSHVersionID replaces the first component, so 2.5^AUS
  // becomes 2.3.1^AUS, but the ORU decorator replaces the whole field, so
  // 2.4^AUS&Australia&ISO^V1&Ver&L becomes plain 2.3.1. The title match takes the whole text in
  // any case: LETTER becomes Clinical Letter, or Buderim GE Letter when the OBR-3 namespace is
  // that producer, and Letters is left. The OBR namespace is copied with its surrounding spaces,
  // so " Rad " arrives as " Rad ", without the 2^ISO that followed it.
  ExpectDecoratorCases({
      {"ack types: a code kept, two spaces are blank", "TSetMSHAcceptAckTypeToNeverIfUnvalued",
       FixupMSH("Fac", oru, "2.3.1", "ER|  ") + FixupMSH("Fac", oru, "2.3.1", " |"), false,
       FixupMSH("Fac", oru, "2.3.1", "ER|  ") + FixupMSH("Fac", oru, "2.3.1", "NE")},
      {"application ack to AL", "TSetMSHApplicationAckTypeAlwaysIfUnvalued",
       FixupMSH("Fac", oru, "2.3.1", "ER|  "), false, FixupMSH("Fac", oru, "2.3.1", "ER|AL")},
      {"accept ack to AL", "TSetMSHAcceptAckTypeToAlwaysIfUnvalued", FixupMSH("Fac", oru, "2.3.1"),
       false, FixupMSH("Fac", oru, "2.3.1", "AL")},
      {"version: 2.4 and 2.3.1 kept, others rewritten", "TMSHVersionID",
       FixupMSH("Fac", oru, "2.4") + FixupMSH("Fac", oru, "2.3.1 ") + FixupMSH("Fac", oru, "") +
           FixupMSH("Fac", oru, "2.5^AUS"),
       false,
       FixupMSH("Fac", oru, "2.4") + FixupMSH("Fac", oru, "2.3.1") + FixupMSH("Fac", oru, "2.3.1") +
           FixupMSH("Fac", oru, "2.3.1^AUS")},
      {"ORU 2.4 to 2.3.1, REF and 2.5 kept", "TSetORU_MSH12_2_4To2_3_1",
       FixupMSH("Fac", oru, "2.4^AUS&Australia&ISO^V1&Ver&L") + FixupMSH("Fac", "REF^I12", "2.4") +
           FixupMSH("Fac", oru, "2.5"),
       false,
       FixupMSH("Fac", oru, "2.3.1") + FixupMSH("Fac", "REF^I12", "2.4") +
           FixupMSH("Fac", oru, "2.5")},
      {"REF 2.4 to 2.3.1", "TSetREF_MSH12_2_4To2_3_1", FixupMSH("Fac", "ref^I12", "2.4"), false,
       FixupMSH("Fac", "ref^I12", "2.3.1")},
      {"universal ID from namespace, nata kept", "TSetMSHIDUniversalIDToNameSpaceID",
       FixupMSH("Lab^9^ISO", oru, "2.3.1") + FixupMSH("nata^1^ISO", oru, "2.3.1"), false,
       FixupMSH("Lab^Lab^L", oru, "2.3.1") + FixupMSH("nata^1^ISO", oru, "2.3.1")},
      {"blank universal ID: lower-case nata is not NATA", "TBlankMSHSendingFacilityUniversalID",
       FixupMSH("Lab^9^ISO", oru, "2.3.1") + FixupOBR("F^nata^2^ISO", "X") +
           FixupMSH("Lab^9^ISO", oru, "2.3.1") + FixupOBR("F^NATA^2^ISO", "X"),
       false,
       FixupMSH("Lab", oru, "2.3.1") + FixupOBR("F^nata^2^ISO", "X") +
           FixupMSH("Lab^9^ISO", oru, "2.3.1") + FixupOBR("F^NATA^2^ISO", "X")},
      {"OBR namespace to MSH-4, spaces kept", "TSetMSHIDSendingFacilityToOBRNameSpaceID",
       FixupMSH("Lab^9^ISO", oru, "2.3.1") + FixupOBR("F^ Rad ^2^ISO", "X"), false,
       FixupMSH(" Rad ", oru, "2.3.1") + FixupOBR("F^ Rad ^2^ISO", "X")},
      {"OBR namespace of spaces changes nothing", "TSetMSHIDSendingFacilityToOBRNameSpaceID",
       FixupMSH("Lab^9^ISO", oru, "2.3.1") + FixupOBR("F^  ^2^ISO", "X"), false,
       FixupMSH("Lab^9^ISO", oru, "2.3.1") + FixupOBR("F^  ^2^ISO", "X")},
      {"non-clinical: a letter keeps MSH-4", "TSetMSHSendingFacilityToOBRValueNonClinical",
       FixupMSH("Lab^9^ISO", oru, "2.3.1") + letter, false,
       FixupMSH("Lab^9^ISO", oru, "2.3.1") + letter},
      {"non-clinical: no universal ID is the producer",
       "TSetMSHSendingFacilityToOBRValueNonClinical",
       FixupMSH("Lab^9^ISO", oru, "2.3.1") + FixupOBR("F^Rad", "X"), false,
       FixupMSH("Rad", oru, "2.3.1") + FixupOBR("F^Rad", "X")},
      {"upper-case MSH-4", "TUpperCaseMSH4", FixupMSH("lab^abc^iso", oru, "2.3.1"), false,
       FixupMSH("LAB^ABC^ISO", oru, "2.3.1")},
      {"sending application and security", "TSetMSHApplicationToQuandrel",
       FixupMSH("Fac", oru, "2.3.1"), false,
       "MSH|^~\\&|Quandrel^Quandrel^L|Fac|PMS|Clinic|20240301||ORU^R01|C1|P|2.3.1\r"},
      {"security field", "TSetSecurityFieldToQuandrel", FixupMSH("Fac", oru, "2.3.1"), false,
       FixupMSH("Fac", oru, "2.3.1", "", "Quandrel")},
      {"MSH-5 cleared", "TClearMSH5", FixupMSH("Fac", oru, "2.3.1"), false,
       "MSH|^~\\&|Lab|Fac||Clinic|20240301||ORU^R01|C1|P|2.3.1\r"},
      {"clinical to letter", "TSetClinicalToLetter",
       FixupMSH("Fac", oru, "2.3.1") + letter + FixupOBR("F^Rad", "X^Scan"), false,
       FixupMSH("Fac", oru, "2.3.1") + FixupOBR("L1^Clinic^1.2^ISO", "CL^Letter") +
           FixupOBR("F^Rad", "X^Scan")},
      {"letters to results, Buderim in any case", "TSetClinicalToResults",
       FixupMSH("Fac", oru, "2.3.1") + FixupOBR("F^buderim ge CENTRE", "X^letter") +
           FixupOBR("F^Other", "X^LETTER") + FixupOBR("F^Other", "X^Letters"),
       false,
       FixupMSH("Fac", oru, "2.3.1") + FixupOBR("F^buderim ge CENTRE", "X^Buderim GE Letter") +
           FixupOBR("F^Other", "X^Clinical Letter") + FixupOBR("F^Other", "X^Letters")},
      {"Genie titles off: nothing", "TSetGenieClinicalToLetter",
       FixupMSH("Fac", oru, "2.3.1") + FixupOBR("F^Rad", "X^Scan"), false,
       FixupMSH("Fac", oru, "2.3.1") + FixupOBR("F^Rad", "X^Scan")},
  });
}

// Here the decorators work on a decoder that belongs to the test, so the messages after the first
// stay available and can be checked. A single-message reply made from text would hold only the
// first.
TEST_F(HeaderDecoratorsTest, FixupsChangeOnlyTheFirstOfThreeInSingleMessageMode) {
  std::string batch = kFHS + BHS("B1");
  // The messages are alike except for F1, F2 and F3 in OBR-3, which lets the searches below tell
  // them apart.
  for (const std::string id : {"1", "2", "3"})
    batch += FixupMSH("lab^1^ISO", "ORU^R01", "2.5") + FixupOBR("F" + id + "^rad", "X^Letter");
  batch += BTS(3) + kFTS;
  // Each message gives every decorator in this list something to change: a lower-case facility,
  // version 2.5, no MSH-15, a filled MSH-5, an empty MSH-8, the title Letter, and a universal ID
  // with no NATA producer.
  for (const char* decorator :
       {"TUpperCaseMSH4", "TMSHVersionID", "TSetMSHAcceptAckTypeToNeverIfUnvalued", "TClearMSH5",
        "TSetSecurityFieldToQuandrel", "TSetClinicalToResults", "TSetMSHIDUniversalIDToNameSpaceID",
        "TBlankMSHSendingFacilityUniversalID"}) {
    SCOPED_TRACE(decorator);
    // A new combo is loaded for each decorator because the change is made in its decoder. A shared
    // one would pass one decorator's changes on to the next.
    THL7ComboBase combo;
    combo.LoadFromString(batch);
    // The returned text is not used. The decorator holds the combo's own decoder, so the combo has
    // to outlive this statement and is read afterwards.
    MessageModifierFactory()
        ->CreateSingleDecorator(combo.HL7Decoder(), decorator)
        ->HL7Response(true);
    const std::string after = combo.HL7Message().HL7MessageString();
    // The first message changed, the other two exactly as they were.
    const std::string rest =
        FixupMSH("lab^1^ISO", "ORU^R01", "2.5") + FixupOBR("F2^rad", "X^Letter") +
        FixupMSH("lab^1^ISO", "ORU^R01", "2.5") + FixupOBR("F3^rad", "X^Letter");
    // The second and third messages are searched for as one run of text, so a change to either, or
    // anything put between them, fails here.
    EXPECT_NE(after.find(rest), std::string::npos);
    // MSH and OBR are searched for together because the change may be in either one:
    // TSetClinicalToResults leaves the header alone and rewrites the OBR title.
    EXPECT_EQ(after.find(FixupMSH("lab^1^ISO", "ORU^R01", "2.5") + FixupOBR("F1^rad", "X^Letter")),
              std::string::npos);
  }
}

// `text` with MSH-4 of each MSH written through the header's HD object, each component only
// where it reads otherwise: the values `facility` gives for the MSH's position (none: left).
using TFacilityOf =
    std::function<std::optional<std::vector<std::string>>(THL7MsgTranslator&, std::int32_t)>;
// The callback returns nothing to leave a header alone, or exactly three values: namespace,
// universal ID and type, in that order. The code reads entries 0 to 2 without checking the size.
std::string FacilityWrittenThroughObjects(const std::string& text, const TFacilityOf& facility) {
  THL7ComboBase combo;
  combo.LoadFromString(text);
  // This is a reference into the combo, so what the segment objects write through it is part of
  // the text returned at the end.
  THL7MsgTranslator& translator = combo.HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    TRef<IMSH> msh;
    // The name is tested first, so no other segment is ever retrieved as an MSH.
    if (translator.GetSegmentName(index) != "MSH" || !translator.RetrieveSegment(index, msh))
      continue;
    const std::optional<std::vector<std::string>> values = facility(translator, index);
    if (!values) continue;
    const TRef<IHL7HD> hd = msh->GetSending_Facility();
    // Comparing first keeps a component that already reads right from being written. For ^^L and
    // the Quandrel values, the namespace and universal ID are set and the type L is not touched.
    if (hd->GetNameSpaceID() != (*values)[0]) hd->SetNameSpaceID((*values)[0]);
    if (hd->GetUniversalID() != (*values)[1]) hd->SetUniversalID((*values)[1]);
    if (hd->GetUniversalIDType() != (*values)[2]) hd->SetUniversalIDType((*values)[2]);
  }
  return combo.AsString();
}

// The facility decorators read the fields through the translator and write MSH-4 into the
// received line where they can: whatever the header and the OBR hold (escapes, repeats, parts
// beyond the third, sub-components, no MSH-4 at all, other line breaks), the reply is the one the
// segment and HD objects give.
TEST_F(HeaderDecoratorsTest, FacilityWritesGiveWhatTheHeaderObjectsGive) {
  const std::vector<std::string> facilities = {"LabFac",   "Lab\\T\\Fac^1.2^ISO",
                                               "A~B",      "A&B^C",
                                               "A^B^C^D",  "Quandrel^Quandrel^L",
                                               "",         "^^L",
                                               "Lab\\F\\", "\\X41\\^2"};
  // "F^ ^2.9" has a blank namespace and must not be used although it has a universal ID.
  // "F^Path^^ISO" has a type but no universal ID, and the entry ending in Z has one part more than
  // MSH-4 takes.
  const std::vector<std::string> fillers = {"F^Path",      "F^Path^2.9^ISO", "F^Pa\\T\\th^1",
                                            "F^ ^2.9",     "F^Rad&X^2.4",    "F^Rad~G^Lab",
                                            "F^Path^^ISO", "F^Rad^2.4^DNS^Z"};
  const auto obrFacility = [](THL7MsgTranslator& translator,
                              std::int32_t header) -> std::optional<std::vector<std::string>> {
    // The last OBR of the header's message with a namespace.
    std::optional<std::vector<std::string>> found;
    // The scan starts after the header and stops at the next MSH or at the end of the text, so an
    // OBR never counts for another message's header.
    for (std::int32_t index = header + 1;
         index < translator.GetCount() && translator.GetSegmentName(index) != "MSH"; ++index) {
      TRef<IOBR> obr;
      if (!translator.RetrieveSegment(index, obr)) continue;
      const TRef<IHL7EI> filler = obr->GetFiller_Order_No();
      // Trim serves the test only: the namespace is stored with its spaces. A later OBR that
      // passes overwrites the earlier one, which makes the last one win.
      if (!Trim(filler->GetNameSpaceID()).empty())
        found = {
            {filler->GetNameSpaceID(), filler->GetUniversalID(), filler->GetUniversalIDType()}};
    }
    // With no OBR found this is empty, and the caller then leaves MSH-4 as received.
    return found;
  };
  // The values are the same for every header, so both parameters are ignored.
  const auto quandrel = [](THL7MsgTranslator&, std::int32_t) {
    return std::optional<std::vector<std::string>>({"Quandrel", "Quandrel", "L"});
  };
  for (const std::string& facility : facilities) {
    for (const std::string& filler : fillers) {
      for (const char* lineBreak : {"\r", "\n"}) {
        // The second message has an OBR of its own ahead of the varied one. With F^Path the varied
        // OBR is last and wins. With "F^ ^2.9" the first header keeps its facility and the second
        // falls back to Other.
        std::string text = MSH(facility, "1", "") + OBR(filler) + MSH(facility, "2", "") +
                           OBR("G^Other") + OBR(filler);
        // The helpers end their segments in a carriage return, so the other line break is put in
        // after the text is complete.
        text = ReplaceAll(text, "\r", lineBreak);
        SCOPED_TRACE(text);
        // The decorator and the object route each start from the same untouched text.
        EXPECT_EQ(MessageModifierFactory()
                      ->CreateSingleDecorator(text, "TSetMSHSendingFacilityToOBRValue")
                      ->HL7Response(false),
                  FacilityWrittenThroughObjects(text, obrFacility));
        // This decorator needs no OBR and rewrites both headers, so it covers the write to MSH-4
        // for fillers that give no producer as well.
        EXPECT_EQ(MessageModifierFactory()
                      ->CreateSingleDecorator(text, "TSetMSHIDToQuandrel")
                      ->HL7Response(false),
                  FacilityWrittenThroughObjects(text, quandrel));
      }
    }
  }
  // A header with no MSH-4 at all.
  const std::string shortHeader = "MSH|^~\\&|Lab\r" + OBR("F^Path^2.9^ISO");
  // The line stops at MSH-3, so there is no field to overwrite and MSH-4 has to be added. Both
  // routes must add Path, 2.9 and ISO in the same way.
  EXPECT_EQ(MessageModifierFactory()
                ->CreateSingleDecorator(shortHeader, "TSetMSHSendingFacilityToOBRValue")
                ->HL7Response(false),
            FacilityWrittenThroughObjects(shortHeader, obrFacility));
}

// An OBR with no MSH in front of it has no header to receive the producer. The decorator is
// expected to raise and not to skip the OBR or use the header that follows.
TEST_F(HeaderDecoratorsTest, NonClinicalProducerBeforeAnyHeaderIsAnAssertion) {
  THL7ComboBase combo;
  // The OBR stands directly after BHS, and the only MSH comes later. It has no universal ID, the
  // form for which this decorator does assign the producer.
  combo.LoadFromString(kFHS + BHS("B1") + FixupOBR("F^Rad", "X") +
                       FixupMSH("Lab", "ORU^R01", "2.3.1") + BTS(1) + kFTS);
  ExpectRaises<EAssertionFailed>(
      [&] {
        // Creation and reply are both inside the callable, so the assertion may come from either
        // step.
        MessageModifierFactory()
            ->CreateSingleDecorator(combo.HL7Decoder(),
                                    "TSetMSHSendingFacilityToOBRValueNonClinical")
            ->HL7Response(false);
      },
      kNoMSHToAssignNonClinical);
}

// The text has FHS at 0, BHS at 1 and the OBR at 2, so the 2 in the expected message agrees with
// the segment's place counted from zero. A segment added in front of the OBR would change that
// number.
TEST_F(HeaderDecoratorsTest, ProducerBeforeAnyHeaderIsAnAssertionWithItsPosition) {
  const std::string batch =
      kFHS + BHS("B1") + OBR("F^Path") + MSH("LabFac", "1", "") + BTS(1) + kFTS;
  ExpectRaises<EAssertionFailed>(
      [&] {
        // This decorator is made from the text itself, whereas the non-clinical case above passes
        // a decoder.
        MessageModifierFactory()
            ->CreateSingleDecorator(batch, "TSetMSHSendingFacilityToOBRValue")
            ->HL7Response(false);
      },
      "No MSH to assign Facility to on message 2");
}

}  // namespace
}  // namespace halyard
