// The editing model's result and referral messages: what each kind of content adds, in which
// order and with which set IDs, the display segments, the failures, the set-ups and the checks
// through the linked controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditingOrderNumbersFake.h"
#include "EditingTestSupport.h"
#include "core/ebSubNotify.h"
#include "editing/HL7EditingModel.h"
#include "editing/MedicationsIntf.h"
#include "editing/ModelPrinterIntf.h"
#include "editing/RegisterEditing.h"
#include "html/pages/UPersonHTMLPages.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/orders/OrderNumbers.h"
#include "routing/EMailConnections.h"
#include "support/FakePITConverter.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "ui/ClientErrHnd.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// "set ID:identifier^coding system" of every OBX, joined with " ".
std::string MessagesObservations(THL7ComboBase& combo) {
  // An observation without an identifier appears as "1:^", as the plain letter text does, and an
  // RTF display as "3:RTF^AUSPDI". One string therefore checks presence, order and numbering
  // together.
  std::string text;
  THL7MsgTranslator& message = combo.HL7Decoder();
  for (std::int32_t index = 0; index < message.GetCount(); ++index) {
    TRef<IOBX> obx = Supports<IOBX>(message.GetSegment(index));
    if (!obx || message.GetSegmentName(index) != "OBX") continue;
    if (!text.empty()) text += ' ';
    TRef<IHL7CE> code = obx->GetObservation_Identifier();
    text += obx->GetSet_ID() + ":" + code->GetIdentifier() + "^" + code->GetNameOfCodingSystem();
  }
  return text;
}

// Takes the whole segment text, including its leading "OBX|", and sets it on a newly made segment
// that belongs to no message yet.
TRef<IOBX> MessagesOBX(const std::string& er7) {
  TRef<IOBX> obx = Supports<IOBX>(THL7ComboBase::NewSegment("OBX"));
  Supports<IHL7Segment>(obx)->SetSegmentString(er7);
  return obx;
}

// Orders given by the test; the first `selected` of them selected.
class TMessagesOrders : public TFakeOrderNumberList {
 public:
  // Count() is read before each order is added, so it equals that order's index. With two orders
  // and selected = 1, the first gives 0 < 1 and is selected, and the second gives 1 < 1 and is
  // not.
  TMessagesOrders(const std::vector<std::pair<std::string, std::string>>& orders, int selected,
                  const std::string& baseLabNumber) {
    SetBaseLabNumber(baseLabNumber);
    for (const auto& [placer, lab] : orders) Add(placer, {}, Count() < selected, lab);
  }
};

// Answers with a fixed text and keeps the last message it was given, so a test can check what went
// to the converter without a real conversion.
class TMessagesPIT : public TFakePITConverter {
 public:
  std::string Convert(const std::string& message, std::string&, const std::string&) override {
    FConverted = message;
    return "PIT TEXT";
  }
  std::string FConverted;
};

// Prints nothing; it copies each job into a list so that the test can inspect it after the call.
class TMessagesPrinter : public TebInterfacedObject, public virtual IModelPrinter {
 public:
  void Print(const TModelPrintJob& job, std::uintptr_t) override { FJobs.push_back(job); }
  std::vector<TModelPrintJob> FJobs;
};

// Forms that record what they were asked and answer as told; the provider editor renames.
class TMessagesDialogs : public TebInterfacedObject, public virtual IEditingModelDialogs {
 public:
  // The file name is written whether the form accepts or not, so a caller's variable changes even
  // when the answer is false.
  bool ShowORUSetupForWord(THL7EditingModel&, TORUSetupMode, const std::string&, bool,
                           std::uintptr_t, std::string& importFileName) override {
    importFileName = "dropped.rtf";
    return Called("word");
  }
  bool EditSimpleORUMessageModal(THL7EditingModel&, TORUSetupMode, bool) override {
    return Called("simple");
  }
  bool EditRTFORUMessageModalNoFreeText(THL7EditingModel&, TORUSetupMode, bool) override {
    return Called("rtf");
  }
  bool ShowORUFromClipboard(THL7EditingModel&, TORUSetupMode) override {
    return Called("clipboard");
  }
  bool ShowORUFromRTF(THL7EditingModel&, const std::string&, TORUSetupMode) override {
    return Called("fromrtf");
  }
  bool ShowORUFromRTFNoFT(THL7EditingModel&, const std::string&, TORUSetupMode) override {
    return Called("fromrtfnoft");
  }
  // The mode goes into the recorded name, since two callers share this form and the log has to
  // tell them apart. The two flags passed by reference are left as they came.
  bool ShowORUSetup(THL7EditingModel&, TORUSetupMode mode, bool&, bool&, bool) override {
    return Called(mode == smSend ? "setup-send" : "setup");
  }
  // The rename happens in the model before the answer is returned, as in a form that edits its
  // record in place.
  bool EditSTF(THL7EditingModel& model, bool newRecord, THL7MessageType kind) override {
    model.STF()->GetStaff_Name()->SetFamilyName("EDITED");
    return Called(std::string(newRecord ? "new" : "edit") +
                  (kind == THL7MessageType::mtPKISTF ? "-pki" : "-oru"));
  }
  bool ViewSTF(THL7EditingModel&) override { return Called("view"); }
  bool EditPID(THL7EditingModel&, bool newRecord, bool) override {
    return Called(newRecord ? "newpid" : "pid");
  }
  bool ExecutePIDSelection(const TRef<IHL7Connect>&, THL7Combo&, TRef<IPID>&) override {
    return Called("pick");
  }
  bool SelectOrderNumbers(THL7EditingModel&) override { return Called("orders"); }

