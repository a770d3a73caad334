// The printed prescription pages: parsed as XHTML, their boxes by id, class and text for a table
// of prescriptions; data text stays text; barcodes decode to the token; offsets; font fitting.
#include "prescribing/UPrescriptionHTMLGenerator.h"

#include <gtest/gtest.h>
#include <zbar.h>

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "PrescriptionTestSupport.h"
#include "UPrescriptionHTMLTestSupport.h"
#include "core/DateUtils.h"
#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/RegisterHL7.h"
#include "prescribing/PrescriptionImages.h"
#include "medication/URxPack.h"
#include "prescribing/PrescriptionTextFit.h"
#include "support/CalendarAges.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// The text checks and the barcode scans use the same token, so the printed characters and the
// decoded symbol are held to one value.
constexpr const char* kRxTestToken = "2Q7PKMVBN3CZXRJW8H";

// Fixture for the page tests: it installs the parts a prescription is built from, and its helpers
// make a filled prescription, add items to it and render it.
class PrescriptionPage : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    InstallTestPrescriptionParts();
  }
  void TearDown() override {
    // The parts and the text measurer are set through free functions and outlive a test object.
    // Clearing them here, which happens after a failed assertion too, keeps one test's measurer
    // from deciding the font sizes of the next.
    SetPrescriptionParts({});
    SetPrescriptionTextFit(nullptr);
  }

  // A complete prescription of a prescriber in `state`, without items.
  TRef<TQDPrescription> Prescription(const std::string& state = "NSW") {
    TRef<TQDPrescription> data = MakeRef<TQDPrescription>();
    // The fake belongs to this prescription. Tests call FakePrescriberOf again later to change
    // single fields before rendering.
    TRef<TFakePrescriber> prescriber = FakePrescriberOf(data);
    // Fill has to come first so that the fields set below have the last word.
    prescriber->Fill(state);
    prescriber->FGivenName = "Jane";
    prescriber->FFamilyName = "Citizen";
    prescriber->FDegree = "MBBS";
    prescriber->FPrescriberNumber = "1234567";
    prescriber->FPhoneNumber = "02 9999 0000";
    prescriber->FAddress = "1 Main St";
    prescriber->FSuburb = "Sydney";
    prescriber->FPostcode = "2000";
    prescriber->FPracticeName = "Harbour Practice";
    data->SetPatientFirstName("John");
    data->SetPatientSurname("Smith");
    data->SetPatientAddress("5 Side Rd");
    data->SetPatientSuburb("Newtown");
    // The patient stays in NSW whatever state is passed; the argument reaches the prescriber only.
    // Rows for other states can therefore share one patient address.
    data->SetPatientState("NSW");
    data->SetPatientPostcode("2042");
    data->SetPatientMedicareNumber("2950 12345 1");
    // Day and month differ, so the expected "05/03/2024" also proves that the day is printed
    // first.
    data->SetDate(EncodeDate(2024, 3, 5));
    data->SetPrescriptionPlacerOrderNumberID("PO-77");
    return data;
  }

  // Appends an item of the state's class.
  TRef<IQDMedicationItem> AddItem(const TRef<TQDPrescription>& data, const std::string& state,
                                  const std::string& name) {
    // The state picks the class of the item, so it should normally be the state the prescription
    // was made for.
    TRef<IQDMedicationItem> item = CreateMedication(state);
    item->SetName(name);
    item->SetDrugID("123");
    item->SetQuantity("30");
    item->SetRepeats(2);
    item->SetInstructions("One daily");
    data->AddMedication(item);
    // The links are made one at a time: the prescription is given a reference to the item, and the
    // item a plain pointer back. Tests keep the prescription alive for as long as they use the
    // item.
    item->SetPrescriptionData(data.get());
    return item;
  }

  // Each call makes a new generator, so a test can change the prescription between two calls and
  // get a page built from the changed data.
  static std::string Page(const TRef<IQDPrescriptionData>& data, bool background = false) {
    TPrescriptionHTMLGenerator generator(data);
    generator.ShowBackgroundImage = background;
    generator.PrescriptionPaper = kPrescriptionPaperFile;
    return generator.AsString();
  }
};

// -------------------------------------------------------------------------------------------
// The table of prescriptions

struct TRxPageCase {
  const char* label;
  TPrescriptionSelectionType selection;
  // Used twice: for the prescriber's state and for the class of the item.
  const char* state;
  TPrescriptionType scheme;
  // Any value but authNone also gives the prescription the script number 7654321.
  TAuthorityType authority;
  bool emergency;
  bool token;
  TPrescriberType prescriberType;
  // Ids that must exist, and ids that must not.
  std::vector<const char*> present;
  // An id that stands in neither list is simply not checked, so a row names only the boxes it is
  // about.
  std::vector<const char*> absent;
  // id, expected text fragment.
  std::vector<std::pair<const char*, const char*>> texts;
};

