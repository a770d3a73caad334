// "Lookup HPI-I From HI Service" offscreen: the request each page and input builds (or the
// messages that stop it), the HI service's answers from the loopback messaging server, the
// " (Optional)" labels, the unstructured address and the date-of-birth window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>
#include <string>
#include <vector>

#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/DateUtils.h"
#include "core/SysUtils.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/DialogsLoopbackFixture.h"
#include "dialogs_ui/lookups/FLookupHPIIFromHI.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Accepted by the dialog as it stands. The number refused in the request table differs from it in
// the last digit alone.
constexpr const char* kHPIIDialogValidHPII = "8003610000000014";
// The replacement number that the scripted service hands out for a resolved HPI-I.
constexpr const char* kHPIIDialogResolvedHPII = "8003611234567893";

// Joins fields 1, 3 and 4 of the SPR segment with bars, leaving field 2 out of the comparison. A
// lookup by ID reads "HI_SERVICE|LOOKUP_HPII_BY_ID^^L|LOCAL_ID^QD77~...".
std::string HPIIDialogSPR(const std::string& request) {
  return TDialogsLoopbackTest::DialogsFieldOf(request, "SPR", 1) + "|" +
         TDialogsLoopbackTest::DialogsFieldOf(request, "SPR", 3) + "|" +
         TDialogsLoopbackTest::DialogsFieldOf(request, "SPR", 4);
}

// Returns the error texts in the order they were added, and checks on the way that they are
// critical. The check is non-fatal, so the full list is still returned for comparison.
std::vector<std::string> HPIIDialogEntries(const TRzErrorHandler& handler) {
  std::vector<std::string> entries;
  for (int index = 0; index < handler.ErrorCount(); ++index) {
    EXPECT_EQ(handler.GetError(index).ErrorType(), etCritical);
    entries.push_back(handler.GetError(index).ErrorText());
  }
  return entries;
}

// The current page decides which procedure is called and which inputs are required, so switch
// before building the request.
void HPIIDialogByAddress(TfrmLookupHPIIFromHI& dialog) {
  dialog.pcLookupType->setCurrentWidget(dialog.tsLookupByAddress);
}

// Fills what the address lookup needs except the family name, which the caller must set.
void HPIIDialogDemographics(TfrmLookupHPIIFromHI& dialog) {
  HPIIDialogByAddress(dialog);
  dialog.SetStreetNo("12");
  dialog.SetStreetName("Smith");
  dialog.edStreetType->setEditText("Street");
  dialog.SetCity("Toowong");
  dialog.SetState("QLD");
  dialog.SetPostCode("4066");
  dialog.SetDateOfBirth(EncodeDate(1970, 3, 4));
  dialog.SetSex("F");
}

class LookupHPIIDialog : public TDataTypeEditorsTest {};

