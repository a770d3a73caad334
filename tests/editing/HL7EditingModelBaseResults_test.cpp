/*
 * Builds result messages from an editing model and checks the defaults, the fixups, the choice and
 * order of observations, and the validity checks. A test usually stores its settings, fills the
 * model, and then runs either ORUFixups, which completes the model in place, or ORUCreateMessage,
 * which writes the segments to a container. Observations are compared as short strings of number
 * and code, so a gap in the numbering or a wrong order shows at once. The catalogue of report
 * titles is a hook outside the model that the fixture clears after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "EditingTestSupport.h"
#include "editing/ReportTitleCatalogue.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "support/ScopedEnv.h"

namespace halyard {

namespace {

TRef<IOBX> ResultsOBX(const std::string& text) {
  return Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", text));
}

// The OBX segments of a container as "set ID:identifier^coding system" joined with " ".
std::string ResultsObservations(THL7ComboBase& combo) {
  std::string result;
  THL7MsgTranslator& translator = combo.HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
    if (!obx) continue;
    if (!result.empty()) result += ' ';
    TRef<IHL7CE> code = obx->GetObservation_Identifier();
    // An observation without a code still appears, as in "1:^", so its number and place are
    // checked too.
    result += obx->GetSet_ID() + ":" + code->GetIdentifier() + "^" + code->GetNameOfCodingSystem();
  }
  return result;
}

}  // namespace

// Clears the title catalogue after each test, because the one installed below refers to a local
// string that is gone once its test returns.
class ResultSetupTest : public TEditingTest {
 protected:
  void TearDown() override {
    SetReportTitleCatalogue(nullptr);
    TEditingTest::TearDown();
  }
};

TEST_F(ResultSetupTest, NewMessageHasTheResultDefaults) {
  Storage->Set("COMSERVER", "PATIENT CLASS", "I");
  Storage->Set("COMSERVER", "CLINICAL AREA", "");
  THL7EditingModel model;
  // An earlier patient is put in first; the table expects a bare "PID|", so the setup must wipe
  // it.
  model.SetPID_Text("PID|1||123");
  // The message type is still empty after this call, as the MSH-9 row expects; ORUFixups writes
  // ORU^R01^ORU_R01 later.
  model.ORUSetupNewMessage();
  TRef<IMSH> msh = model.MSH();
  TRef<IOBR> obr = model.OBR();
  const std::string today = NowAsHL7TS(2, true);
  struct Case {
    const char* field;
    std::string actual;
    std::string expected;
  };
  // The filler number and the status time are compared by length, not by value.
  const Case cases[] = {
      {"MSH-12", msh->GetVersionID()->GetVersionID(), "2.4"},
      {"MSH-12.2", msh->GetVersionID()->GetInternationalization_Code()->GetText(), "Australia"},
      {"MSH-12.3", msh->GetVersionID()->GetInternational_VersionID()->GetIdentifier(),
       "HL7AU-OO-ORU-201701"},
      {"MSH-21", msh->GetMessage_Profile_Identifier(0)->GetEntityIdentifier(),
       "HL7AUSD-STD-OO-ADRM-2021.1"},
      {"MSH-15", msh->GetAccept_Acknowledgement_Type(), "AL"},
      {"MSH-16", msh->GetApplication_Acknowledgement_Type(), "AL"},
      {"MSH-19", msh->GetPrincipal_Language_of_Message()->GetNameOfCodingSystem(), "ISO639"},
      {"MSH-9", msh->GetMessage_Type()->GetMessageType(), ""},
      {"PID", model.PID_Text(), "PID|"},
      {"PV1-2", model.PV1()->GetPatient_Class(), "I"},
      {"OBR-3 facility", obr->GetFiller_Order_No()->GetNameSpaceID(), "HOMEAF"},
      {"OBR-3 length", std::to_string(obr->GetFiller_Order_No()->GetEntityIdentifier().size()),
       "36"},
      {"OBR-4", obr->GetUniversal_Service_ID()->GetIdentifier(), "11488-4"},
      {"OBR-6", obr->GetRequested_Date(), today},
      {"OBR-7", obr->GetObservation_Date(), today},
      {"OBR-27", obr->GetQuantityTiming(0)->GetStartDate(), today},
      {"OBR-22 length", std::to_string(obr->GetResult_Status_Date().size()), "17"},
      {"OBR-24", obr->GetDiagnostic_Serv_Sect_ID(), "PHY"},
      {"OBR-25", obr->GetResult_Status(), "F"},
      {"OBX", model.OBXSimple_Text(), "OBX|1|FT|||||||||F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST_F(ResultSetupTest, ReportTitleFromTheSettingElseTheCatalogue) {
  std::string asked;
  // Records the code it was asked for and echoes it as the identifier, so a title shows both that
  // the catalogue was used and with which code.
  SetReportTitleCatalogue([&](const std::string& code) {
    asked = code;
    TRef<IHL7CE> title = MakeRef<TDefaultCE>();
    title->SetIdentifier(code);
    title->SetText("Catalogue title");
    title->SetNameOfCodingSystem("SCT");
    return title;
  });
  struct Case {
    const char* setting;
    const char* title;  // OBR-4 as identifier^text^coding system
    const char* asked;
  };
  // A setting that already has a text is used as it stands and the catalogue is not asked. A bare
  // code such as 371530004 is completed by the catalogue.
  const Case cases[] = {
      {"11488-4^Consultation Note^LN", "11488-4^Consultation Note^LN", ""},
      {"371530004", "371530004^Catalogue title^SCT", "371530004"},
      {"", "^Catalogue title^SCT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // The catalogue writes this only when called, so without the reset a row that never asks would
    // still see the code of the row before.
    asked.clear();
    Storage->Set("COMSERVER", "REPORTNAME", c.setting);
    THL7EditingModel model;
    model.SetDefaultReportTitle();
    TRef<IHL7CE> title = model.OBR()->GetUniversal_Service_ID();
    EXPECT_EQ(
        title->GetIdentifier() + "^" + title->GetText() + "^" + title->GetNameOfCodingSystem(),
        c.title);
    EXPECT_EQ(asked, c.asked);
  }
}

TEST_F(ResultSetupTest, FixupsNumberTheObservationsAndFillTheOrder) {
  THL7EditingModel model;
  model.ORUSetupNewMessage();
  // The result is the next free set ID, not the number of observations: 1 with none, 2 with the
  // letter alone, and 5 with the letter and three more.
  EXPECT_EQ(model.ORUFixups(), 1);
  model.SetSimpleOBXString("letter");
  EXPECT_EQ(model.ORUFixups(), 2);
  for (int index = 0; index < 3; ++index) model.AddOBX();
  // A status that is already set is kept, while an empty one becomes F, so the first two read
  // "FP".
  model.OBX(1)->SetObserv_Results_Status("P");
  EXPECT_EQ(model.ORUFixups(), 5);
  // The letter's own observation has number 1, so the added ones start at 2.
  EXPECT_EQ(model.OBX(0)->GetSet_ID() + model.OBX(1)->GetSet_ID() + model.OBX(2)->GetSet_ID(),
            "234");
  EXPECT_EQ(model.OBX(0)->GetObserv_Results_Status() + model.OBX(1)->GetObserv_Results_Status(),
            "FP");
  // The simple OBX takes the report title as its code.
  EXPECT_EQ(model.OBX_Simple()->GetObservation_Identifier()->GetIdentifier(), "11488-4");
  EXPECT_EQ(model.OBX_Simple()->GetObservation_Identifier()->GetText(), "");
  TRef<IMSH> msh = model.MSH();
  EXPECT_EQ(msh->GetMessage_Type()->GetMessageType() + "^" +
                msh->GetMessage_Type()->GetTriggerEvent() + "^" +
                msh->GetMessage_Type()->GetMessageStructureID(),
            "ORU^R01^ORU_R01");
  EXPECT_EQ(model.ORC()->getOrder_Control(), "RE");
  // The filler number is copied from the OBR to the ORC, which keeps the two segments referring to
  // the same report.
  EXPECT_EQ(model.ORC()->getFiller_Order_Number()->GetEntityIdentifier(),
            model.OBR()->GetFiller_Order_No()->GetEntityIdentifier());
  EXPECT_EQ(model.PID()->GetPatient_Name(0)->GetNameTypeCode(), "L");
}

TEST_F(ResultSetupTest, OrderStatusFollowsTheResultStatus) {
  struct Case {
    const char* resultStatus;
    const char* orderStatus;
  };
  // Only F and C make the order complete. Any other status, including none and a lower-case f,
  // leaves it in progress, so the comparison is case-sensitive.
  const Case cases[] = {{"F", "CM"}, {"C", "CM"}, {"P", "IP"}, {"", "IP"}, {"f", "IP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resultStatus);
    THL7EditingModel model;
    model.OBR()->SetResult_Status(c.resultStatus);
    model.ORUFixups();
    EXPECT_EQ(model.ORC()->getOrder_Status(), c.orderStatus);
  }
}

TEST_F(ResultSetupTest, LabNumberIsTheFillerNumberWithoutAPartSuffix) {
  struct Case {
    const char* filler;
    const char* existing;  // OBR-20 before
    const char* labNumber;
  };
  // The part suffix is the last hyphen with digits alone after it and something in front: A-B-3
  // gives A-B and XY-12 gives XY. Nothing is cut from -12, which would leave no number, from XY-,
  // which has no digits, or from XY-1a, which ends in a letter. A lab number already present, as
  // in LN=KEEP, is left alone.
  const Case cases[] = {{"XY-12", "", "XY"},         {"AB123-2", "", "AB123"}, {"-12", "", "-12"},
                        {"XY-", "", "XY-"},          {"XY-1a", "", "XY-1a"},   {"A-B-3", "", "A-B"},
                        {"XY-12", "LN=KEEP", "KEEP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filler);
    THL7EditingModel model;
    model.SetOBR_Text(std::string("OBR|1||") + c.filler + "|||||||||||||||||" + c.existing);
    model.ORUFixups();
    // OBR-20 holds a list of name=value pairs, and the lab number is its LN entry.
    EXPECT_EQ(model.OBR()->GetHL7QLDData()->GetValues().Values("LN"), c.labNumber);
  }
}

TEST_F(ResultSetupTest, DatesWithoutAZoneGetTheLocalOne) {
  // Brisbane has no daylight saving, so the local offset is +1000 whatever the date and the
  // expected values are fixed.
  TScopedTimeZone brisbane("Australia/Brisbane");
  struct Case {
    const char* written;
    const char* fixed;
  };
  // Only a date without a zone gets the local one. A foreign zone such as -0500 is neither
  // replaced nor converted, and an empty date stays empty.
  const Case cases[] = {{"20240101+1000", "20240101+1000"},
                        {"20240101", "20240101+1000"},
                        {"202401011530-0500", "202401011530-0500"},
                        {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    THL7EditingModel model;
    TRef<IOBR> obr = model.OBR();
    // The same text goes into all three fields, since the fixups must treat each of them alike.
    obr->SetRequested_Date(c.written);
    obr->SetSpecimen_Received_Date(c.written);
    obr->SetScheduled_Date(c.written);
    model.ORUFixups();
    EXPECT_EQ(obr->GetRequested_Date(), c.fixed);
    EXPECT_EQ(obr->GetSpecimen_Received_Date(), c.fixed);
    EXPECT_EQ(obr->GetScheduled_Date(), c.fixed);
  }
}

TEST_F(ResultSetupTest, CreatedMessageCarriesOnlyWhatTheModelHolds) {
  THL7EditingModelBase model;
  model.ORUSetupNewMessage();
  THL7ComboBase empty;
  // False reports that the message holds no observation. The container has been filled with the
  // other segments all the same.
  EXPECT_FALSE(model.ORUCreateMessage(empty, false, true, false));
  EXPECT_EQ(Names(empty), "MSH PID PV1 ORC OBR");

  // Asking for the PV2 is enough to create it: the message above has none and the next one does,
  // although no field was set.
  model.PV2();
  model.SetSimpleOBXString("Dear Doctor");
  model.AddOBX()->SetObservation_Identifier(TextToCE("2951-2^Sodium^LN"));
  model.SetAddHTML(true);
  model.SetHTML("<p>Dear Doctor</p>");
  THL7ComboBase letter;
  EXPECT_TRUE(model.ORUCreateMessage(letter, false, true, false));
  EXPECT_EQ(Names(letter), "MSH PID PV1 PV2 ORC OBR OBX OBX OBX");
  // The letter comes first, then the added observation, then the HTML, numbered without a gap.
  EXPECT_EQ(ResultsObservations(letter), "1:11488-4^LN 2:2951-2^LN 3:HTML^AUSPDI");

  THL7ComboBase fresh;
  // Needs no model from the caller, and unlike a freshly set up model the result already has its
  // message type.
  THL7EditingModelBase::NewORUToHL7Combo(fresh);
  EXPECT_EQ(Names(fresh), "MSH PID PV1 ORC OBR");
  EXPECT_NE(Text(fresh).find("|ORU^R01^ORU_R01|"), std::string::npos);
}

TEST_F(ResultSetupTest, RichTextIsAddedBelowItsLimitInUTF16Units) {
  // The limit itself is already too long. One accent and eight letters make 9 units and are added,
  // though they take 10 bytes; with nine letters they make 10 and are left out. The emoji counts
  // as two, so with eight letters it also reaches 10, though it is only nine characters.
  Storage->Set("COMSERVER", "RTF_MAXIMUM_SIZE", "10");
  const std::string accent = "\xC3\xA9";         // one unit, two bytes
  const std::string emoji = "\xF0\x9F\x98\x80";  // two units, one character
  struct Case {
    const char* name;
    std::string rtf;
    bool added;
  };
  const Case cases[] = {
      {"one unit less", accent + std::string(8, 'a'), true},
      {"exactly the limit", accent + std::string(9, 'a'), false},
      {"a pair makes the limit", emoji + std::string(8, 'a'), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7EditingModelBase model;
    // The letter is always there, so a rich text that is left out shows as the single entry "1:^".
    // It has no code because this model was never set up with a report title.
    model.SetSimpleOBXString("letter");
    model.SetRTF(c.rtf);
    THL7ComboBase combo;
    model.ORUCreateMessage(combo, true, true, false);
    EXPECT_EQ(ResultsObservations(combo), c.added ? "1:^ 2:RTF^AUSPDI" : "1:^");
  }
}

TEST_F(ResultSetupTest, DisplaySegmentsGiveWayToTheRichText) {
  struct Case {
    const char* name;
    std::string rtf;
    bool addRTF;
    const char* observations;
  };
  // With rich text, the PDF display and REPORT segments are dropped, the sodium result moves up to
  // number 1 and the rich text follows it. This takes both a text and the request to add it; if
  // either is missing, all three segments stay as they were.
  const Case cases[] = {
      {"with rich text", "{\\rtf1 x}", true, "1:2951-2^LN 2:RTF^AUSPDI"},
      {"empty rich text", "", true, "1:PDF^AUSPDI 2:REPORT^LN 3:2951-2^LN"},
      {"rich text not asked for", "{\\rtf1 x}", false, "1:PDF^AUSPDI 2:REPORT^LN 3:2951-2^LN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7EditingModel model;
    // The observations are stored by index directly, with no simple letter text, so they are all
    // the model has to write.
    model.SetOBX(0, ResultsOBX("OBX|1|ED|PDF^Display^AUSPDI"));
    model.SetOBX(1, ResultsOBX("OBX|2|FT|REPORT^Report^LN"));
    model.SetOBX(2, ResultsOBX("OBX|3|NM|2951-2^Sodium^LN"));
    model.SetRTF(c.rtf);
    THL7ComboBase combo;
    EXPECT_TRUE(model.ORUCreateMessage(combo, c.addRTF, false, false));
    EXPECT_EQ(ResultsObservations(combo), c.observations);
  }
}

TEST_F(ResultSetupTest, SenderDetailsFollowTheLetterWhenAsked) {
  Storage->Set("COMSERVER", "APPEND_SENDER_ADDRESS", "1");
  THL7EditingModelBase model;
  // Field 1 and 31 further bars put the provider in OBR-32, the interpreter of the result, with
  // its parts separated by ampersands.
  model.SetOBR_Text("OBR|1" + std::string(31, '|') + "0499999A&CITIZEN&Jane&&&Dr");
  model.SetSimpleOBXString("letter");
  THL7ComboBase combo;
  model.ORUCreateMessage(combo, false, false, false);
  TRef<IOBX> obx;
  // Asserted, not just expected, because the next statement uses the observation.
  ASSERT_TRUE(combo.HL7Decoder().FirstOfSegmentType("OBX", obx));
  const std::string text =
      Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))->GetSimpleTypeValue(false);
  // A blank line separates the letter from the sender details that are appended to the same
  // observation.
  EXPECT_EQ(text.rfind("letter\r\n\r\nSender:  ", 0), 0u) << text;
  EXPECT_NE(text.find("CITIZEN"), std::string::npos) << text;
  // The last 11 characters are the blank, two brackets and the eight characters of the provider
  // number.
  EXPECT_EQ(text.substr(text.size() - 11), " (0499999A)") << text;
  // One lookup is enough for the address. The assertion also guards the access to the first entry
  // below.
  ASSERT_EQ(Registrar->FProviderQueries.size(), 1u);
  EXPECT_EQ(Registrar->FProviderQueries[0], "0499999A/UPIN");
}

TEST_F(ResultSetupTest, ValidityChecks) {
  // The rows append this to an OBR that ends at field 4, so 28 bars lead to field 32.
  const std::string interpreter = std::string(28, '|') + "0499999A&CITIZEN";
  struct Case {
    const char* name;
    std::string pid;
    std::string obr;
    bool oru;
    bool pidValid;
  };
  // The two checks differ. A result message needs a filler number, a title text, an interpreter
  // with a family name and some patient name, for which a given name will do. The patient check
  // ignores the OBR but rejects a missing date of birth, so SMITH^John without one fails it.
  const Case cases[] = {
      {"complete", "PID|1||1||SMITH^John||19700101", "OBR|1||F1|T^Title" + interpreter, true, true},
      {"no interpreter", "PID|1||1||SMITH^John||19700101", "OBR|1||F1|T^Title", false, true},
      {"interpreter without a family name", "PID|1||1||SMITH^John",
       "OBR|1||F1|T^Title" + std::string(28, '|') + "0499999A", false, false},
      {"given name only", "PID|1||1||^John", "OBR|1||F1|T^Title" + interpreter, true, false},
      {"no patient name", "PID|1||1||||19700101", "OBR|1||F1|T^Title" + interpreter, false, false},
      {"no report title text", "PID|1||1||SMITH", "OBR|1||F1|T" + interpreter, false, false},
      {"no filler number", "PID|1||1||SMITH", "OBR|1|||T^Title" + interpreter, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7EditingModel model;
    model.SetPID_Text(c.pid);
    model.SetOBR_Text(c.obr);
    EXPECT_EQ(model.IsORUMessageValid(), c.oru);
    EXPECT_EQ(model.isPIDValid(), c.pidValid);
  }
  THL7EditingModel model;
  EXPECT_FALSE(model.HaveValidDocument());
  // Text of nothing but blanks and line breaks does not count as a document.
  model.SetSimpleOBXString("  \n ");
  EXPECT_FALSE(model.HaveValidDocument());
  // An added observation counts even while its fields are empty.
  model.AddOBX();
  EXPECT_TRUE(model.HaveValidDocument());
}

TEST_F(ResultSetupTest, NameFixupsCleanPatientAndStaffNames) {
  THL7EditingModel model;
  // The tilde separates two patient names and the field after them is the mother's maiden name, so
  // one segment covers repeated and single name fields.
  model.SetPID_Text("PID|1||1||smith3^john~jones^ann|brown|||||||||||||||||||||");
  model.SetSTF_Text("STF|1||citizen^jane");
  // One call treats both segments: digits go from the names, family names become upper case, and
  // given names get a leading capital, so smith3^john becomes SMITH and John.
  model.ApplyFixups();
  TRef<IPID> pid = model.PID();
  EXPECT_EQ(pid->GetPatient_Name(0)->GetFamilyName(), "SMITH");
  EXPECT_EQ(pid->GetPatient_Name(0)->GetGivenName(), "John");
  // The second name is checked too, to show that the fixups go beyond the first repetition.
  EXPECT_EQ(pid->GetPatient_Name(1)->GetNameTypeCode(), "L");
  EXPECT_EQ(pid->GetMothers_Maiden_Name()->GetFamilyName(), "BROWN");
  EXPECT_EQ(model.STF()->GetStaff_Name()->GetFamilyName(), "CITIZEN");
}

}  // namespace halyard