// Renders one prescription with a single item for each row and looks the boxes up by id. On paper
// the sheet has two halves, and the boxes of the second carry the suffix Right; the electronic
// page has one, which is why its row expects no MedicationListRight.
TEST_F(PrescriptionPage, BoxesByPrescription) {
  using PT = TPrescriptionType;
  using AT = TAuthorityType;
  using PS = TPrescriptionSelectionType;
  using PR = TPrescriberType;
  // The scheme decides which marks are printed: PBS and RPBS items get both the PBS and the RPBS
  // box, a private item gets NonPBS and its hatch instead. The PDS boxes depend on the token, and
  // the "treatment only" lines on the prescriber type.
  const TRxPageCase cases[] = {
      {"paper PBS NSW", PS::psltPaper, "NSW", PT::ptPBS, AT::authNone, false, false,
       PR::prescriberOther,
       {"PrescriberDetail", "PBS", "RPBS", "PBSRight", "MedicationList", "MedicationListRight",
        "OtherDetails", "OtherDetailsRight", "NoBrandSubstituteRight"},
       {"NonPBS", "NonPBSHatch", "PDSLogo", "PDSBarcode", "PDSTopLogo", "ScriptNumber",
        "PatientCTG"},
       {{"PrescriberDetail", "Jane Citizen"},
        {"PrescriberDetail", "Phone: 02 9999 0000"},
        {"PatientName", "John Smith"},
        {"PatientAddress", "5 Side Rd Newtown NSW 2042"},
        {"PrescriptionDate", "05/03/2024"},
        {"PrescriptionScriptID", "Script ID: PO-77"},
        {"MedicationList", "AMOXIL"},
        {"MedicationList", "Qty: 30"},
        {"MedicationList", "2 repeats"},
        {"MedicationList", "1 Item"},
        {"OtherDetails", " "}}},
      {"paper RPBS VIC", PS::psltPaper, "VIC", PT::ptRPBS, AT::authNone, false, false,
       PR::prescriberOther, {"PBS", "RPBS"}, {"NonPBS"}, {}},
      {"paper private TAS", PS::psltPaper, "TAS", PT::ptPrivate, AT::authNone, false, false,
       PR::prescriberOther, {"NonPBS", "NonPBSHatch", "NonPBSRight", "NonPBSHatchRight"},
       {"PBS", "RPBS"},
       {{"NonPBS", "non PBS"}, {"NonPBSHatch", "XXXXXXXXXXXXXXXXXXXXXXXXXXX"}}},
      {"paper telephone authority WA", PS::psltPaper, "WA", PT::ptPBS, AT::authTelephone, false,
       false, PR::prescriberOther, {"ScriptNumber", "ScriptNumberRight"}, {},
       {{"OtherDetails", "Doctor's copy"},
        {"OtherDetailsRight", "HIC/DVA copy"},
        {"OtherDetails", "Authority Form No.: 7654321"},
        {"OtherDetails", "Authority Approval No.: A-99"},
        {"ScriptNumber", "PBS/DVA AUTHORITY SCRIPT No.: 7654321"}}},
      {"paper streamlined NT", PS::psltPaper, "NT", PT::ptPBS, AT::authStreamlined, false, false,
       PR::prescriberOther, {}, {},
       {{"OtherDetails", "Streamlined Authority Code: S-42"},
        {"OtherDetails", "Indication for Authority: chronic pain"}}},
      {"paper with token SA", PS::psltPaper, "SA", PT::ptPBS, AT::authNone, false, true,
       PR::prescriberDentist,
       {"PDSLogo", "PDSBarcode", "PDSTopLogo", "PDSLogoRight", "PDSBarcodeRight",
        "PDSTopLogoRight", "PDSLogoImg"},
       {}, {{"MedicationList", "For dental treatment only"}, {"PDSBarcode", kRxTestToken}}},
      {"paper midwife ACT", PS::psltPaper, "ACT", PT::ptPBS, AT::authNone, false, false,
       PR::prescriberMidwife, {}, {}, {{"MedicationList", "For midwifery use only"}}},
      {"paper numbered QLD", PS::psltPaper, "QLD", PT::ptPBS, AT::authNone, false, false,
       PR::prescriberPodiatrist, {}, {},
       {{"MedicationList", "For foot conditions only"}}},
      {"electronic with token", PS::psltElectronic, "NSW", PT::ptPBS, AT::authNone, true, true,
       PR::prescriberOptometrist,
       {"PracticeDetail", "PatientDetail", "PDSQRcode", "PDSShowcode", "PDSPrivacy", "PDSNoSign"},
       {"PBS", "OtherDetails", "MedicationListRight"},
       {{"PracticeHeader", "Practice"},
        {"PracticeDetail", "Harbour Practice"},
        {"PatientDetail", "John Smith"},
        {"ScriptTitle", "Evidence of Prescription"},
        {"PDSShowcode", kRxTestToken},
        {"PDSNoSign", "This document is not a legal prescription."},
        {"PDSPrivacy", "Privacy notice:"},
        {"MedicationList", "05/03/2024"},
        {"MedicationList", "For optometrical treatment only"},
        {"MedicationList", "2 repeats"}}},
      {"electronic without token", PS::psltElectronic, "VIC", PT::ptPBS, AT::authNone, false,
       false, PR::prescriberOther, {"MedicationList"},
       {"PDSQRcode", "PDSShowcode", "PDSPrivacy", "PDSNoSign"}, {}},
  };
  for (const TRxPageCase& c : cases) {
    SCOPED_TRACE(c.label);
    TRef<TQDPrescription> data = Prescription(c.state);
    data->SetPrescriptionSelection(c.selection);
    data->SetPrescriberType(c.prescriberType);
    data->SetEmergencySupply(c.emergency);
    // Rows without a token leave it unset, and those that list the PDS boxes as absent rely on
    // that.
    if (c.token) data->GetPrescriptionToken()->SetToken(kRxTestToken);
    // Entered in mixed case on purpose: the list prints the name in capitals, so the rows look for
    // "AMOXIL".
    TRef<IQDMedicationItem> item = AddItem(data, c.state, "Amoxil 500mg");
    item->SetPrescriptionType(c.scheme);
    item->SetAuthorityType(c.authority);
    // The first row expects no ScriptNumber box, so the number must not be set for prescriptions
    // without an authority.
    if (c.authority != AT::authNone) data->SetScriptNumber("7654321");
    // These three values are set whatever the authority is. The telephone row looks for A-99, the
    // streamlined row for S-42 and the indication.
    item->SetAuthorityApprovalNumber("A-99");
    item->SetStreamlinedAuthorityCode("S-42");
    item->SetAuthorityIndication("chronic pain");
    const std::string text = Page(data);
    TParsedRxPage page(text);
    // A page that is not well formed gives no document, and the lookups below need one. The raw
    // text goes into the failure message because there is no tree to look at.
    ASSERT_NE(page.Doc, nullptr) << text;
    for (const char* id : c.present) EXPECT_NE(page.ById(id), nullptr) << id;
    for (const char* id : c.absent) EXPECT_EQ(page.ById(id), nullptr) << id;
    // Only a fragment is searched for, so a row does not break when other text is added to the
    // same box.
    for (const auto& [id, fragment] : c.texts)
      EXPECT_NE(page.TextById(id).find(fragment), std::string::npos)
          << id << ": " << page.TextById(id);
    if (c.selection == PS::psltElectronic) {
      EXPECT_NE(text.find("<title>Evidence of Prescription</title>"), std::string::npos);
      const std::string emergency = c.emergency ? "(Emergency Supply)" : " ";
      EXPECT_NE(text.find(c.emergency ? "(Emergency Supply)" : "&nbsp;"), std::string::npos);
    } else {
      // A box that is not on the page has an empty class, so this asks for a class on the PBS box
      // exactly when the scheme is not private.
      EXPECT_EQ(page.ClassById("PBS").empty(), c.scheme == PT::ptPrivate);
      // One short item fits at the starting font size, which keeps the list in the normal box
      // class.
      EXPECT_EQ(page.ClassById("MedicationList"), "abs prescription_rb_inner_box_normal");
      EXPECT_EQ(page.Attribute(page.ById("OtherDetailsRight"), "class"), "abs other_detail");
    }
  }
}