TEST_F(LookupHPIIDialog, RequestsAndRefusalsTable) {
  EnsureApplication();
  const std::string name40(40, 'a');
  struct Case {
    const char* name;
    std::function<void(TfrmLookupHPIIFromHI&)> fill;
    std::string spr;  // procedure and parameters, when the request is built
    // Messages expected, in order. An empty list means that the request must be built, and then
    // spr is compared.
    std::vector<std::string> refused;
  };
  // The current page is left alone unless a case switches it, and a new dialog looks up by ID.
  const Case cases[] = {
      {"registration number wins over an HPI-I",
       [](TfrmLookupHPIIFromHI& d) {
         // The blanks around the number are trimmed before it is sent. With both identifiers
         // present, the HPI-I is left out of the request.
         d.edAHPRARegisterNo->setText(" MED0001234567 ");
         d.SetHPII(kHPIIDialogValidHPII);
       },
       "LOOKUP_HPII_BY_ID^^L|LOCAL_ID^QD77~REGISTRATION_ID^MED0001234567~FAMILY_NAME^Jones",
       {}},
      {"a valid HPI-I alone",
       [](TfrmLookupHPIIFromHI& d) { d.SetHPII(kHPIIDialogValidHPII); },
       std::string("LOOKUP_HPII_BY_ID^^L|LOCAL_ID^QD77~HPII^") + kHPIIDialogValidHPII +
           "~FAMILY_NAME^Jones",
       {}},
      {"an invalid HPI-I",
       [](TfrmLookupHPIIFromHI& d) { d.SetHPII("8003610000000015"); },
       "",
       {kInvalidHPIIEntered}},
      {"neither identifier", [](TfrmLookupHPIIFromHI&) {}, "", {kAHPRAOrHPIIRequired}},
      {"no surname, a given name of 41",
       [](TfrmLookupHPIIFromHI& d) {
         d.SetHPII(kHPIIDialogValidHPII);
         // Blanks alone count as no surname. The given name is wrong as well, and both messages
         // must come from one attempt.
         d.SetFamilyName("  ");
         d.SetGivenName(std::string(41, 'g'));
       },
       "",
       {kFamilyNameBlank, kGivenNameTooLong}},
      {"a surname of 41",
       [](TfrmLookupHPIIFromHI& d) {
         d.SetHPII(kHPIIDialogValidHPII);
         d.SetFamilyName(std::string(41, 's'));
       },
       "",
       {kFamilyNameTooLong}},
      {"a surname of 40 is sent as typed",
       [name40](TfrmLookupHPIIFromHI& d) {
         d.SetHPII(kHPIIDialogValidHPII);
         // With its leading blank this is 41 characters, yet it passes: the limit of 40 applies to
         // the trimmed text. The request carries the untrimmed text, blank included.
         d.SetFamilyName(" " + name40);
       },
       std::string("LOOKUP_HPII_BY_ID^^L|LOCAL_ID^QD77~HPII^") + kHPIIDialogValidHPII +
           "~FAMILY_NAME^ " + name40,
       {}},
      {"by ID the date of birth and sex go when given",
       [](TfrmLookupHPIIFromHI& d) {
         d.SetHPII(kHPIIDialogValidHPII);
         d.SetGivenName("Ann");
         // 4 March 1970 is sent as 19700304. Date of birth and sex may be absent on this page, as
         // the cases above show, but the address page demands both.
         d.SetDateOfBirth(EncodeDate(1970, 3, 4));
         d.SetSex("F");
       },
       std::string("LOOKUP_HPII_BY_ID^^L|LOCAL_ID^QD77~HPII^") + kHPIIDialogValidHPII +
           "~FAMILY_NAME^Jones~GIVEN_NAME^Ann~DOB^19700304~SEX^F",
       {}},
      {"demographics",
       &HPIIDialogDemographics,
       "LOOKUP_HPII_BY_ADDRESS^^L|STREET_NO^12~CITY^Toowong~STATE^QLD~POSTCODE^4066~"
       "STREET_NAME^Smith~STREET_TYPE^Street~FAMILY_NAME^Jones~DOB^19700304~SEX^F",
       {}},
      {"demographics missing together",
       [](TfrmLookupHPIIFromHI& d) {
         // All six missing inputs are reported together, in this order. The street parts are blank
         // too but are not among the required ones.
         HPIIDialogByAddress(d);
         d.SetFamilyName("");
       },
       "",
       {kSuburbRequired, kStateRequired, kPostcodeRequired, kFamilyNameBlank, kDOBRequired,
        kSexRequired}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmLookupHPIIFromHI dialog;
    // These defaults come before the case's own fill, so that a case can override them, as the
    // ones that blank the surname do. The ID reaches the request as LOCAL_ID in the lookups by ID,
    // while the address request does not carry it.
    dialog.SetQuandrelID("QD77");
    dialog.SetFamilyName("Jones");
    c.fill(dialog);
    THL7SPRCreate request;
    const bool built = dialog.BuildLookupRequest(request);
    EXPECT_EQ(built, c.refused.empty());
    EXPECT_EQ(HPIIDialogEntries(*dialog.RzErrorHandler), c.refused);
    // A refused request has nothing to compare, so its content is read only after a successful
    // build.
    if (built) {
      EXPECT_EQ(HPIIDialogSPR(request.AsString()), "HI_SERVICE|" + c.spr);
    }
  }
}

TEST_F(LookupHPIIDialog, OptionalLabelsFollowThePage) {
  EnsureApplication();
  TfrmLookupHPIIFromHI dialog;
  const auto labels = [&] {
    return dialog.lblDateOfBirth->text().toStdString() + "/" + dialog.lblSex->text().toStdString();
  };
  // The suffix is put on by a change of page, so a new dialog shows the plain captions.
  EXPECT_EQ(labels(), "Date of &Birth/Se&x");
  HPIIDialogByAddress(dialog);
  EXPECT_EQ(labels(), "Date of &Birth/Se&x");
  dialog.pcLookupType->setCurrentWidget(dialog.tsLookupByID);
  EXPECT_EQ(labels(), "Date of &Birth (Optional)/Se&x (Optional)");
  HPIIDialogByAddress(dialog);
  EXPECT_EQ(labels(), "Date of &Birth/Se&x");
  // Going back and forth must not pile up suffixes: the text is added once and removed whole.
  dialog.pcLookupType->setCurrentWidget(dialog.tsLookupByID);
  dialog.pcLookupType->setCurrentWidget(dialog.tsLookupByAddress);
  dialog.pcLookupType->setCurrentWidget(dialog.tsLookupByID);
  EXPECT_EQ(labels(), "Date of &Birth (Optional)/Se&x (Optional)");
}

TEST_F(LookupHPIIDialog, UnstructuredAddressTable) {
  EnsureApplication();
  struct Case {
    const char* text;
    const char* number;
    const char* name;
    const char* type;
  };
  // The street type ends the address and may be several words, as in "Way Service". The name is
  // what lies between the first blank and the type. In "3/45 Smith Street" the part before the
  // slash is dropped, leaving 45. "rd" is recognised in lower case and kept as typed.
  const Case cases[] = {
      {"3/45 Smith Street", "45", "Smith", "Street"},
      {"12 Long Bay rd", "12", "Long Bay", "rd"},
      {"7 The Cul-de-sac", "7", "The", "Cul-de-sac"},
      {"9 Grey Way Service", "9", "Grey", "Way Service"},
      // The search starts at the first blank: a leading word is taken into the name.
      {"Shop 2, 9 Grey Way Service", "", "2, 9 Grey", "Way Service"},
      // No known street type, no blank-separated street: nothing changes.
      {"45 Smith Nowhere", "old", "old", "old"},
      {"Smith Street", "old", "old", "old"},
      {"", "old", "old", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TfrmLookupHPIIFromHI dialog;
    // Seeding the boxes with "old" tells a box left untouched from one that was set to empty, as
    // the street number is in the "Shop 2" case.
    dialog.SetStreetNo("old");
    dialog.SetStreetName("old");
    dialog.edStreetType->setEditText("old");
    dialog.SetUnstructuredAddress(c.text);
    EXPECT_EQ(dialog.StreetNo(), c.number);
    EXPECT_EQ(dialog.StreetName(), c.name);
    EXPECT_EQ(dialog.edStreetType->currentText().toStdString(), c.type);
    // The address reads back empty whether or not it could be split.
    EXPECT_EQ(dialog.UnstructuredAddress(), "");
  }
  // Pins the size of the street type list, so an entry lost or added by accident is noticed.
  EXPECT_EQ(HPIIStreetTypes().size(), 204U);
}

TEST_F(LookupHPIIDialog, DateOfBirthWithinOneHundredAndThirtyYears) {
  EnsureApplication();
  struct Case {
    int months;  // from today
    bool taken;
  };
  // 130 years are 1560 months, so -1560 is the oldest date taken and -1561 is already refused. The
  // window also reaches into the future: 12 months ahead is taken, 13 is not.
  const Case cases[] = {{-1560, true}, {-1572, false}, {-1561, false},
                        {12, true},    {13, false},    {-240, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.months);
    TfrmLookupHPIIFromHI dialog;
    // A refused date must leave the earlier value in place, so that value is read before the
    // attempt.
    const TDateTime before = dialog.DateOfBirth();
    const TDateTime asked = IncMonth(Date(), c.months);
    dialog.SetDateOfBirth(asked);
    EXPECT_EQ(dialog.DateOfBirth(), c.taken ? asked : before);
    // The check box shows whether a date was given, so a refused one must not tick it.
    EXPECT_EQ(dialog.cbDateOfBirth->isChecked(), c.taken);
  }
}

class LookupHPIIDialogLoopback : public TDialogsLoopbackTest {
 protected:
  // Wraps one row in a complete reply. The row gives RESULT, STATUS, HPII and MESSAGE in that
  // order: "OK|Active|8003610000000014|" has an empty message, and "fail|||No provider matches"
  // has neither status nor number.
  static std::string Reply(const std::string& row) {
    return std::string(kLoopbackReplyHeader) + "QAK|1|OK\r" +
           "RDF|4|RESULT^ST^10~STATUS^ST^20~HPII^ST^16~MESSAGE^ST^200\rRDT|" + row + "\r";
  }
};

TEST_F(LookupHPIIDialogLoopback, AnswersOfTheHIServiceTable) {
  struct Case {
    const char* name;
    std::string reply;  // "" for a server that does not know the procedure
    char icon;          // ' ' hidden, else 'E', 'W', 'I'
    std::string status;
    std::string result;
    // What the lookup box holds afterwards. It changes for a resolved number, where the
    // replacement is put in ready for the next query.
    std::string lookup;
    std::vector<std::string> boxes;
  };
  // The message names the number asked for first and its replacement second.
  const std::string resolved =
      Format(kHPIIResolved, {kHPIIDialogValidHPII, kHPIIDialogResolvedHPII});
  // Retired and deactivated numbers are still delivered as a result, with a warning. A resolved
  // one is not: the result stays empty until the replacement has been queried. The status words
  // arrive in differing letter case and must be recognised all the same. Of the two failures, the
  // refusal also raises a message box, while the server exception is shown in the panel alone.
  const Case cases[] = {
      {"active",
       Reply(std::string("OK|Active|") + kHPIIDialogValidHPII + "|"),
       'I',
       kHPIISuccess,
       kHPIIDialogValidHPII,
       kHPIIDialogValidHPII,
       {}},
      {"retired",
       Reply(std::string("OK|RETIRED|") + kHPIIDialogValidHPII + "|"),
       'W',
       kHPIIRetired,
       kHPIIDialogValidHPII,
       kHPIIDialogValidHPII,
       {}},
      {"deactivated",
       Reply(std::string("OK|deactivated|") + kHPIIDialogValidHPII + "|"),
       'W',
       kHPIIDeactivated,
       kHPIIDialogValidHPII,
       kHPIIDialogValidHPII,
       {}},
      {"resolved: a new HPI-I to query with",
       Reply(std::string("OK|Resolved|") + kHPIIDialogResolvedHPII + "|"),
       'E',
       resolved,
       "",
       kHPIIDialogResolvedHPII,
       {}},
      {"refused",
       Reply("fail|||No provider matches"),
       'E',
       "No provider matches",
       "",
       kHPIIDialogValidHPII,
       {kUnableToLookupHPII}},
      {"server exception", "", 'E', "No procedure LOOKUP_HPII_BY_ID", "", kHPIIDialogValidHPII, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the reply of the case before would still be there to answer the last case,
    // which depends on the procedure being unknown.
    FScript.clear();
    if (!c.reply.empty()) Script("LOOKUP_HPII_BY_ID", c.reply);
    // Must exist before the lookup runs, so that a message box is recorded instead of waiting for
    // a user.
    TMessageBoxCapture boxes;
    TfrmLookupHPIIFromHI dialog;
    dialog.SetFamilyName("Jones");
    dialog.SetHPII(kHPIIDialogValidHPII);
    dialog.acOKExecute();
    EXPECT_EQ(dialog.imgIcon->isHidden(), c.icon == ' ');
    // A substring match, so the panel may hold more than the expected text.
    EXPECT_NE(dialog.pnlMessage->text().toStdString().find(c.status), std::string::npos)
        << dialog.pnlMessage->text().toStdString();
    EXPECT_EQ(dialog.edHPIIResult->text().toStdString(), c.result);
    EXPECT_EQ(dialog.edHPIILookup->text().toStdString(), c.lookup);
    std::vector<std::string> shown;
    for (const auto& box : boxes.Shown()) shown.push_back(box.second);
    EXPECT_EQ(shown, c.boxes);
    // The button follows the result: with none it offers another lookup, with one it accepts.
    EXPECT_EQ(dialog.ebButtons1->btnOKButton()->text().toStdString(),
              c.result.empty() ? "L&ookup" : "&OK");
    // The result takes precedence, and the lookup box is the fallback when there is none.
    EXPECT_EQ(dialog.HPII(), c.result.empty() ? c.lookup : c.result);
    // The dialog must be usable again after every outcome, the server exception included.
    EXPECT_TRUE(dialog.isEnabled());
  }
}

TEST_F(LookupHPIIDialogLoopback, ResolvedIsQueriedAgainAndAnyChangeClearsTheResult) {
  // Answers by content, not by count: a body that holds the replacement number gets "Active", and
  // any other gets "Resolved". The second lookup can succeed only if the dialog really sent the
  // new number.
  FResponder = [](const std::string&, const std::string& body) {
    const bool second = body.find(kHPIIDialogResolvedHPII) != std::string::npos;
    return Reply(std::string(second ? "OK|Active|" : "OK|Resolved|") + kHPIIDialogResolvedHPII +
                 "|");
  };
  TfrmLookupHPIIFromHI dialog;
  dialog.SetFamilyName("Jones");
  dialog.SetHPII(kHPIIDialogValidHPII);
  dialog.acOKExecute();
  EXPECT_EQ(dialog.edHPIIResult->text().toStdString(), "");
  // Same action, no input in between: the replacement was already placed in the lookup box by the
  // first answer.
  dialog.acOKExecute();
  EXPECT_EQ(dialog.edHPIIResult->text().toStdString(), kHPIIDialogResolvedHPII);
  ASSERT_EQ(Bodies().size(), 2U);
  EXPECT_NE(Bodies()[1].find(std::string("HPII^") + kHPIIDialogResolvedHPII), std::string::npos);
  // The result belongs to the inputs it was found with, so editing one of them discards it and
  // turns the button back into a lookup.
  dialog.edGivenName->setText("A");
  EXPECT_EQ(dialog.edHPIIResult->text().toStdString(), "");
  EXPECT_EQ(dialog.ebButtons1->btnOKButton()->text().toStdString(), "L&ookup");
  // With the result gone this press queries again and leaves the dialog open. The next one finds a
  // result in place and accepts.
  dialog.acOKExecute();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.edHPIIResult->text().toStdString(), kHPIIDialogResolvedHPII);
  dialog.acOKExecute();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LookupHPIIDialogLoopback, MissingInputsAreListedAndNothingIsSent) {
  TfrmLookupHPIIFromHI dialog;
  int shown = 0;
  // Stands in for the modal error dialog, which would otherwise block the test, and counts how
  // often it is asked for.
  dialog.RzErrorHandler->SetDialogRunner([&](TFrmErrorDlg&) {
    ++shown;
    return 0;
  });
  HPIIDialogByAddress(dialog);
  dialog.acOKExecute();
  EXPECT_EQ(shown, 1);
  // The surname was not set either, so the count covers suburb, state, postcode, family name, date
  // of birth and sex, all listed in a single error dialog.
  EXPECT_EQ(dialog.RzErrorHandler->ErrorCount(), 6);
  EXPECT_TRUE(Bodies().empty());
}

}  // namespace
}  // namespace halyard