  // Every form ends here: the name is recorded first and then the answer set by the test is
  // returned, so refused forms appear in the list too.
  bool Called(const std::string& what) {
    FCalls.push_back(what);
    return FAnswer;
  }
  std::vector<std::string> FCalls;
  bool FAnswer = true;
};

class HL7EditingModelMessagesTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    RegisterORXAccess();
  }
  // These hooks are set outside any model and would last beyond the test. The forms test, for one,
  // starts by expecting that no dialogs are installed.
  void TearDown() override {
    SetHL72PITMaker(nullptr);
    SetModelPrinter(nullptr);
    SetEditingModelDialogs(nullptr);
    SetEditSTFRecord(nullptr);
    TEditingTest::TearDown();
  }
  TLinesLog& Log() { return dynamic_cast<TLinesLog&>(*RunningTestFramework().Log()); }
  // A PDF of a few bytes in the test's folder.
  std::string WritePDF() { return Folder.Write("report.pdf", "%PDF-1.4 x"); }
  ScopedFolder Folder{"messages"};
};

}  // namespace

TEST_F(HL7EditingModelMessagesTest, EachKindOfContentAddsItsObservationsInOrder) {
  struct Case {
    const char* name;
    std::function<void(THL7EditingModel&)> setUp;
    bool addRTF;
    const char* observations;
    // The return value is not the same as having written an OBX: references alone add one and
    // still give false, while a PIT display alone gives true.
    bool result;
  };
  const std::string rtf = "{\\rtf1 x}";
  const Case cases[] = {
      {"the empty model", [](THL7EditingModel&) {}, true, "", false},
      {"references only",
       [](THL7EditingModel& m) {
         // Written with set ID 9 and expected back as 1, because the message numbers its
         // observations anew.
         m.ReferenceList().HL7Decoder().WriteSegment("OBX", MessagesOBX("OBX|9|RP|REF^Ref^L"),
                                                     false, THL7Version::hl7v2_3_1);
       },
       true, "1:REF^L", false},
      {"a blank letter adds no text", [](THL7EditingModel& m) { m.SetSimpleOBXString("   "); },
       true, "", false},
      {"text, model observations and the RTF display in place of the model's",
       [&](THL7EditingModel& m) {
         // The letter takes number 1. The model's own PDF display gives way to the RTF one, so
         // sodium moves up to 2 and the RTF display comes last as 3.
         m.SetSimpleOBXString("Dear Doctor");
         m.SetOBX(0, MessagesOBX("OBX|1|ED|PDF^Display^AUSPDI"));
         m.SetOBX(1, MessagesOBX("OBX|2|NM|2951-2^Sodium^LN"));
         m.SetRTF(rtf);
       },
       true, "1:^ 2:2951-2^LN 3:RTF^AUSPDI", true},
      {"RTF over the limit: no display, the model's display is still left out",
       [&](THL7EditingModel& m) {
         m.SetOBX(0, MessagesOBX("OBX|1|ED|PDF^Display^AUSPDI"));
         m.SetRTF(std::string(20, 'x'));
       },
       true, "", false},
      {"RTF over the limit with a PIT display",
       [&](THL7EditingModel& m) {
         m.SetOBX(0, MessagesOBX("OBX|1|ED|PDF^Display^AUSPDI"));
         // Twenty characters against the limit of 15 set below, so no RTF display is added. The
         // PIT display does not depend on that limit and becomes the only observation.
         m.SetRTF(std::string(20, 'x'));
         m.SetAddPITDisplay(true);
       },
       true, "1:^PIT", true},
      {"RTF not asked for keeps the model's display",
       [&](THL7EditingModel& m) {
         // The same display is dropped in the cases above. It stays here because addRTF is false,
         // so nothing takes its place, although the model holds RTF text.
         m.SetOBX(0, MessagesOBX("OBX|1|ED|PDF^Display^AUSPDI"));
         m.SetRTF(rtf);
       },
       false, "1:PDF^AUSPDI", true},
      {"an image",
       [](THL7EditingModel& m) {
         TRef<IHL7Image> image = m.HL7ImageList()->NewImage();
         image->SetImage({0xFF, 0xD8, 0xFF});
         image->SetImage_Type(THL7ED_Type::edImage);
         image->SetImage_SubType(THL7ED_SubType::stJPEG);
         image->SetTitle("Photo");
         m.HL7ImageList()->AddImage(image);
       },
       true, "1:", true},
  };
  // Set before the cases run. The nine-character RTF text above stays under this limit, and the
  // 20-character strings exceed it.
  Storage->Set("COMSERVER", "RTF_MAXIMUM_SIZE", "15");
  TRef<TMessagesPIT> pit = MakeRef<TMessagesPIT>();
  // The maker returns the same object on each call, so the message it was given can still be read
  // after the loop.
  SetHL72PITMaker([&](const std::string&, int) { return pit; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7EditingModel model;
    c.setUp(model);
    THL7ComboBase combo;
    EXPECT_EQ(model.ORUCreateMessage(combo, c.addRTF, false, true), c.result);
    // Two characters keep just the "1:" of the set ID, which the case expects.
    std::string observations = MessagesObservations(combo);
    // An image's code is the image list's own; only its place and set ID matter here.
    if (std::string(c.name) == "an image") observations = observations.substr(0, 2);
    EXPECT_EQ(observations, c.observations);
    // The first 19 characters are the five leading names with their spaces, which even the empty
    // model writes.
    EXPECT_EQ(Names(combo).substr(0, 19), "MSH PID PV1 ORC OBR");
  }
  // The display that could not be added is said in the log, at level 2.
  EXPECT_EQ(Log().CallsWith(2, "RTF display not added: 20 characters, limit 15").size(), 2u);
  EXPECT_NE(pit->FConverted.find("MSH|"), std::string::npos);
}

TEST_F(HL7EditingModelMessagesTest, SetIDsRunOverEveryKindAndTheAttachedPDFComesLast) {
  Storage->Set("HALYARD", "REQUEST_ACCEPTANCE", "1");
  THL7EditingModel model;
  model.SetSimpleOBXString("Dear Doctor");
  // Set ID 7 becomes 3, because the letter and the acceptance request come before it. The text
  // stops with OBX-10 empty, so the status F that the message adds lands in OBX-11.
  model.SetOBX(0, MessagesOBX("OBX|7|NM|2951-2^Sodium^LN|||||||"));
  model.ReferenceList().HL7Decoder().WriteSegment("OBX", MessagesOBX("OBX|9|RP|REF^Ref^L"), false,
                                                  THL7Version::hl7v2_3_1);
  model.SetRTF("{\\rtf1 x}");
  model.SetPDFAttachmentFilename(WritePDF());
  THL7ComboBase combo;
  EXPECT_TRUE(model.ORUCreateMessage(combo, true, false, true));
  // One running number covers all sources, in the order letter, acceptance request, model
  // observations, references, RTF display and attached PDF.
  EXPECT_EQ(MessagesObservations(combo),
            "1:^ 2:308625005:255234002=1105921000168104^SCT 3:2951-2^LN 4:REF^L 5:RTF^AUSPDI "
            "6:PDF^AUSPDI");
  TRef<IOBX> request;
  combo.HL7Decoder().FirstOfSegmentType("OBX", request);
  EXPECT_NE(combo.AsString().find("|FT|308625005:255234002=1105921000168104^^SCT||Please respond "
                                  "with your acceptance of this referral||||||F"),
            std::string::npos)
      << combo.AsString();
  // The model's observation gets the status it lacked; the reference is final.
  EXPECT_NE(combo.AsString().find("OBX|3|NM|2951-2^Sodium^LN||||||||F"), std::string::npos);

  // With the PDF already attached, neither the request nor a second PDF.
  model.SetPDFAttached(true);
  THL7ComboBase attached;
  model.ORUCreateMessage(attached, true, false, true);
  // Leaving out the request and the PDF closes the gaps: sodium moves from 3 to 2, the reference
  // to 3 and the RTF display to 4.
  EXPECT_EQ(MessagesObservations(attached), "1:^ 2:2951-2^LN 3:REF^L 4:RTF^AUSPDI");
}

TEST_F(HL7EditingModelMessagesTest, FailuresComeAfterWhatCouldBeWritten) {
  THL7EditingModel model;
  model.SetSimpleOBXString("Dear Doctor");
  // A named PDF that is gone is an error, not a report sent without it.
  model.SetPDFAttachmentFilename(Folder.Path() + "/gone.pdf");
  THL7ComboBase missing;
  try {
    model.ORUCreateMessage(missing, true, false, true);
    ADD_FAILURE() << "no error for the missing PDF";
  } catch (const EHL7ValidationError& e) {
    // The error names the full path, so the user can tell which attachment is gone.
    EXPECT_EQ(e.Message(), "PDF attachment not found: " + Folder.Path() + "/gone.pdf");
  }
  // The missing file has to be cleared first, or its error would be raised again and hide the HTML
  // one.
  model.SetPDFAttachmentFilename({});
  model.SetAddHtmlDisplay(true);
  THL7ComboBase html;
  ExpectEditingFailure([&] { model.ORUCreateMessage(html, true, false, true); },
                       kAddHTMLDisplayNotImplemented);
  // The container already holds the header segments and the letter when the error is raised, so a
  // caller that catches it must not take the content for a finished message.
  EXPECT_EQ(Names(html), "MSH PID PV1 ORC OBR OBX");
}

TEST_F(HL7EditingModelMessagesTest, OrderNumbersGoIntoTheOrderAndThePatient) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> orders;
    int selected;
    const char* baseLab;
    const char* orc2;
    const char* obr2;
    const char* obr3;
    const char* obr20;
    const char* pid3;
  };
  // RC=Y appears when all the given orders are selected, in the second and fourth cases, and not
  // for one of two. LN takes the base number when there is one and the selected order's lab number
  // otherwise. OBR-3 follows the selected order's own lab number, so with base B9 it is still L1,
  // and F0 stays when there is none. A selected order without a placer number still adds an empty
  // patient identifier, the lone "~".
  const Case cases[] = {
      {"one of two selected",
       {{"P1", "L1"}, {"P2", ""}},
       1,
       "",
       "P1^LAB",
       "P1^LAB",
       "L1",
       "LN=L1",
       "~P1"},
      {"all selected, a base number",
       {{"P1", "L1"}},
       1,
       "B9",
       "P1^LAB",
       "P1^LAB",
       "L1",
       "LN=B9,RC=Y",
       "~P1"},
      {"none selected, a base number", {{"P1", "L1"}}, 0, "B9", "", "", "F0", "LN=B9", ""},
      {"an order without a placer number", {{"", ""}}, 1, "", "", "", "F0", "RC=Y", "~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7EditingModel model;
    model.SetOrderNumberManager(MakeRef<TMessagesOrders>(c.orders, c.selected, c.baseLab));
    // Takes repetition 0 of PID-3, so that whatever the order numbers add starts at repetition 1,
    // where the loop below begins.
    model.PID()->GetInternal_ID(0)->SetIDNumber("X");
    model.OBR()->GetFiller_Order_No()->SetEntityIdentifier("F0");
    THL7ComboBase combo;
    model.ORUCreateMessage(combo, false, false, true);
    TRef<IORC> orc;
    TRef<IOBR> obr;
    TRef<IPID> pid;
    // These are assertions and not expectations, because the segments are dereferenced right
    // after.
    ASSERT_TRUE(combo.HL7Decoder().FirstOfSegmentType("ORC", orc));
    ASSERT_TRUE(combo.HL7Decoder().FirstOfSegmentType("OBR", obr));
    ASSERT_TRUE(combo.HL7Decoder().FirstOfSegmentType("PID", pid));
    // Writes the caret just when there is a namespace, so an empty placer number compares equal to
    // "" and a filled one reads "P1^LAB".
    auto placerText = [](const TRef<IHL7EI>& placer) {
      return placer->GetEntityIdentifier() + (placer->GetNameSpaceID().empty() ? "" : "^") +
             placer->GetNameSpaceID() + placer->GetUniversalID();
    };
    EXPECT_EQ(placerText(orc->getPlacer_Order_Number()), c.orc2);
    EXPECT_EQ(placerText(obr->GetPlacer_Order_No()), c.obr2);
    EXPECT_EQ(obr->GetFiller_Order_No()->GetEntityIdentifier(), c.obr3);
    EXPECT_EQ(obr->GetHL7QLDData()->GetValues().DelimitedText(), c.obr20);
    std::string ids;
    for (std::int32_t index = 1; index < pid->GetInternal_ID_Count(); ++index)
      ids += "~" + pid->GetInternal_ID(index)->GetIDNumber();
    EXPECT_EQ(ids, c.pid3);
  }
}