// Eight states and two kinds of page make sixteen renderings. Each has two items, so the plural
// count and the second name show that the whole list was written.
TEST_F(PrescriptionPage, EveryStateRendersBothPages) {
  for (const char* state : {"QLD", "NSW", "VIC", "TAS", "WA", "NT", "SA", "ACT"}) {
    for (const auto selection : {TPrescriptionSelectionType::psltPaper,
                                 TPrescriptionSelectionType::psltElectronic}) {
      SCOPED_TRACE(std::string(state) + (selection == TPrescriptionSelectionType::psltPaper
                                             ? " paper" : " electronic"));
      TRef<TQDPrescription> data = Prescription(state);
      data->SetPrescriptionSelection(selection);
      AddItem(data, state, "Panadol");
      AddItem(data, state, "Nurofen");
      TParsedRxPage page(Page(data));
      ASSERT_NE(page.Doc, nullptr);
      EXPECT_NE(page.TextById("MedicationList").find("2 Items"), std::string::npos);
      EXPECT_NE(page.TextById("MedicationList").find("NUROFEN"), std::string::npos);
    }
  }
}

TEST_F(PrescriptionPage, NumberedItemsCountFromOne) {
  TRef<TQDPrescription> data = Prescription("QLD");
  TRef<TRxPack> controlled = MakeRef<TRxPack>();
  controlled->AddControlDrugPoisonSchedule();
  // Only the first item is a controlled drug, yet the second is expected to be numbered too:
  // numbering is switched on for the whole prescription.
  AddItem(data, "QLD", "Oxycontin")->SetPack(controlled);
  AddItem(data, "QLD", "Panadol");
  // The prefixes checked below depend on this decision of the prescription, so without it the text
  // comparison would say little.
  ASSERT_TRUE(data->GetDisplayNumbered());
  TPrescriptionHTMLGenerator generator(data);
  const std::string list = generator.MedicationListHTML(true, true, true);
  // Searching backwards from position 0 can match only at the very start, so this is a "begins
  // with" test. It proves that nothing comes before item 1.
  EXPECT_EQ(list.rfind("<b>1) OXYCONTIN&nbsp;&nbsp;</b><br />", 0), 0u) << list;
  EXPECT_NE(list.find("<b>2) PANADOL&nbsp;&nbsp;</b><br />"), std::string::npos);
}

