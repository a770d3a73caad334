// The request form's boxes: request date, patient, lab numbers, tests with their colours and
// specimens, clinical notes, urgency and billing, the barcodes, message text escaped, and orders
// without a patient or without orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "core/DateUtils.h"
#include "core/Streams.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "html/RequestFormTestSupport.h"
#include "html/generators/ebhtmlORM.h"
#include "html/style/ebBarcode.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

using RequestFormBodyTest = RequestFormTest;

// The data of a box by its id, read back.
std::string BoxText(TReadPage& page, const std::string& id) {
  // The id is placed between single quotes in the XPath, so it must not contain one itself.
  return page.Text("//*[@id='" + id + "']");
}

// Field numbers start at 1 and must lie within 1 to 30, the size of the list. The pair {5,
// "DOE^JO"} fills values[4] and so lands after the fifth bar. Fields not named are written empty,
// and a number given twice keeps its last value.
std::string FormPIDWith(const std::vector<std::pair<int, std::string>>& fields) {
  std::vector<std::string> values(30);
  for (const auto& [number, value] : fields) values[number - 1] = value;
  std::string segment = "PID";
  for (const std::string& value : values) segment += "|" + value;
  return segment + "\r";
}

// The ORC and OBR fields are added behind those the group already has, while the OBX text replaces
// what was there, even when it is empty. The group is taken by value, so the caller's own copy
// keeps its fields.
TFormGroup GroupWith(TFormGroup group, std::vector<std::pair<int, std::string>> orc,
                     std::vector<std::pair<int, std::string>> obr, const std::string& obx = "") {
  for (auto& field : orc) group.ORC.push_back(std::move(field));
  for (auto& field : obr) group.OBR.push_back(std::move(field));
  group.OBX = obx;
  return group;
}