TEST_F(HL7EditingModelMessagesTest, NativeReferralHasItsSegmentsInOrderWithPV1Last) {
  THL7EditingModel model;
  model.REFSetupNewMessage();
  model.AddPRD();
  model.AddNK1();
  model.SetOBX(0, MessagesOBX("OBX|1|NM|2951-2^Sodium^LN"));
  // A segment from the other data goes out after the observations and before the closing PV1.
  model.OtherData().AddSegment("ZXT");
  THL7ComboBase combo;
  model.REFCreateNativeMessage(combo.HL7Decoder());
  // No allergies and no medications: neither AL1 nor medication segments.
  EXPECT_EQ(Names(combo), "MSH RF1 PRD PID NK1 ORC OBR OBX ZXT PV1");
  const std::string text = Text(combo);
  EXPECT_NE(text.find("|REF^I12^REF_I12|"), std::string::npos) << text;
  EXPECT_NE(text.find("|2.4^AUS&Australia&ISO3166_1^draft-HL7AU-REF-201706&&L|"), std::string::npos)
      << text;
  // Read from the model and not from the message. Building the message also writes into the
  // model's RF1, as the second part shows.
  TRef<IRF1> rf1 = model.RF1();
  EXPECT_EQ(rf1->getReferral_Priority()->GetIdentifier(), "R");
  EXPECT_EQ(rf1->getReferral_Type()->GetText(), "EHR Update");
  EXPECT_EQ(rf1->getReferral_Disposition(0)->GetNameOfCodingSystem(), "HL70282");
  EXPECT_FALSE(rf1->getOriginating_Referral_Identifier()->GetEntityIdentifier().empty());
  EXPECT_FALSE(rf1->getProcess_Date().empty());

  // An empty referral identifier gets a new order number.
  THL7EditingModel plain;
  THL7ComboBase fresh;
  plain.REFCreateNativeMessage(fresh.HL7Decoder());
  // No set-up was called on this model, so the identifier was filled in while the message was
  // built and then stored in the model.
  EXPECT_EQ(plain.RF1()->getOriginating_Referral_Identifier()->GetEntityIdentifier(), "ORDER1");
  // The lists are empty and add nothing, but RF1, PID, ORC, OBR and PV1 are written even for an
  // untouched model.
  EXPECT_EQ(Names(fresh), "MSH RF1 PID ORC OBR PV1");

  // A converted referral.
  THL7EditingModel letter;
  letter.ORUSetupNewHalyardMessage("0499999A");
  letter.SetSimpleOBXString("Dear Doctor");
  THL7ComboBase converted;
  // This model was set up as a result and not as a referral; the message it gives must still carry
  // the referral type.
  letter.REFCreateMessage(converted.HL7Decoder());
  EXPECT_NE(Text(converted).find("REF^I12"), std::string::npos) << Text(converted);
}