TEST_F(PrescriptionPage, MidwifeNoteOnlyInTheACTWhateverTheCase) {
  const struct {
    const char* state;
    bool note;
  } cases[] = {{"act", true}, {"ACT", true}, {"QLD", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    TRef<TQDPrescription> data = Prescription("NSW");
    // Written over the filled state so that lower-case "act" reaches the generator exactly as
    // typed.
    FakePrescriberOf(data)->FState = c.state;
    data->SetPrescriberType(TPrescriberType::prescriberMidwife);
    TPrescriptionHTMLGenerator generator(data);
    // Comparing the search result with the flag checks both directions: the note must be there for
    // the ACT and must be missing for QLD.
    EXPECT_EQ(generator.MedicationListHTML(true, true, true).find("For midwifery use only") !=
                  std::string::npos,
              c.note);
  }
}

TEST_F(PrescriptionPage, DataWithMarkupCharactersStaysText) {
  // Holds an apostrophe, an ampersand, a tag and double quotes, so one value tries the characters
  // that matter in both text and attributes.
  const std::string nasty = "O'Brien & <b>Sons</b> \"Q\"";
  for (const auto selection :
       {TPrescriptionSelectionType::psltPaper, TPrescriptionSelectionType::psltElectronic}) {
    TRef<TQDPrescription> data = Prescription("NSW");
    data->SetPrescriptionSelection(selection);
    data->SetPatientFirstName(nasty);
    data->SetPatientAddress("<script>x</script>");
    FakePrescriberOf(data)->FGivenName = nasty;
    FakePrescriberOf(data)->FPracticeName = nasty;
    data->GetPrescriptionToken()->SetToken("TOK<&>");
    TRef<IQDMedicationItem> item = AddItem(data, "NSW", "A&B <i>");
    // The flag and the annotation fill the PatientCTG box that is read back below.
    item->SetClosingTheGap(true);
    item->SetCTGAnnotation("<CTG>&");
    item->SetQuantity("<30>");
    // A telephone authority with a script number brings the ScriptNumber box onto the paper page,
    // so that its text can be checked as well.
    item->SetAuthorityType(TAuthorityType::authTelephone);
    data->SetScriptNumber("<99>");
    const std::string text = Page(data);
    TParsedRxPage page(text);
    ASSERT_NE(page.Doc, nullptr) << text;
    // The raw page must not contain the data's tags, and the parsed text below must give the
    // original characters back. Together they require escaping exactly once: without it the tags
    // would show up here, and with a second pass the parsed text would read "&amp;" where "&" is
    // expected.
    EXPECT_EQ(text.find("<b>Sons"), std::string::npos);
    EXPECT_EQ(text.find("<script>"), std::string::npos);
    EXPECT_EQ(text.find("<i>"), std::string::npos);
    if (selection == TPrescriptionSelectionType::psltPaper) {
      EXPECT_NE(page.TextById("PatientName").find(nasty + " Smith"), std::string::npos);
      EXPECT_NE(page.TextById("PrescriberDetail").find(nasty + " Citizen"), std::string::npos);
      EXPECT_EQ(page.TextById("PatientCTG"), "<CTG>&");
      // Capitals are applied to the name's letters, including the one between the angle brackets,
      // but not to the escapes: "&AMP;" is no XML entity and would stop the page from parsing.
      EXPECT_NE(page.TextById("MedicationList").find("A&B <I>"), std::string::npos);
      EXPECT_NE(page.TextById("MedicationList").find("Qty: <30>"), std::string::npos);
      EXPECT_NE(page.TextById("OtherDetails").find(nasty), std::string::npos);
      EXPECT_NE(page.TextById("PDSBarcode").find("TOK<&>"), std::string::npos);
      EXPECT_NE(page.TextById("ScriptNumber").find("<99>"), std::string::npos);
    } else {
      EXPECT_NE(page.TextById("PatientDetail").find(nasty + " Smith"), std::string::npos);
      EXPECT_NE(page.TextById("PracticeDetail").find(nasty), std::string::npos);
      EXPECT_EQ(page.TextById("PDSShowcode"), "TOK<&>");
    }
  }
}

TEST_F(PrescriptionPage, WithoutItemsTheBoxesAreEmpty) {
  for (const auto selection :
       {TPrescriptionSelectionType::psltPaper, TPrescriptionSelectionType::psltElectronic}) {
    TRef<TQDPrescription> data = Prescription("NSW");
    data->SetPrescriptionSelection(selection);
    TParsedRxPage page(Page(data));
    ASSERT_NE(page.Doc, nullptr);
    // Zero takes the plural, and the list box is written even though it has nothing to list.
    EXPECT_NE(page.TextById("MedicationList").find("0 Items"), std::string::npos);
    // The scheme is a property of an item, so without items the paper page has no PBS box either.
    EXPECT_EQ(page.ById("PBS"), nullptr);
  }
}

TEST_F(PrescriptionPage, PatientNameWithDateOfBirthAndAge) {
  TRef<TQDPrescription> data = Prescription("NSW");
  // This lies 2556.75 + 10 = 2566.75 days back. Seven calendar years have 2556 or 2557 days, so
  // the seventh birthday passed about ten days ago and the age is 7 on whatever day the test runs.
  data->SetPatientDOB(Now() - 365.25 * 7 - 10);
  TPrescriptionHTMLGenerator generator(data);
  ASSERT_TRUE(data->ShowPatientAge());
  EXPECT_EQ(generator.PatientNameHTML(), "John Smith&nbsp;&nbsp;&nbsp;(Age: 7)");
  // This prescription has neither a date of birth nor a NSW prescriber, and the name is printed
  // alone.
  TRef<TQDPrescription> plain = Prescription("VIC");
  EXPECT_EQ(TPrescriptionHTMLGenerator(plain).PatientNameHTML(), "John Smith");
}

// The age printed, and whether it is, are the calendar age at the record's clock: an 11-year-old
// on the morning of a 12th birthday is 12 and has no age line.
TEST_F(PrescriptionPage, ThePrintedAgeIsTheCalendarAge) {
  for (const TCalendarAge& age : CalendarAges()) {
    // The expected text below is built for ages from zero up, so rows with a negative age are left
    // out.
    if (age.Years < 0) continue;
    SCOPED_TRACE(age.Name);
    TRef<TQDPrescription> data = Prescription("NSW");
    const TDateTime at = CalendarAgeStamp(age.At);
    // The clock captures its time by value and replaces today's date, so the result depends on the
    // row alone.
    data->SetClock([at] { return at; });
    data->SetPatientDOB(CalendarAgeStamp(age.Birth));
    EXPECT_EQ(data->PatientAge(), age.Years);
    // Eleven is the last age that is shown. At 12 the flag turns false and the line below expects
    // the bare name.
    EXPECT_EQ(data->ShowPatientAge(), age.Years <= 11);
    const std::string ageLine = "&nbsp;&nbsp;&nbsp;(Age: " + std::to_string(age.Years) + ")";
    EXPECT_EQ(TPrescriptionHTMLGenerator(data).PatientNameHTML(),
              "John Smith" + (age.Years <= 11 ? ageLine : std::string()));
  }
}

// -------------------------------------------------------------------------------------------
// Words and repeats

TEST_F(PrescriptionPage, QuantityAndRepeatsTexts) {
  // The last flag decides whether the quantity is printed at all. With words switched on, 12
  // becomes "TWELVE (12)", while "0" and "a box" stay as they were entered. An empty quantity
  // drops the "Qty:" label too, and only a count of one gives "repeat" without the s.
  const struct {
    const char* quantity;
    int repeats;
    int interval;
    bool quantityWords;
    bool repeatsWords;
    bool quantities;
    const char* expected;
  } cases[] = {
      {"30", 2, 0, false, false, true,
       "Qty: 30&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;2 repeats"},
      {"12", 2, 0, true, true, true,
       "Qty: TWELVE (12)&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;TWO (2) repeats"},
      {"0", 0, 0, true, false, true,
       "Qty: 0&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;0 repeats"},
      {"a box", 1, 0, true, false, true,
       "Qty: a box&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;1 repeat"},
      {"30", 1, 28, false, false, false, "1 repeat  [28 interval days]"},
      {"30", 3, 1, false, false, false, "3 repeats  [1 interval days]"},
      {"", 2, 0, false, false, true, "&nbsp;&nbsp;&nbsp;2 repeats"},
  };
  TRef<TQDPrescription> data = Prescription("NSW");
  // One generator serves all rows because the item is passed to QuantityRepeatsHTML directly; the
  // prescription itself stays without items.
  TPrescriptionHTMLGenerator generator(data);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // A new item for each row, so no interval or flag is carried over from the row before.
    TRef<TWordsTestItem> item = MakeRef<TWordsTestItem>();
    item->SetQuantity(c.quantity);
    item->SetRepeats(c.repeats);
    item->SetRepeatsInterval(c.interval);
    item->QuantityWords = c.quantityWords;
    item->RepeatsWords = c.repeatsWords;
    EXPECT_EQ(generator.QuantityRepeatsHTML(item, c.quantities), c.expected);
  }
  // Quantity is left out and no interval is set, so the repeats begin after three hard spaces, as
  // they do for the empty quantity above. The regulation mark follows in bold.
  TRef<TWordsTestItem> regulation = MakeRef<TWordsTestItem>();
  regulation->SetRepeats(5);
  regulation->SetRegulation24(true);
  EXPECT_EQ(generator.QuantityRepeatsHTML(regulation, false),
            "&nbsp;&nbsp;&nbsp;5 repeats&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>REG 24</b>");
}