TEST_F(RequestFormBodyTest, TheRequestDateIsTheLatestTransactionElseTheClock) {
  const TDateTime clock = EncodeDateTime(2026, 3, 4, 10, 20, 30, 0);
  // A fixed clock makes the fallback date predictable for the case in which no order has a
  // transaction date.
  Clock = [clock] { return clock; };
  struct Case {
    const char* name;
    std::vector<std::string> transactions;
    // The expected time of "202601051200+1000" is still 12:00, so the offset is dropped and not
    // converted. The two cases with two dates put the later one first and last, which rules out
    // simply taking the date of either end.
    TDateTime expected;
  } cases[] = {
      {"no transaction date", {"", ""}, clock},
      {"the later of two",
       {"202601051200", "202602061300"},
       EncodeDateTime(2026, 2, 6, 13, 0, 0, 0)},
      {"the later in the first group",
       {"202605051200", "202602061300"},
       EncodeDateTime(2026, 5, 5, 12, 0, 0, 0)},
      {"the zone is ignored", {"202601051200+1000"}, EncodeDateTime(2026, 1, 5, 12, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TFormGroup> groups;
    for (const std::string& at : c.transactions)
      groups.push_back(GroupWith(FormTest("T" + std::to_string(groups.size())), {{9, at}}, {}));
    TReadPage page(Render(Order(groups), Params(QDPrint)));
    // The expected text comes from DateTimeToStr, so the test does not fix a date format of its
    // own.
    const std::string date = DateTimeToStr(c.expected);
    // The date is searched for, not compared with the whole box, because other text such as the
    // signature dots can stand before it.
    EXPECT_NE(BoxText(page, "id_TestRequestedDocSignDateTime").find(date), std::string::npos)
        << date;
    EXPECT_NE(BoxText(page, "id_PatientSignature").find(date), std::string::npos) << date;
  }
}

TEST_F(RequestFormBodyTest, TheSignatureDotsAreLeftOffPrePrintedStationery) {
  for (TPathStylesheetType type : {QDPrint, PrePrinted}) {
    TReadPage page(Render(Order({FormTest("FBC")}), Params(type)));
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the box begins with the dots.
    EXPECT_EQ(BoxText(page, "id_TestRequestedDocSignDateTime").rfind("......", 0) == 0,
              type != PrePrinted);
  }
}

TEST_F(RequestFormBodyTest, ThePatientBoxesShowThePatient) {
  TReadPage page(Render(Order({FormTest("FBC")}), Params(QDPrint)));
  struct Case {
    const char* id;
    std::string text;
  } cases[] = {
      {"id_DataPatientLastName", "CITIZEN"},
      {"id_DataPatientGivenName", "JANE Q"},
      {"id_DataSex", "F"},
      {"id_DataPatientDateOfBirth", FormatHL7Date("19800214", "d?m?yyyy")},
      {"id_DataPatientYourReference", "F123"},
      {"id_DataPatientAddress", "1 Main StSydney NSW"},
      {"id_DataPatientEmailAddress", "jane@example.org"},
      {"id_DataPatientPostCode", "2000"},
      {"id_DataPatientTelHome", "0411222333"},
      {"id_DataPatientTelBus", "0299998888"},
      {"id_DataMedicareCardNumber", "2123456701"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Only containment is required, so a box may carry more text than the patient's value; the
    // box's full text is printed on failure.
    EXPECT_NE(BoxText(page, c.id).find(c.text), std::string::npos) << BoxText(page, c.id);
  }
  // The label sits in the box id_PatientLastName and the value in id_DataPatientLastName, so a
  // label is checked apart from the data it names.
  EXPECT_EQ(page.Count("//*[@id='id_PatientLastName']/h:p[@id='id_LabelText']"), 1);
  EXPECT_EQ(page.Text("//*[@id='id_PatientLastName']/h:p"), "PATIENT LAST NAME");
}

TEST_F(RequestFormBodyTest, TheEmailIsTheFirstHomeRepetitionThatHasOne) {
  struct Case {
    const char* name;
    // This becomes PID field 13, whose repetitions are parted by "~". An empty field gives a plain
    // space, but repetitions without an email address give a non-breaking space, the bytes C2 A0.
    std::string homePhones;
    std::string expected;
  } cases[] = {
      {"no home telephone", "", " "},
      {"the second repetition has one", "^PRN^CP^^^^0411~^NET^Internet^b@example.org",
       "b@example.org"},
      {"the first of two", "^NET^Internet^a@example.org~^NET^Internet^b@example.org",
       "a@example.org"},
      {"repetitions without one", "^PRN^CP^^^^0411", "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReadPage page(Render(Order({FormTest("FBC")}, FormPIDWith({{5, "DOE^JO"}, {13, c.homePhones}})),
                          Params(QDPrint)));
    EXPECT_EQ(BoxText(page, "id_DataPatientEmailAddress"), c.expected);
  }
}

TEST_F(RequestFormBodyTest, LabNumbersAreListedOnceWithoutTheirDashNumber) {
  struct Case {
    const char* name;
    // One filler number per order, written to ORC field 3. "7003-1" and "7003-2" are both cut at
    // the dash to 7003 and listed once. "a1" and "A1-3" also count as one number because letter
    // case is ignored, and the first spelling is the one shown.
    std::vector<std::string> fillers;
    std::string expected;
  } cases[] = {
      {"two parts of one number", {"7003-1", "7003-2"}, " LabNo 7003"},
      {"two numbers", {"A1", "B2"}, " LabNo A1/B2"},
      {"letter case", {"a1", "A1-3"}, " LabNo a1"},
      {"no number", {"", ""}, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TFormGroup> groups;
    for (const std::string& filler : c.fillers)
      groups.push_back(GroupWith(FormTest("T" + std::to_string(groups.size())), {{3, filler}}, {}));
    TReadPage page(Render(Order(groups), Params(QDPrint)));
    EXPECT_EQ(BoxText(page, "id_DataLabNumber"), c.expected);
  }
}

TEST_F(RequestFormBodyTest, CancelledTestsAreRedAndCompletedTestsWithoutAPartNumberPurple) {
  // The cancelled state wins over the completed one: CA with CM is red and shows only "Cancelled".
  // A completed test turns purple with the filler L5 but keeps no colour with L5-2, where a dash
  // number follows.
  struct Case {
    const char* name;
    std::string control;
    std::string status;
    std::string filler;
    std::string style;
    std::string text;
  } cases[] = {
      {"new", "NW", "", "L5", "", "FBC test (FBC) "},
      {"completed", "NW", "CM", "L5", "color:purple", "FBC test (FBC)  Completed"},
      {"completed part of a number", "NW", "CM", "L5-2", "", "FBC test (FBC)  Completed"},
      {"cancelled", "CA", "", "L5", "color:red", "FBC test (FBC)  Cancelled "},
      {"cancelled and completed", "CA", "CM", "L5", "color:red", "FBC test (FBC)  Cancelled "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler number goes into OBR field 3 here, whereas the lab number test sets ORC field 3.
    TFormGroup group = GroupWith(FormTest("FBC"), {{5, c.status}}, {{3, c.filler}});
    // This relies on FormTest putting the order control code first among the ORC fields.
    group.ORC[0].second = c.control;
    TReadPage page(Render(Order({group}), Params(QDPrint)));
    const std::string cell = "//h:p[@id='id_TestsRequestedText']/h:table/h:tr[1]/h:td[1]";
    EXPECT_EQ(page.Text(cell + "/@style"), c.style);
    EXPECT_EQ(page.Text(cell), c.text);
  }
}

TEST_F(RequestFormBodyTest, ASignedOrderShowsItsSignatureStateAfterItsTests) {
  struct Case {
    const char* name;
    std::string control;
    std::string status;
    // At most one of the two pictures is expected. An empty status shows neither, and a cancelled
    // test shows neither even when its signature status is BAD.
    int logos;
    int bad;
  } cases[] = {
      {"good signature", "NW", "OK", 1, 0},
      {"bad signature", "NW", "BAD", 0, 1},
      {"not checked", "NW", "", 0, 0},
      {"cancelled test", "CA", "BAD", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormGroup group = FormTest("FBC");
    group.ORC[0].second = c.control;
    const TRef<IMESSAGE_ORM> orm = Order({group});
    // The index chooses the order whose ORC the next two lines change, so it has to be set before
    // them.
    orm->SetORCIndex(0);
    // The processed flag is true in every case, so the differences between the first three cases
    // come from the status alone.
    orm->ORC()->SetPKIProcessed(true);
    orm->ORC()->SetDigitalSignatureStatus(c.status);
    TReadPage page(Render(orm, Params(QDPrint)));
    const std::string table = "//h:p[@id='id_TestsRequestedText']/h:table";
    EXPECT_EQ(page.Count(table + "/h:img[@src='pki_logo.gif']"), c.logos);
    EXPECT_EQ(page.Count(table + "/h:img[@src='share_remove.gif']"), c.bad);
    if (c.bad) { EXPECT_EQ(page.Text(table + "/h:img[@src='share_remove.gif']"), "Bad Signature"); }
  }
}

// The modifier is the fifth component of OBR field 15. In "LA&Left arm" the "&" parts code from
// text, and only the text reaches the second cell.
TEST_F(RequestFormBodyTest, ASiteModifierGetsARedCellBesideTheTest) {
  TReadPage page(Render(Order({GroupWith(FormTest("FBC"), {}, {{15, "^^^^LA&Left arm"}})}),
                        Params(QDStretchScreen)));
  const std::string row = "//h:p[@id='id_TestsRequestedText']/h:table/h:tr[1]";
  EXPECT_EQ(page.Text(row + "/h:td[2]"), "Left arm");
  EXPECT_EQ(page.Text(row + "/h:td[2]/@style"), "color:red");
  EXPECT_EQ(page.Text(row + "/h:td[1]"), "  FBC test (FBC) ");
}

TEST_F(RequestFormBodyTest, TheTestsTableCountsColumnsAndShowsTheGroupNumberWhenSet) {
  struct Case {
    TPathStylesheetType type;
    bool groupNumber;
    // Four tests are rendered, more than any row holds, so the first row is always full and its
    // cell count is the number of columns: three on the stretched screen and on pre-printed paper,
    // two on the others.
    int cellsInFirstRow;
    std::string tableClass;
  } cases[] = {
      {QDStretchScreen, true, 3, "id_TestsRequestedTextLarge"},
      {PrePrinted, false, 3, "id_TestsRequestedTextLarge"},
      {QDPrintFullPage, true, 2, "id_TestsRequestedTextLarge"},
      {QDPrint, false, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type));
    // The setting lives in the shared framework configuration, so each case sets it explicitly and
    // does not depend on what the case before it left there.
    FrameworkConfig()->OrderConfig()->SetShowOrderGroupNumber(c.groupNumber);
    std::vector<TFormGroup> groups;
    for (int index = 0; index < 4; ++index)
      groups.push_back(GroupWith(FormTest("T" + std::to_string(index)), {{4, "G7"}}, {}));
    TReadPage page(Render(Order(groups), Params(c.type)));
    const std::string table = "//h:p[@id='id_TestsRequestedText']/h:table";
    EXPECT_EQ(page.Count(table + "/h:tr[1]/h:td"), c.cellsInFirstRow);
    EXPECT_EQ(page.Text(table + "/@class"), c.tableClass);
    // All the orders carry G7 in ORC field 4, so an empty text here shows that the setting, and
    // not a lack of data, hides the number.
    EXPECT_EQ(page.Text(table + "/text()[1]"), c.groupNumber ? "Main Order/ID Number: G7" : "");
    EXPECT_EQ(page.Count(table + "/h:br"), c.type == PrePrinted ? 3 : 1);
  }
}

TEST_F(RequestFormBodyTest, ASpecimenLineNeedsSampleContainers) {
  // Date, source with body site, and transport are the same in all cases, so the container count
  // in field 37 alone decides whether the line appears. In field 15 the first component is the
  // source and the fourth the body site, each as code&text.
  const std::vector<std::pair<int, std::string>> specimen = {
      {14, "202601021030"}, {15, "BLD&Blood^^^ARM&Arm"}, {38, "ICE^On ice"}};
  struct Case {
    const char* name;
    // Only a count such as "2" gives a line. "0", an empty field and "x" each suppress the whole
    // line, including the date and source that are present.
    std::string containers;
    std::string expected;
  } cases[] = {
      {"two containers", "2",
       "FBC test -  date: 2.1.2026 10:30 containers: 2, source: Blood(BLD), body site: "
       "Arm(ARM), transport: On ice"},
      {"none", "0", ""},
      {"empty", "", ""},
      {"not a number", "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shared fields are copied for each case, so the container count added next does not pile
    // up from one case to the following one.
    std::vector<std::pair<int, std::string>> obr = specimen;
    obr.push_back({37, c.containers});
    TReadPage page(Render(Order({GroupWith(FormTest("FBC"), {}, obr)}), Params(QDPrint)));
    EXPECT_EQ(BoxText(page, "id_SpecimenTakenText"), c.expected);
  }
}

TEST_F(RequestFormBodyTest, ClinicalNotesComeWithTheInformationOfTheirGroup) {
  // The notes are an OBX segment of their own; the information of a group is OBR field 13. With
  // notes in the second of three groups the form shows "second info", and the third group's text
  // is left out.
  const std::string notes = "OBX|1|FT|11492-6^History^LN||Chest pain\r";
  struct Case {
    const char* name;
    std::vector<TFormGroup> groups;
    std::string expected;
  } cases[] = {
      {"notes in the second group",
       {GroupWith(FormTest("A"), {}, {{13, "first info"}}),
        GroupWith(FormTest("B"), {}, {{13, "second info"}}, notes),
        GroupWith(FormTest("C"), {}, {{13, "third info"}})},
       "Chest painsecond info"},
      {"no notes: the last group",
       {GroupWith(FormTest("A"), {}, {{13, "first info"}}),
        GroupWith(FormTest("B"), {}, {{13, "second info"}})},
       "second info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReadPage page(Render(Order(c.groups), Params(QDPrint)));
    // Notes and information are separate text nodes. Joining the first two lets one comparison
    // serve both cases, since without notes the information may be the only node.
    EXPECT_EQ(page.Text("//h:p[@id='id_ClinicalNotesText']/text()[1]") +
                  page.Text("//h:p[@id='id_ClinicalNotesText']/text()[2]"),
              c.expected);
    // These bytes are the UTF-8 form of an empty ballot box, so the box is expected unticked.
    EXPECT_EQ(page.Text("//h:div[@id='id_MyHealthRecord']/h:span"), "\xE2\x98\x90");
  }
}

TEST_F(RequestFormBodyTest, TestDetailsListTheOrderDetailsOfTheLastGroup) {
  // "&#149;" as read back.
  const std::string kBullet = "\xC2\x95";
  struct Case {
    const char* name;
    // Each case changes the order details through this function. With nothing set the form still
    // says "Non Fasting", so the absence of fasting is printed, whereas the other details appear
    // only when set.
    std::function<void(IOBROrders&)> set;
    std::string expected;
    std::string caution;
  } cases[] = {
      {"nothing set", [](IOBROrders&) {}, "Non Fasting ", ""},
      {"pregnant and fasting",
       [](IOBROrders& orders) {
         orders.SetPregnant_LNMP("20260110");
         orders.SetPregnant_Gestational_Age_Weeks(12);
         orders.SetFasting(true);
         orders.SetRadioTherapy(true);
       },
       "Pregnant  " + kBullet + "LNMP: " + FormatHL7Date("20260110", "d?m?yyyy") + " " + kBullet +
           "Gestational Age(w): 12Fasting Radiotherapy ",
       ""},
      {"a cervical smear",
       [](IOBROrders& orders) {
         orders.SetCervical_Smear(true);
         orders.SetCervical_Smear_Site("Cx <1>");
         orders.SetCervical_Smear_IUCD(true);
         orders.SetHormonal_Therapy(true);
       },
       "Cervical Smear  " + kBullet + "Site: Cx <1>  " + kBullet + "Appearance:   " + kBullet +
           "IUCD Present Non Fasting Hormone Therapy ",
       ""},
      {"danger codes",
       [](IOBROrders& orders) {
         orders.SetDanger_Codes("HIV", true);
         orders.SetDanger_Codes("HEP", true);
       },
       "Non Fasting ", "Caution  " + kBullet + "HIV " + kBullet + "HEP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRef<IMESSAGE_ORM> orm = Order({FormTest("A"), FormTest("B")});
    // The details are written to the second of two orders, which is what shows that the last group
    // is the one read. OBR_Interface is asked for only after the index has been set.
    orm->SetORCIndex(1);
    const TRef<IOBROrders> orders = orm->OBR_Interface()->OBR()->GetOBR_Orders();
    // The setters run between BeginUpdate and EndUpdate, and the order is rendered only after the
    // update has ended.
    orders->BeginUpdate();
    c.set(*orders);
    orders->EndUpdate();
    TReadPage page(Render(orm, Params(QDPrint)));
    const std::string details = "//h:div[@id='id_TestDetails']/h:p";
    EXPECT_EQ(page.Text(details + "/@style"), "font-style: italic; margin-top:0px");
    std::string text;
    // The paragraph's text is split into several nodes by the elements between them. The
    // parentheses make the index count over the whole result, and joining the nodes leaves no
    // separator, hence "12Fasting" in the expected text.
    for (int index = 1; index <= page.Count(details + "/text()"); ++index)
      text += page.Text("(" + details + "/text())[" + std::to_string(index) + "]");
    EXPECT_EQ(text, c.expected);
    std::string caution;
    // The danger codes stand in a paragraph nested in the details paragraph, so they are collected
    // separately and do not show up in the text above.
    for (int index = 1; index <= page.Count(details + "/h:p/text()"); ++index)
      caution += page.Text("(" + details + "/h:p/text())[" + std::to_string(index) + "]");
    EXPECT_EQ(caution, c.caution);
  }
}

TEST_F(RequestFormBodyTest, UrgencyListsTheCallbackNumbersAndBillingTheDVANumber) {
  const std::string pv1 = "PV1|1|O||||||||||||||||||DVA\r";
  // The last character of the PID text, its carriage return, is cut off so that the added bars
  // continue the same segment; with it left in place, the DVA number would not belong to the PID.
  // The return is put back before the PV1 segment follows.
  TReadPage urgent(Render(
      Order({GroupWith(FormTest("FBC"), {},
                       {{17, "^WPN^FX^^^^0299990000^^Surgery~^WPN^PH^^^^0299991111^^Desk"}})},
            std::string(kRequestFormPID).substr(0, std::string(kRequestFormPID).size() - 1) +
                "|||||||||||||QX123\r" + pv1),
      Params(QDPrint)));
  // Each repetition of OBR field 17 gives one entry: the type FX becomes "FAX:" and PH stays
  // "PH:", followed by the number and the name of the place. The entries run together because the
  // text is read without the markup between them.
  EXPECT_EQ(BoxText(urgent, "id_TestRequestedDetails"),
            "URGENT FAX: 0299990000 SurgeryPH: 0299991111 DeskFinancial Class: DVADVA number: "
            "QX123");
  // Without callback numbers and without a PV1 segment the box says NON URGENT, and the financial
  // class keeps its label with nothing after it.
  TReadPage routine(Render(Order({FormTest("FBC")}), Params(QDPrint)));
  EXPECT_EQ(BoxText(routine, "id_TestRequestedDetails"), "NON URGENTFinancial Class: ");
}

TEST_F(RequestFormBodyTest, TheReferringDoctorComesFromTheProviderCache) {
  TRef<ISTF> stf;
  // The assertion ends the test when the segment cannot be parsed, so an empty reference is not
  // put into the cache and used below.
  ASSERT_TRUE(THL7ComboBase::SegmentFromString(
      "STF",
      "STF|1|0123456A^^^AUSHICPR^UPIN|SMITH^ANNE|||||||^WPN^PH^^^^0298761234|"
      "5 High St^^Parramatta^NSW^2150",
      stf));
  // The cache is keyed by the provider number, which has to equal the first component of the
  // doctor fields in the order.
  Registrar->FProviders["0123456A"] = stf;
  TReadPage page(
      Render(Order({GroupWith(FormTest("FBC"), {{12, "0123456A^SMITH^ANNE"}, {21, "Clinic Pty"}},
                              {{16, "0123456A^SMITH^ANNE^B"}})}),
             Params(QDPrint)));
  // The name carries the middle initial B, which only OBR field 16 has, while address and
  // telephone come from the cached STF segment. The facility is ORC field 21.
  EXPECT_EQ(BoxText(page, "id_DataReferringDoctor"),
            "ANNE B SMITH5 High St Parramatta 2150 NSW" +
                XTNToDisplayText(stf->GetPhone_List()->GetSpecificItem(TXTNType::xtWorkPhone)) +
                "Provider ID: 0123456AOrdering Facility: Clinic Pty");
}

TEST_F(RequestFormBodyTest, TheBarcodesCarryTheLastOrderNumberAndTheOrdersKey) {
  // The key is built from the order count and the index at the moment of the call, so it reveals
  // which position the message was at when it was hashed.
  SetMessageKeyHashFunction([](const TRef<IMESSAGE_ORM>& orm) {
    return "KEY" + std::to_string(orm->ORCCount()) + "-" + std::to_string(orm->ORCIndex());
  });
  const TRef<IMESSAGE_ORM> orm =
      Order({GroupWith(FormTest("A"), {{4, "G1"}}, {}), GroupWith(FormTest("B"), {{4, "G2"}}, {})});
  // Without embedding, the pictures are referred to by fixed names and the page holds no image
  // data.
  TReadPage named(Render(orm, Params(QDStretchScreen)));
  EXPECT_EQ(named.Text("//h:img[@id='id_LabUse']/@src"), kOrderNumberBarcodeName);
  EXPECT_EQ(named.Text("//h:img[@id='id_QDKey']/@src"), kRetrievalKeyCode128Name);
  EXPECT_EQ(named.Text("//h:img[@id='id_QRCode']/@src"), kRetrievalKeyQRName);

  // Draws the expected picture with the given function and encodes it as the page should. The
  // comparison is of the complete data, so type, size and margins must agree with those the form
  // uses.
  auto picture = [](const std::function<void(TStream&)>& draw) {
    TMemoryStream stream;
    draw(stream);
    // Drawing leaves the stream at its end, so it goes back to the beginning before it is encoded.
    stream.Seek(0, soBeginning);
    return "data:image/png;base64, " + StreamToBase64(stream);
  };
  TReadPage embedded(Render(Order(OrderText({GroupWith(FormTest("A"), {{4, "G1"}}, {}),
                                             GroupWith(FormTest("B"), {{4, "G2"}}, {})})),
                            Params(QDPrint, false, "", false, true)));
  // The order number comes from the last order, G2, whereas the key KEY2-0 says two orders with
  // the index at 0. Both key pictures are drawn from that same key.
  EXPECT_EQ(embedded.Text("//h:img[@id='id_LabUse']/@src"),
            picture([](TStream& s) { Code128ToPNGStream("G2", s, false, 250, 70); }));
  EXPECT_EQ(embedded.Text("//h:img[@id='id_QDKey']/@src"), picture([](TStream& s) {
              RenderBarcodePNG(s, "KEY2-0", 500, 70, kBarcodeTypeCode128, 1, 5);
            }));
  EXPECT_EQ(embedded.Text("//h:img[@id='id_QRCode']/@src"), picture([](TStream& s) {
              RenderBarcodePNG(s, "KEY2-0", 70, 70, kBarcodeTypeQRCode, 5, 5);
            }));
  EXPECT_EQ(embedded.Text("//h:img[@id='id_QRCode']/@style"), "vertical-align: bottom;");
}

TEST_F(RequestFormBodyTest, ABarcodeThatCannotBeDrawnShowsItsTextAndAnEmptyOneNothing) {
  struct Case {
    const char* name;
    std::string key;
    // Counts the Code 128 and QR pictures of the key together. "KÉY" cannot be drawn as Code 128,
    // so its cell shows the text and only the QR picture remains, which makes 1. An empty key
    // leaves both cells without picture or text.
    int keyPictures;
    std::string keyText;
  } cases[] = {
      {"no key installed", "", 0, ""},
      {"a key Code 128 cannot take", "K\xC3\x89Y", 1, "K\xC3\x89Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is copied so that the installed function owns its value and does not refer to a case
    // that goes away when the test ends.
    const std::string key = c.key;
    SetMessageKeyHashFunction([key](const TRef<IMESSAGE_ORM>&) { return key; });
    TReadPage page(Render(Order({FormTest("A")}), Params(QDPrint, false, "", false, true)));
    const std::string pictures = "//h:div[@id='id_RowLabUse']/h:table/h:tr[2]";
    EXPECT_EQ(page.Count(pictures + "/h:td[2]/h:img") + page.Count(pictures + "/h:td[3]/h:img"),
              c.keyPictures);
    EXPECT_EQ(page.Text(pictures + "/h:td[2]"), c.keyText);
  }
}

TEST_F(RequestFormBodyTest, MessageTextIsEscaped) {
  // In HL7 text "\T\" stands for "&", so this name tests two steps: the message escape has to be
  // resolved and the result then escaped for the page. Reading the page back undoes the second
  // step, which is why plain characters are expected below.
  const std::string pid = FormPIDWith({{5, "O'Brien \\T\\ <Co> \"Jr\"^Jo"}});
  const std::string notes = "OBX|1|FT|11492-6^History^LN||<b>pain</b> \\T\\ \"worse\"\r";
  const std::string text = OrderText({GroupWith(FormTest("FBC", "Iron <studies> \\T\\ \"B12\""), {},
                                                {{13, "a < b \\T\\ c"}}, notes)},
                                     pid);
  // The same text goes through all three page kinds, with the button bar switched on.
  for (TPathStylesheetType type : {QDPrint, QDStretchScreen, PrePrinted}) {
    SCOPED_TRACE(std::to_string(type));
    TReadPage page(Render(Order(text), Params(type, true)));
    EXPECT_EQ(BoxText(page, "id_DataPatientLastName"), "O'Brien & <Co> \"Jr\"");
    EXPECT_EQ(page.Text("//h:p[@id='id_ClinicalNotesText']/text()[1]"), "<b>pain</b> & \"worse\"");
    EXPECT_EQ(page.Text("//h:p[@id='id_ClinicalNotesText']/text()[2]"), "a < b & c");
    EXPECT_NE(page.Text("//h:p[@id='id_TestsRequestedText']//h:td")
                  .find("Iron <studies> & \"B12\" (FBC)"),
              std::string::npos);
    EXPECT_EQ(page.Text("//h:title").rfind("Iron <studies> & \"B12\"", 0), 0u);
    // Had the text been written unescaped, its "<studies>", "<b>" and "<Co>" would have been read
    // as elements; none may exist.
    EXPECT_EQ(page.Count("//h:studies") + page.Count("//h:b") + page.Count("//h:Co"), 0);
  }
}

TEST_F(RequestFormBodyTest, AnOrderWithoutPatientOrOrdersShowsEmptyBoxes) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"no patient", std::string(kRequestFormMSH) + "ORC|NW\rOBR|1||||\r"},
      {"no order", std::string(kRequestFormMSH) + kRequestFormPID},
      {"a medication order only",
       std::string(kRequestFormMSH) + kRequestFormPID + "ORC|NW\rRXO|x\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (TPathStylesheetType type : {QDPrint, QDStretchScreen, PrePrinted}) {
      SCOPED_TRACE(std::to_string(type));
      std::string html;
      // The assignment happens inside the assertion, so the string is declared before it and the
      // page can be parsed afterwards.
      ASSERT_NO_THROW(html = Render(Order(c.text), Params(type, true, "", true, true)));
      TReadPage page(html);
      // For the medication order the patient boxes are not checked, only that the page renders and
      // has its barcode row. The "no order" text does contain a PID segment, yet the notice is
      // expected there as well.
      if (std::string(c.name) != "a medication order only") {
        EXPECT_EQ(BoxText(page, "id_DataPatientLastName"), kNotRecordedNotice);
        EXPECT_EQ(BoxText(page, "id_DataPatientGivenName"), "\xC2\xA0");
      }
      EXPECT_EQ(page.Count("//h:div[@id='id_RowLabUse']"), 1);
    }
  }
}

}  // namespace
}  // namespace halyard