TEST_F(HL7EditingModelMessagesTest, ARichModelGivesItsMessage) {
  // Switched off so that the first observation holds the two lines of the letter and nothing after
  // them.
  Storage->Set("COMSERVER", "APPEND_SENDER_ADDRESS", "0");
  THL7EditingModel model;
  model.SetMSH_Text("MSH|^~\\&|APP|FAC|||20260101120000+1000||ORU^R01^ORU_R01|C1|P|2.4");
  model.SetPID_Text("PID|1||123^^^FAC^MR||SMITH^John^^^Mr||19750312|M");
  model.SetPV1_Text("PV1|1|O");
  model.SetORC_Text("ORC|RE");
  model.SetOBR_Text("OBR|1||F0^FAC|11488-4^Consultation Note^LN|||20260101");
  // The line break between the two lines leaves the model as the HL7 escape \.br\, since a raw
  // carriage return would end the segment.
  model.SetSimpleOBXString("Dear Doctor,\r\nThank you.");
  model.OBX_Simple()->SetValue_Type("FT");
  model.SetOBX(0, MessagesOBX("OBX|1|NM|2951-2^Sodium^LN||140|mmol/L"));
  model.SetRTF("{\\rtf1 x}");
  THL7ComboBase combo;
  EXPECT_TRUE(model.ORUCreateMessage(combo, true, false, true));
  // Compared as a whole, so any added, lost or moved field shows up. The letter's own OBX carries
  // no status, while the model's observation and the RTF display end with F.
  EXPECT_EQ(
      Text(combo),
      "MSH|^~\\&|APP|FAC|||20260101120000+1000||ORU^R01^ORU_R01|C1|P|2.4\r"
      "PID|1||123^^^FAC^MR||SMITH^John^^^Mr||19750312|M\r"
      "PV1|1|O\r"
      "ORC|RE\r"
      "OBR|1||F0^FAC|11488-4^Consultation Note^LN|||20260101\r"
      "OBX|1|FT|||Dear Doctor,\\.br\\Thank you.\r"
      "OBX|2|NM|2951-2^Sodium^LN||140|mmol/L|||||F\r"
      "OBX|3|ED|RTF^Display format in RTF^AUSPDI||HALYARD^TEXT^RTF^Base64^e1xydGYxIHh9||||||F\r");
  EXPECT_EQ(model.ORUasString().substr(0, 4), "MSH|");

  // A phone the controls left as its markers only is not sent; the model keeps it.
  model.SetPID_Text(
      "PID|1||123^^^FAC^MR||SMITH^John||19750312|M|||||^PRN^PH~^PRN^PH^^^03^99991234");
  THL7ComboBase phones;
  // PID-13 has two repetitions and the first holds nothing but ^PRN^PH, so just the one with a
  // number is sent. The model still counts two afterwards, so the trimming must not be done on its
  // own PID.
  model.ORUCreateMessage(phones, false, false, false);
  EXPECT_NE(Text(phones).find("|M|||||^PRN^PH^^^03^99991234\r"), std::string::npos) << Text(phones);
  EXPECT_EQ(model.PID()->GetPhone_Number_Home_Count(), 2);
}