TEST_F(PrescriptionPage, NumbersBeyondWordsRaiseFromAsString) {
  TRef<TQDPrescription> data = Prescription("NSW");
  TRef<TWordsTestItem> item = MakeRef<TWordsTestItem>();
  item->SetName("Big");
  // One million is past what can be written in words. The error has to come out of AsString itself
  // and must not end up as a page with a missing quantity.
  item->SetQuantity("1000000");
  item->QuantityWords = true;
  data->AddMedication(item);
  item->SetPrescriptionData(data.get());
  ExpectRaises<EQDException>([&] { Page(data); }, kInvalidQuantity);
  // The quantity is put back in range first, so that the next error can only come from the
  // repeats.
  item->SetQuantity("10");
  item->SetRepeats(-1);
  item->RepeatsWords = true;
  ExpectRaises<EQDException>([&] { Page(data); }, kInvalidRepeats);
}

TEST_F(PrescriptionPage, SmallBlocks) {
  // The two flags work together: with both the text is bold and ends in a plain break, with the
  // first alone the break turns into a ruled line, and with neither it is plain text and a break.
  EXPECT_EQ(TPrescriptionHTMLGenerator::LineHTML("a", true, true), "<b>a</b><br />");
  EXPECT_EQ(TPrescriptionHTMLGenerator::LineHTML("a", true, false), "a<hr class=\"line\"/>");
  EXPECT_EQ(TPrescriptionHTMLGenerator::LineHTML("a", false, false), "a<br />");
  EXPECT_EQ(TPrescriptionHTMLGenerator::CrossHTML(true), "<span class=\"cross\">X</span>");
  EXPECT_EQ(TPrescriptionHTMLGenerator::CrossHTML(false), "<span></span>");
  EXPECT_EQ(TPrescriptionHTMLGenerator::TickHTML(false), "&nbsp;");
  EXPECT_EQ(TPrescriptionHTMLGenerator::TickHTML(true).rfind("<img src=\"data:image/png;base64,", 0), 0u);
  // Entity names have to keep their lower case, since XHTML does not know "&NBSP;".
  EXPECT_EQ(TPrescriptionHTMLGenerator::UpperHTML("a&nbsp;b"), "A&nbsp;B");
  EXPECT_EQ(TPrescriptionHTMLGenerator::PluralSuffix(1), "");
  EXPECT_EQ(TPrescriptionHTMLGenerator::PluralSuffix(0), "s");
  // The data's own tag turns into entities, while its line break turns into a real break element.
  EXPECT_EQ(TPrescriptionHTMLGenerator::Escaped("a & <b>\"\nx"), "a &amp; &lt;b&gt;&quot;<br />x");
}