TEST_F(HL7EditingModelMessagesTest, SetUpsForTheMainWindow) {
  Storage->Set("COMSERVER", "PATIENT CLASS", "I");
  THL7EditingModel model;
  // A file name left over from an earlier letter; were it not cleared by the set-up, that PDF
  // would go out with the new message.
  model.SetPDFAttachmentFilename("old.pdf");
  model.ORUSetupNewHalyardMessage("0499999A");
  EXPECT_EQ(model.PDFAttachmentFilename(), "");
  EXPECT_EQ(model.PV1()->GetPatient_Class(), "I");
  TRef<IOBR> obr = model.OBR();
  EXPECT_EQ(obr->GetResult_Status(), "F");
  EXPECT_EQ(obr->GetDiagnostic_Serv_Sect_ID(), "PHY");
  EXPECT_EQ(obr->GetPrincipal_Result_Interpreter()->GetName()->GetIDNumber(), "0499999A");
  EXPECT_EQ(obr->GetFiller_Order_No()->GetEntityIdentifier().size(), 36u);
  EXPECT_EQ(model.OBX_Simple()->GetValue_Type(), "FT");

  TRef<IHL7EI> ei = MakeRef<TDefaultEI>();
  // An identifier made of spaces counts as empty, and then the namespace and universal ID are
  // cleared as well, since they would qualify nothing.
  ei->SetEntityIdentifier("  ");
  ei->SetNameSpaceID("NS");
  ei->SetUniversalID("1.2");
  THL7EditingModel::CleanEI(ei);
  EXPECT_EQ(ei->GetNameSpaceID() + ei->GetUniversalID(), "");

  model.SetMedication(nullptr);
  // Writing null does not leave a null behind: the getter still returns a list, with no entries,
  // so callers can ask for its count.
  EXPECT_EQ(model.Medication()->Count(), 0);
  EXPECT_FALSE(model.HaveValidDocument());
  // One image in the list is enough to make the document valid, even with no letter text and no
  // picture data set.
  model.HL7ImageList()->AddImage(model.HL7ImageList()->NewImage());
  EXPECT_TRUE(model.HaveValidDocument());
  // The image is still in the image list and the skeleton's own OBX does not count, so there is no
  // first observation.
  EXPECT_EQ(model.FirstOBX(), nullptr);
}

TEST_F(HL7EditingModelMessagesTest, DisplaySegmentsAddedAtOnce) {
  THL7EditingModel model;
  const std::string pdf = WritePDF();
  model.AddPDFDisplaySegmentNow(pdf);
  model.AddXFDFSegmentNow("<xfdf/>");
  // Adding the display at once also marks the PDF as attached. ORUCreateMessage looks at that mark
  // and would otherwise add the same file a second time.
  EXPECT_TRUE(model.PDFAttached());
  EXPECT_EQ(model.PDFAttachmentFilename(), pdf);
  ASSERT_EQ(model.OBX_Count(), 2);
  const std::string first = Supports<IHL7Segment>(model.OBX(0))->GetSegmentString();
  // The segments go straight into the model's OBX list in the order of the calls, PDF at 0 and
  // form data at 1, with the content as Base64 in the last component.
  EXPECT_NE(
      first.find("|ED|PDF^Display in PDF Format^AUSPDI||HALYARD^AP^PDF^Base64^JVBERi0xLjQgeA=="),
      std::string::npos)
      << first;
  const std::string second = Supports<IHL7Segment>(model.OBX(1))->GetSegmentString();
  EXPECT_NE(second.find("XFDF^XML Forms Data Format^AUSPDI||HALYARD^AP^XFDF^Base64^PHhmZGYvPg=="),
            std::string::npos)
      << second;
  ExpectEditingFailure(
      [&] { model.AddPDFDisplaySegmentNow(Folder.Path() + "/none.pdf"); },
      "Cannot open file \"" + Folder.Path() + "/none.pdf\". No such file or directory");
}