// -------------------------------------------------------------------------------------------
// Pictures

// The grey pixels of a PNG picture, for zbar.
std::vector<unsigned char> DecodeGreyPNG(const std::string& bytes, int& width, int& height) {
  png_image image;
  // libpng expects a cleared structure with the version filled in before reading begins, and
  // refuses the picture otherwise.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  // Set between the two read calls: it asks libpng to convert whatever the file stores into one
  // grey byte per pixel. The buffer size on the next line is worked out from this format, so the
  // order matters.
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, which is the layout zbar is given later.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

// The symbols zbar reads in the picture of the data URI in `src`.
std::vector<std::string> ScanDataURI(const std::string& src, zbar::zbar_symbol_type_t type,
                                     int& width, int& height) {
  const std::string prefix = "data:image/png;base64,";
  // Anything other than an embedded PNG gives an empty list, which the caller's comparison with
  // the token then reports.
  if (src.rfind(prefix, 0) != 0) return {};
  std::vector<unsigned char> pixels =
      DecodeGreyPNG(Base64DecodeAnsi(src.substr(prefix.size())), width, height);
  zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
  // Switches off every kind of symbol first and then turns on the wanted one. In the other order
  // nothing would be left enabled. A token printed as the wrong kind of barcode is therefore not
  // found.
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner, type, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::zbar_image_t* image = zbar::zbar_image_create();
  // Y800 is one grey byte per pixel, matching what DecodeGreyPNG returns.
  zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // No cleanup handler is passed, so the vector keeps ownership of the pixels and has to live
  // until the image is destroyed below.
  zbar::zbar_image_set_data(image, pixels.data(), pixels.size(), nullptr);
  std::vector<std::string> found;
  // Zero means that nothing was found and a negative value that the scan failed; both leave the
  // list empty.
  if (zbar::zbar_scan_image(scanner, image) > 0) {
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image); symbol;
         symbol = zbar::zbar_symbol_next(symbol))
      found.emplace_back(zbar::zbar_symbol_get_data(symbol));
  }
  // The symbols belong to the image. Their text has been copied into strings by now, so it
  // outlives them.
  zbar::zbar_image_destroy(image);
  zbar::zbar_image_scanner_destroy(scanner);
  return found;
}

// The symbols in the first picture inside the box of that id on the prescription's page, and
// the picture's size.
struct TScannedBox {
  std::vector<std::string> symbols;
  // Both sizes stay zero when the box is missing, so the size checks fail on a definite value.
  int width = 0;
  int height = 0;
};

TScannedBox ScanBox(const std::string& pageText, const std::string& id,
                    zbar::zbar_symbol_type_t type) {
  TScannedBox result;
  TParsedRxPage page(pageText);
  xmlNodePtr box = page.ById(id);
  if (!box) return result;
  // Steps over text nodes and comments to the first element in the box, which is taken to be the
  // picture.
  xmlNodePtr image = box->children;
  while (image && image->type != XML_ELEMENT_NODE) image = image->next;
  result.symbols = ScanDataURI(page.Attribute(image, "src"), type, result.width, result.height);
  return result;
}

TEST_F(PrescriptionPage, BarcodesDecodeToTheToken) {
  TRef<TQDPrescription> paper = Prescription("NSW");
  paper->GetPrescriptionToken()->SetToken(kRxTestToken);
  AddItem(paper, "NSW", "Panadol");
  // Goes the whole way round: the page is rendered and parsed, the picture is taken from its box,
  // decoded and scanned.
  const TScannedBox code128 = ScanBox(Page(paper), "PDSBarcode", zbar::ZBAR_CODE128);
  EXPECT_EQ(code128.symbols, std::vector<std::string>{kRxTestToken});
  // The size in pixels of the embedded picture itself, not of the box it is shown in.
  EXPECT_EQ(code128.width, 250);
  EXPECT_EQ(code128.height, 50);

  TRef<TQDPrescription> electronic = Prescription("NSW");
  electronic->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
  electronic->GetPrescriptionToken()->SetToken(kRxTestToken);
  // This prescription has no items, which shows that the QR code needs only the token.
  const TScannedBox qr = ScanBox(Page(electronic), "PDSQRcode", zbar::ZBAR_QRCODE);
  EXPECT_EQ(qr.symbols, std::vector<std::string>{kRxTestToken});
  EXPECT_EQ(qr.width, 150);
  EXPECT_EQ(qr.height, 150);
}