TEST_F(HL7EditingModelMessagesTest, ValidationGoesThroughTheLinkedControls) {
  THL7EditingModel model;
  int validated = 0;
  TRef<ISubScribe> control =
      TSubscriber::CreateForEvent([&](const std::string& key, ISignalServer&) {
        // Other signals reach this subscriber as well and must not count as a validation.
        if (key != kValidateSignal) return;
        ++validated;
        model.ErrorHandler()->Add("Patient family name missing", etWarning);
      });
  model.Getsignalserver()->RegisterforKey(kValidateSignal, control);
  // Without a handler nothing is asked.
  EXPECT_TRUE(model.ValidateNonVisual(true, true));
  // The subscriber uses the model's error handler without checking it, so it must not be called
  // while none is set.
  EXPECT_EQ(validated, 0);

  TRzErrorHandler handler;
  model.SetErrorHandler(&handler);
  EXPECT_TRUE(model.ValidateNonVisual(true, false));  // warnings only
  EXPECT_EQ(validated, 1);
  // Two validations would leave two entries if the handler were not cleared at the start of each;
  // one shows that it was.
  EXPECT_EQ(handler.ErrorCount(), 1);  // cleared before, one again
  model.Getsignalserver()->RegisterforKey(
      kValidateSignal, TSubscriber::CreateForEvent([&](const std::string&, ISignalServer&) {
        model.ErrorHandler()->Add("No report title", etValidation);
      }));
  EXPECT_FALSE(model.ValidateNonVisual(true, true));
  // The same two entries are raised as in the call before. With true as the first argument the
  // etValidation entry makes the result false; with false it is let through, though both are still
  // recorded.
  EXPECT_TRUE(model.ValidateNonVisual(false, true));
  EXPECT_EQ(handler.ErrorCount(), 2);
  handler.SetActive(false);
  model.Validate(true);  // an inactive handler lets the user go on

  // Detaching a model that is no proxy keeps its handler.
  model.AcceptModel(nullptr);
  EXPECT_EQ(model.ErrorHandler(), &handler);
}

TEST_F(HL7EditingModelMessagesTest, ThePrintJobAsksForEveryPage) {
  TRef<TMessagesPrinter> printer = MakeRef<TMessagesPrinter>();
  SetModelPrinter(printer);
  THL7EditingModel model;
  model.ORUSetupNewHalyardMessage("0499999A");
  model.SetPID_Text("PID|1||||SMITH^John");
  model.SetSimpleOBXString("Dear Doctor");
  model.ORUPrint(0, false);
  ASSERT_EQ(printer->FJobs.size(), 1u);
  // A reference into the printer's list, which another print could move, so nothing may be printed
  // while it is in use.
  const TModelPrintJob& job = printer->FJobs[0];
  EXPECT_EQ(job.FirstPage, 1);
  // Together with a first page of 1, a last page of -1 stands for printing through to the end.
  EXPECT_EQ(job.LastPage, -1);
  EXPECT_FALSE(job.Preview);
  EXPECT_NE(job.HTML.find("John SMITH"), std::string::npos);
  EXPECT_EQ(job.PatientHeader.Text.rfind("Patient: ", 0), 0u);
  // The page header writes the name in mixed case, while the HTML body keeps the family name in
  // capitals as stored in the PID.
  EXPECT_EQ(job.PatientHeader.Text, "Patient: John Smith");
  EXPECT_EQ(job.PrintedByHeader.Text.rfind(" Printed by: ", 0), 0u);
  EXPECT_NE(job.PrintedByHeader.Text.find("CITIZEN"), std::string::npos);
  EXPECT_TRUE(job.PrintedByHeader.AlignRight);
  EXPECT_EQ(job.PrintedFooter.Text.rfind("Printed: ", 0), 0u);
  EXPECT_EQ(job.PageFooter.Text, "Page ");
  EXPECT_EQ(job.Scale, 1.25);
}

TEST_F(HL7EditingModelMessagesTest, FormsReloadTheModelOnlyWhenTheyAccept) {
  THL7EditingModel model;
  int loads = 0;
  model.SetAfterLoad([&](TObject&) { ++loads; });
  // Nothing installed: no form, false.
  EXPECT_FALSE(model.ORUEditSimpleMessage(smSend));
  TRef<TMessagesDialogs> dialogs = MakeRef<TMessagesDialogs>();
  SetEditingModelDialogs(dialogs);
  bool approval = false;
  bool abnormal = false;
  std::string file = "stale";
  EXPECT_TRUE(model.ORUSetup());
  EXPECT_TRUE(model.ORUSetupVantry(true, approval, abnormal, true));
  // The two set-up forms were each accepted and each reloaded the model once.
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(model.WordShowSetup(smSetup, "text", false, 0, file));
  EXPECT_EQ(file, "dropped.rtf");
  EXPECT_TRUE(model.AddSTF());
  EXPECT_TRUE(model.EditUsersSTFRecord());
  EXPECT_EQ(loads, 2);  // the editors do not reload
  dialogs->FAnswer = false;
  EXPECT_FALSE(model.ORUFromRFT("{\\rtf1 x}", smSend));
  EXPECT_EQ(loads, 2);
  // Tells which form each call opens, in the order of the calls above. ORUSetup and WordShowSetup
  // share the Word form, and the refused RTF form is recorded as well.
  EXPECT_EQ(dialogs->FCalls, (std::vector<std::string>{"word", "setup-send", "word", "new-oru",
                                                       "edit-pki", "fromrtf"}));

  // The inbox's provider pages edit a record through the model's editor.
  RegisterEditing();
  dialogs->FAnswer = true;
  TRef<ISTF> stf = Supports<ISTF>(THL7ComboBase::SegmentFromString("STF", "STF||1|OLD^Ann"));
  // Keeps the object passed in, as Edit puts another one into stf. The old name found here
  // afterwards proves that the editor worked on a copy.
  TRef<ISTF> original = stf;
  ASSERT_TRUE(EditSTFRecord()->Edit(stf, false));
  EXPECT_EQ(stf->GetStaff_Name()->GetFamilyName(), "EDITED");
  EXPECT_EQ(original->GetStaff_Name()->GetFamilyName(), "OLD");
  // Viewing returns false although the form itself answered true, so a caller never takes a viewed
  // record for a changed one.
  EXPECT_FALSE(EditSTFRecord()->Edit(original, true));
  EXPECT_EQ(dialogs->FCalls.back(), "view");

  // The order-number dialog: the first selected order becomes OBR-2; none empties it.
  model.SetOrderNumberManager(MakeRef<TMessagesOrders>(
      std::vector<std::pair<std::string, std::string>>{{"P7", "L7"}}, 1, ""));
  model.OBR()->GetPlacer_Order_No()->SetEntityIdentifier("OLD");
  model.LookupPossibleOrderNumbers();
  EXPECT_EQ(model.OBR()->GetPlacer_Order_No()->GetEntityIdentifier(), "P7");
  model.SetOrderNumberManager(MakeRef<TMessagesOrders>(
      std::vector<std::pair<std::string, std::string>>{{"P7", "L7"}}, 0, ""));
  model.LookupPossibleOrderNumbers();
  EXPECT_EQ(model.OBR()->GetPlacer_Order_No()->GetEntityIdentifier(), "");
  dialogs->FAnswer = false;  // cancelled: nothing changes
  model.OBR()->GetPlacer_Order_No()->SetEntityIdentifier("KEPT");
  model.LookupPossibleOrderNumbers();
  EXPECT_EQ(model.OBR()->GetPlacer_Order_No()->GetEntityIdentifier(), "KEPT");
}

TEST_F(HL7EditingModelMessagesTest, ImagesMoveIntoTheObservations) {
  THL7EditingModel model;
  TRef<IHL7ImageList> other = MakeRef<THL7ImageList>();
  TRef<IHL7Image> image = other->NewImage();
  image->SetImage({1, 2, 3});
  image->SetImage_Type(THL7ED_Type::edImage);
  image->SetImage_SubType(THL7ED_SubType::stJPEG);
  other->AddImage(image);
  model.CopyImagedata(other);
  // The source and the target are the same list here, so without a guard the images would be
  // doubled or lost while being read.
  model.CopyImagedata(model.HL7ImageList());  // its own list: nothing happens
  ASSERT_EQ(model.HL7ImageList()->Count(), 1);
  model.TransferImageData();
  EXPECT_EQ(model.HL7ImageList()->Count(), 0);
  // Asserted before the read, because OBX(0) on an empty list would itself create a blank segment.
  ASSERT_GE(model.OBX_Count(), 1);
  EXPECT_EQ(model.OBX(0)->GetValue_Type(), "ED");
}

}  // namespace halyard