TEST_F(PrescriptionPage, ResourcesAreThePicturesTheyName) {
  // Each file is recognised by its first bytes, so a picture stored under another one's name is
  // noticed.
  const struct {
    const char* file;
    const char* magic;
  } cases[] = {{"prescription_paper.jpg", "\xFF\xD8\xFF"},
               {"prescription_hatch.gif", "GIF89a"},
               {"prescription_tick.gif", "GIF89a"},
               {"erx_logo.png", "\x89PNG"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string_view bytes;
    ASSERT_TRUE(FindPrescriptionPageImage(c.file, bytes));
    // The length can be taken with strlen because none of these signatures contains a zero byte.
    EXPECT_EQ(bytes.substr(0, std::strlen(c.magic)), c.magic);
  }
  std::string_view bytes;
  // An unknown name is reported by the return value.
  EXPECT_FALSE(FindPrescriptionPageImage("other.png", bytes));
}

// -------------------------------------------------------------------------------------------
// Font fitting

// Every character 10 pixels wide and every line 20 pixels high, bold or not.
class TFixedWidthTextFit : public TebInterfacedObject, public virtual IPrescriptionTextFit {
 public:
  int WrappedTextHeight(std::string_view text, std::string_view, int pointSize, bool, int width,
                        int) override {
    ++Calls;
    // A character is as wide as the point size, so 250 pixels hold 25 characters at 10 points. At
    // least one is assumed, which keeps the rounding below from dividing by zero.
    const int perLine = std::max(1, width / std::max(1, pointSize));
    int lines = 0;
    std::size_t start = 0;
    for (;;) {
      // The text arrives with its breaks as CR LF pairs, and each part between them is wrapped
      // separately.
      const std::size_t end = text.find("\r\n", start);
      const std::size_t length = (end == std::string_view::npos ? text.size() : end) - start;
      // Rounds up: 30 characters at 25 to a line give (30 + 24) / 25 = 2 lines. An empty part
      // still takes one line, which is why a break at the very end adds to the height.
      lines += std::max<int>(1, static_cast<int>((length + perLine - 1) / perLine));
      if (end == std::string_view::npos) break;
      start = end + 2;
    }
    return lines * pointSize * 2;
  }
  // Counts the measurements, so that a test can tell how many runs a text was split into.
  int Calls = 0;
};

TEST_F(PrescriptionPage, FitFontSizeStepsDownToAClassThatExists) {
  TRef<TFixedWidthTextFit> fit = MakeRef<TFixedWidthTextFit>();
  // The measurer is shared by whatever renders after this call; TearDown removes it again.
  SetPrescriptionTextFit(fit);
  // One line is 2 x size pixels high: 250 pixels hold 12 lines at 10 points, 13 at 9, 15 at 8,
  // 17 at 7 and 20 at 6; n breaks make n + 1 lines.
  const auto lines = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "x<br />";
    return text;
  };
  // Twelve breaks make 13 lines: 260 pixels at 10 points is too high, 234 at 9 fits. Sixteen
  // breaks make 17 lines: 272 at 8 is too high, 238 at 7 fits. With 200 breaks even 6 points needs
  // 2412 pixels, and the search stops there because 6 is the smallest size.
  const struct {
    int lines;
    int size;
    const char* boxClass;
  } cases[] = {{5, 10, kMedicationBoxNormal},
               {12, 9, kMedicationBoxSmall},
               {14, 8, kMedicationBoxSmall},
               {16, 7, kMedicationBoxSmallest},
               {200, 6, kMedicationBoxSmallest}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const int size = TPrescriptionHTMLGenerator::FitFontSize(lines(c.lines), 10, 250, 250);
    EXPECT_EQ(size, c.size);
    // Sizes 9 and 8 share the small box class and 7 and 6 the smallest, so the size and the class
    // are checked separately.
    EXPECT_EQ(TPrescriptionHTMLGenerator::MedicationBoxClass(size), c.boxClass);
  }
  // A search that starts at the smallest size returns it unchanged.
  EXPECT_EQ(TPrescriptionHTMLGenerator::FitFontSize("x", 6, 250, 250), 6);
  EXPECT_EQ(TPrescriptionHTMLGenerator::MedicationBoxClass(11), kMedicationBoxLarge);
  // Bold runs are measured on their own: "<b>a</b>" and the rest make two runs.
  fit->Calls = 0;
  // The text fits at the starting size, so there is only one pass, and two calls mean two runs.
  TPrescriptionHTMLGenerator::FitFontSize("<b>a</b><br />b", 10, 250, 250);
  EXPECT_EQ(fit->Calls, 2);
}

// -------------------------------------------------------------------------------------------
// Offsets

TEST_F(PrescriptionPage, OffsetsMoveTheHalves) {
  TRef<TQDPrescription> data = Prescription("NSW");
  TPrescriptionHTMLGenerator generator(data);
  generator.OffsetTop = 2.5;
  // A negative offset is allowed and moves the print to the left.
  generator.OffsetLeft = -1;
  const std::string sheet = generator.PaperStyleSheet();
  EXPECT_NE(sheet.find(".left_side {\r\n\twidth: 105.00mm;\r\n\theight: 274.00mm;\r\n\ttop: "
                       "2.50mm;\r\n\tleft: -1.00mm;\r\n}"),
            std::string::npos)
      << sheet;
  // The right half starts where the left one ends: 105 - 1 = 104 mm. Both halves share the top
  // offset.
  EXPECT_NE(sheet.find("\ttop: 2.50mm;\r\n\tleft: 104.00mm;\r\n}"), std::string::npos);
  // The stationery stays where the paper is.
  generator.ShowBackgroundImage = true;
  EXPECT_NE(generator.PaperStyleSheet().find("background-position: 0mm 0mm;"), std::string::npos);
  // The electronic page is a single area of 210 mm, twice the width of a paper half, and is moved
  // by the same offsets.
  EXPECT_NE(generator.EvidenceStyleSheet().find(".both_side {\r\n\twidth: 210.00mm;\r\n\theight: "
                                                "274.00mm;\r\n\ttop: 2.50mm;\r\n\tleft: -1.00mm;"),
            std::string::npos);
}

TEST_F(PrescriptionPage, PageSkeleton) {
  TRef<TQDPrescription> data = Prescription("NSW");
  AddItem(data, "NSW", "Panadol");
  TPrescriptionHTMLGenerator generator(data);
  // Debug output adds the guide lines whose comment is looked for below.
  generator.ShowDebug = true;
  const std::string text = generator.AsString();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\"", 0), 0u) << text.substr(0, 200);
  const std::size_t lineEnd = text.find('\n');
  // The document type has to follow directly on the line after the XML declaration; the ten
  // characters compared include the space.
  EXPECT_EQ(text.compare(lineEnd + 1, 10, "<!DOCTYPE "), 0);
  EXPECT_NE(text.find("<!-- Right Side of the Prescription -->"), std::string::npos);
  EXPECT_NE(text.find("<!-- 1cm Fixed Guide Lines: Right -->"), std::string::npos);
  EXPECT_NE(text.find("<title>Prescription Printing</title>"), std::string::npos);
  EXPECT_NE(text.find("<body class=\"prescriptionBody\">"), std::string::npos);
  TParsedRxPage page(text);
  ASSERT_NE(page.Doc, nullptr);
  // Both halves of the sheet must carry the same prescriber text.
  EXPECT_EQ(page.TextById("PrescriberDetailRight"), page.TextById("PrescriberDetail"));
}

TEST_F(PrescriptionPage, PrivacyPolicyLineOnlyWithAnAddress) {
  TRef<TQDPrescription> data = Prescription("NSW");
  data->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
  data->GetPrescriptionToken()->SetToken(kRxTestToken);
  // The second address contains an ampersand, so it only reads back unchanged if it was escaped on
  // its way into the page.
  for (const std::string address : {"", "https://example.invalid/privacy?a=1&b=2"}) {
    SCOPED_TRACE(address);
    TPrescriptionHTMLGenerator generator(data);
    generator.PrivacyPolicyAddress = address;
    TParsedRxPage page(generator.AsString());
    ASSERT_NE(page.Doc, nullptr);
    const std::string notice = page.TextById("PDSPrivacy");
    EXPECT_EQ(notice.rfind("Privacy notice: Your personal information", 0), 0u);
    EXPECT_NE(notice.find("copy from the department."), std::string::npos);
    // Checks the whole phrase and not just the address. With an empty address the phrase must be
    // gone altogether, so that no sentence is left with a gap in it.
    EXPECT_EQ(notice.find("including our privacy policy at " + address + " or by requesting a") !=
                  std::string::npos,
              !address.empty());
    EXPECT_EQ(notice.find("privacy policy at") != std::string::npos, !address.empty());
  }
}

TEST(PrescriptionSection, LengthsContentAndElement) {
  TPrescriptionSection section;
  EXPECT_EQ(section.Width(), "0.00mm");
  section.SetWidth(72);
  section.SetHeight(1234.5);
  section.SetTopPC(100);
  EXPECT_EQ(section.Width(), "72.00mm");
  EXPECT_EQ(section.Height(), "1,234.50mm");
  EXPECT_EQ(section.Top(), "100%");
  // A section without content gives a hard space, so that its box is not written empty.
  EXPECT_EQ(section.GetContent(), "&nbsp;");
  // No ParentNode has been set, and the call gives null instead of an element.
  EXPECT_EQ(section.XMLNode("x"), nullptr);
  // Despite its name this call changes the section: from here on empty content stays empty, since
  // a parent is filled by its children.
  section.IsParent();
  EXPECT_EQ(section.GetContent(), "");
  TXMLDoc document;
  TXMLNode* body = document.Root();
  TPrescriptionSection box;
  box.Name = "Top Section";
  box.ParentNode = body;
  // Content is written as markup and is not escaped again, so data has to be escaped before it is
  // put here.
  box.Content = "a<br />b";
  TXMLNode* element = box.XMLNode("Top");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetAttributeByName("class"), "abs");
  EXPECT_EQ(element->GetAttributeByName("id"), "Top");
  const std::string text = document.WriteToString();
  // Name ends up in a comment in front of the element, while the argument of XMLNode becomes the
  // id.
  EXPECT_NE(text.find("<!-- Top Section -->"), std::string::npos) << text;
  EXPECT_NE(text.find("<div class=\"abs\" id=\"Top\">a<br />b</div>"), std::string::npos) << text;
}

TEST_F(PrescriptionPage, PrivacyPolicyAddressFromTheSettingsAndOneLogLineWithout) {
  TRef<TLinesLog> log = MakeRef<TLinesLog>();
  TRef<TFakeStorage> settings = MakeRef<TFakeStorage>();
  TTestServices services;
  services.Log = log;
  services.UserStorage = settings;
  // The log and the settings have to be in place before the framework starts, because the services
  // are handed over here.
  StartTestFramework(services);
  EXPECT_EQ(ReadPrivacyPolicyAddress(), "");
  // The spaces around the stored value are there to show that reading trims them.
  settings->Set(kPrescribingSettingsSection, kPrivacyPolicyAddressKey, " https://example.invalid ");
  EXPECT_EQ(ReadPrivacyPolicyAddress(), "https://example.invalid");

  TRef<TQDPrescription> data = Prescription("NSW");
  data->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
  data->GetPrescriptionToken()->SetToken(kRxTestToken);
  // An electronic page with a token but no address has to leave one line in the log.
  TPrescriptionHTMLGenerator(data).AsString();
  EXPECT_EQ(log->LinesWith(kPrivacyPolicyAddressUnset).size(), 1u);
  TPrescriptionHTMLGenerator withAddress(data);
  withAddress.PrivacyPolicyAddress = ReadPrivacyPolicyAddress();
  withAddress.AsString();
  // The log still holds the line from the first page, so a count of one means that the page with
  // an address added none.
  EXPECT_EQ(log->LinesWith(kPrivacyPolicyAddressUnset).size(), 1u);
  StopTestFramework();
  // With the framework stopped there are no settings to read, and the result is empty text instead
  // of an error.
  EXPECT_EQ(ReadPrivacyPolicyAddress(), "");
}

}  // namespace
}  // namespace halyard
