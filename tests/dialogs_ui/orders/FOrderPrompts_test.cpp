// The request-detail prompts of the order form: the checks each dialog makes on OK, the values
// each one takes from and gives back to the form, the cytology item look-up, and Cancel
// unchecking the prompt's box.
#include "dialogs_ui/orders/FOrderPrompts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <cmath>
#include <functional>

#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"

namespace halyard {

namespace {

// A fixed "now": 2026-12-28 10:30.
constexpr TDateTime kOrderPromptsNow = 46384.0 + 10.5 / 24.0;
// A TDateTime counts days, so a minute is 1/1440 of one, about 0.00069.
constexpr TDateTime kOrderPromptsMinute = 1.0 / (24.0 * 60.0);

// Builds a prompt from one wanted moment and returns its errors as checked against the fixed now,
// so the results do not depend on the clock.
std::vector<std::string> OrderPromptsUrgentErrors(bool phone, const char* phoneNumber, bool fax,
                                                  const char* faxNumber, bool byTime,
                                                  TDateTime wanted) {
  TUrgentPrompt prompt;
  prompt.Phone = phone;
  prompt.PhoneNumber = phoneNumber;
  prompt.Fax = fax;
  prompt.FaxNumber = faxNumber;
  prompt.ByTime = byTime;
  // The prompt holds day and time of day apart. The fixed now, 46384.4375, becomes 46384 and
  // 0.4375, and the two parts add up to exactly the moment passed in, which matters for the row
  // that asks for right now.
  prompt.ByDate = std::floor(wanted);
  prompt.ByTimeOfDay = wanted - prompt.ByDate;
  return UrgentPromptErrors(prompt, kOrderPromptsNow);
}

}  // namespace

class OrderPromptsTest : public TDataTypeEditorsTest {
 protected:
  // The tables must be on disk before a dialog looks up a code. Each row is a code and its text,
  // and later tests expect these texts back, such as Urine for UR.
  void SetUp() override {
    TDataTypeEditorsTest::SetUp();
    const std::filesystem::path cache = std::filesystem::path(FData.Path()) / "cache/cds";
    WriteTable(cache, "70", {"BLDV|Blood venous", "UR|Urine", "SER|Serum"});
    WriteTable(cache, "163", {"LA|Left arm", "RA|Right arm"});
  }
};

// Each flag switches its own check on: a number of "call me" passes while phone is not asked for,
// and an earlier time passes while byTime is off. Blanks, plus, dash and dot are allowed in a
// number, letters are not. The wanted time must lie after now, as the very same moment already
// counts as past.
TEST_F(OrderPromptsTest, UrgentChecksNumbersAndTheWantedTime) {
  const TDateTime later = kOrderPromptsNow + kOrderPromptsMinute;
  const TDateTime earlier = kOrderPromptsNow - kOrderPromptsMinute;
  struct Case {
    const char* name;
    bool phone;
    const char* phoneNumber;
    bool fax;
    const char* faxNumber;
    bool byTime;
    TDateTime wanted;
    std::vector<std::string> errors;
  } cases[] = {
      {"digit groups", true, "03 9555 1234", false, "", false, earlier, {}},
      {"plus, dash and dot", true, "+61-3.9555", true, "(none)x", false, later,
       {kUrgentFaxNotNumeric}},
      {"letter in phone", true, "03 95A5 1234", false, "", false, later,
       {kUrgentPhoneNotNumeric}},
      {"empty phone", true, "", false, "", false, later, {kUrgentNoPhoneNumber}},
      {"phone not asked", false, "call me", false, "", false, later, {}},
      {"empty fax", false, "", true, "", false, later, {kUrgentNoFaxNumber}},
      {"fax with blanks", false, "", true, "03 9555 0000", false, later, {}},
      {"a minute ago", true, "0395551234", false, "", true, earlier, {kUrgentInThePast}},
      {"right now", true, "0395551234", false, "", true, kOrderPromptsNow, {kUrgentInThePast}},
      {"a minute ahead", true, "0395551234", false, "", true, later, {}},
      {"time not asked", true, "0395551234", false, "", false, earlier, {}},
      {"everything wrong", true, "x", true, "", true, earlier,
       {kUrgentPhoneNotNumeric, kUrgentNoFaxNumber, kUrgentInThePast}},
  };
  // Whole lists are compared, so a row fails on an extra error or a changed order as well as on a
  // missing one. The order is phone, fax, time.
  for (const Case& c : cases)
    EXPECT_EQ(OrderPromptsUrgentErrors(c.phone, c.phoneNumber, c.fax, c.faxNumber, c.byTime,
                                       c.wanted),
              c.errors)
        << c.name;
}

TEST_F(OrderPromptsTest, SpecimenChecksSourceContainersAndDate) {
  // The day is handed in as text in the same year, month, day form as the date taken, which keeps
  // the test independent of the clock.
  const std::string today = "20261228";
  // An empty date is accepted, and so is today. The two date checks do not exclude each other:
  // 20251399 has no such month but lies before today, so it is only invalid, while 20271340 is
  // reported both as in the future and as invalid.
  struct Case {
    const char* name;
    const char* code;
    int containers;
    const char* date;
    std::vector<std::string> errors;
  } cases[] = {
      {"empty date", "BLDV", 1, "", {}},
      {"today", "BLDV", 2, "20261228", {}},
      {"yesterday", "UR", 1, "20261227", {}},
      {"tomorrow", "BLDV", 1, "20261229", {kSpecimenDateInFuture}},
      {"no source", "", 1, "", {kSpecimenNoSource}},
      {"no containers", "BLDV", 0, "", {kSpecimenNoContainers}},
      {"not a date", "BLDV", 1, "20251399", {kSpecimenDateInvalid}},
      {"all wrong", "", 0, "20271340", {kSpecimenNoSource, kSpecimenNoContainers,
                                         kSpecimenDateInFuture, kSpecimenDateInvalid}},
  };
  for (const Case& c : cases) {
    TSpecimenPrompt prompt;
    prompt.SourceCode = c.code;
    prompt.Containers = c.containers;
    prompt.DateTaken = c.date;
    EXPECT_EQ(SpecimenPromptErrors(prompt, today), c.errors) << c.name;
  }
}

// The details are required only while the other concern is ticked; without the tick, empty details
// are fine.
TEST_F(OrderPromptsTest, CautionNeedsTheOtherConcern) {
  EXPECT_EQ(CautionPromptErrors(true, ""),
            std::vector<std::string>{kCautionNoOtherDetails});
  EXPECT_TRUE(CautionPromptErrors(true, "needle phobia").empty());
  EXPECT_TRUE(CautionPromptErrors(false, "").empty());
}

TEST_F(OrderPromptsTest, CytologyTextsChooseAnItemOrKeepTheChoice) {
  TfrmCervicalSmearDialog dialog;
  EXPECT_EQ(dialog.CytologySite(), "none");
  EXPECT_EQ(dialog.CytologyAppearance(), "no comment");
  // The rows share one dialog and build on each other, so their order matters. "bogus" leaves the
  // starting "none", and the empty text leaves the "cervix" chosen by the row before it. Capitals
  // do not matter when an item is matched.
  struct Case {
    const char* set;
    const char* site;
  } cases[] = {
      {"bogus", "none"},       {"cervix", "cervix"},           {"", "cervix"},
      {"VAGINAL VAULT", "vaginal vault"}, {"vaginal", "vaginal vault"}, {"other", "other"},
  };
  for (const Case& c : cases) {
    dialog.SetCytologySite(c.set);
    EXPECT_EQ(dialog.CytologySite(), c.site) << c.set;
  }
  dialog.SetCytologyAppearance("Suspicious");
  // No item matches this text, so the earlier choice stays.
  dialog.SetCytologyAppearance("malignant");
  EXPECT_EQ(dialog.CytologyAppearance(), "suspicious");
}

TEST_F(OrderPromptsTest, DialogsShowAndGiveBackTheFormValues) {
  TOrderPromptValues values;
  values.UrgentPhone = true;
  values.UrgentPhoneNumber = "03 9555 1234";
  values.UrgentFax = true;
  values.UrgentFaxNumber = "03 9555 0000";
  values.UrgentByTime = true;
  values.UrgentByTimeTime = 46390.0 + 14.25 / 24.0;  // 2027-01-03 14:15
  values.CervicalSmearCytologySite = "endometrium";
  values.CervicalSmearCytologyAppearance = "benign";
  values.CervicalSmearAbnormalBleeding = true;
  values.CervicalSmearPostMonopausal = true;
  values.Pregnantlnmp = "20261101";
  values.PregnantGestationalAgeWeeks = 8;
  values.CautionHepC = true;
  values.CautionOther = true;
  values.CautionOtherDetails = "latex allergy";

  TfrmUrgentdialog urgent;
  // The form keeps the wanted time as one number and the dialog shows it in two edits: 46390.59375
  // gives 3 January 2027 in one and 14:15 in the other.
  urgent.SetPrompt(UrgentPromptFrom(values));
  EXPECT_EQ(urgent.dtUrgentByDate->date(), QDate(2027, 1, 3));
  EXPECT_EQ(urgent.dtUrgentByTime->time(), QTime(14, 15));
  TfrmCervicalSmearDialog smear;
  smear.SetValues(values);
  TfrmPregnantDialog pregnant;
  pregnant.SetValues(values);
  TfrmCautionDialog caution;
  caution.SetValues(values);

  // Starts from defaults, so each value set above and found here must have travelled through a
  // dialog. The four dialogs write into the same object, and none may wipe what another has
  // stored.
  TOrderPromptValues back;
  ApplyUrgentPrompt(urgent.Prompt(), back);
  smear.StoreValues(back);
  pregnant.StoreValues(back);
  caution.StoreValues(back);
  EXPECT_TRUE(back.UrgentPhone && back.UrgentFax && back.UrgentByTime);
  EXPECT_EQ(back.UrgentPhoneNumber, "03 9555 1234");
  EXPECT_EQ(back.UrgentFaxNumber, "03 9555 0000");
  // The time is split for the edits and put together again, so it is compared with a tolerance:
  // 1e-6 of a day is just under a tenth of a second.
  EXPECT_NEAR(back.UrgentByTimeTime, values.UrgentByTimeTime, 1e-6);
  EXPECT_EQ(back.CervicalSmearCytologySite, "endometrium");
  EXPECT_EQ(back.CervicalSmearCytologyAppearance, "benign");
  // Boxes that were left alone must come back unticked, which would catch two boxes wired to each
  // other's field.
  EXPECT_FALSE(back.CervicalSmeariucd);
  EXPECT_TRUE(back.CervicalSmearAbnormalBleeding);
  EXPECT_FALSE(back.CervicalSmearPostNatal);
  EXPECT_TRUE(back.CervicalSmearPostMonopausal);
  EXPECT_EQ(back.Pregnantlnmp, "20261101");
  EXPECT_EQ(back.PregnantGestationalAgeWeeks, 8);
  EXPECT_FALSE(back.CautionHepB || back.CautionHIV);
  EXPECT_TRUE(back.CautionHepC && back.CautionOther);
  EXPECT_EQ(back.CautionOtherDetails, "latex allergy");

  // A blank pregnancy stays blank.
  TfrmPregnantDialog blank;
  // back still holds 20261101 and 8 weeks from the round trip above, so the blank dialog has to
  // overwrite them and not merely skip its empty fields.
  blank.SetValues(TOrderPromptValues{});
  blank.StoreValues(back);
  EXPECT_EQ(back.Pregnantlnmp, "");
  EXPECT_EQ(back.PregnantGestationalAgeWeeks, 0);
}

TEST_F(OrderPromptsTest, SpecimenDialogShowsTheItemAndChecksOnOK) {
  TfrmSpecimenTakenDialog dialog;
  TSpecimenPrompt prompt;
  prompt.SourceCode = "UR";
  prompt.BodySiteCode = "LA";
  prompt.Transport = "on ice";
  prompt.Containers = 3;
  prompt.DateTaken = "20240105";
  // The prompt carries codes without texts. The dialog finds the texts in the code tables, and
  // Prompt returns both.
  dialog.SetPrompt(prompt);
  const TSpecimenPrompt shown = dialog.Prompt();
  EXPECT_EQ(shown.SourceCode, "UR");
  EXPECT_EQ(shown.SourceText, "Urine");
  EXPECT_EQ(shown.BodySiteCode, "LA");
  EXPECT_EQ(shown.BodySiteText, "Left arm");
  EXPECT_EQ(shown.Transport, "on ice");
  EXPECT_EQ(shown.Containers, 3);
  EXPECT_EQ(shown.DateTaken, "20240105");

  // Each list of errors the dialog raises ends up in Lists, so its size counts the refused
  // attempts.
  AnswerErrorLists(dialog.ErrorHandler, false);
  dialog.cbxSpecimenSource->SetHL7Code("");
  dialog.seContainers->setValue(0);
  dialog.ebButtons1OKButtonClick();
  ASSERT_EQ(Lists.size(), 1u);
  // The date is still the valid 20240105, so only the source and the containers are reported.
  EXPECT_EQ(Lists[0], (std::vector<std::string>{kSpecimenNoSource, kSpecimenNoContainers}));
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  // A date typed that cannot be read is refused, not dropped.
  dialog.cbxSpecimenSource->SetHL7Code("BLDV");
  dialog.seContainers->setValue(1);
  // The text is put in as a user might leave it. It has to reach the check as typed, because an
  // empty date is allowed and dropping the text would let the mistake through unnoticed.
  dialog.dtpSpecimenDate->setText("next blue moon");
  dialog.ebButtons1OKButtonClick();
  ASSERT_EQ(Lists.size(), 2u);
  EXPECT_EQ(Lists[1], std::vector<std::string>{kSpecimenDateInvalid});
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  dialog.dtpSpecimenDate->SetHL7DateTime("");
  dialog.ebButtons1OKButtonClick();
  // The count stays at two: this OK raised no list, and the cleared date was accepted.
  EXPECT_EQ(Lists.size(), 2u);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(OrderPromptsTest, ErrorsKeepTheDialogOpenUnlessTheUserProceeds) {
  TfrmUrgentdialog urgent;
  // The handler is set to answer with proceed, yet the dialog must stay open below, since that
  // answer does not get past an error.
  AnswerErrorLists(urgent.ErrorHandler, true);
  urgent.cbPhone->setChecked(true);
  urgent.ebPhoneNo->setText("03 95A5");
  urgent.ebButtons1OKButtonClick();
  ASSERT_EQ(Lists.size(), 1u);
  // Errors never offer Proceed.
  EXPECT_EQ(Lists[0], std::vector<std::string>{kUrgentPhoneNotNumeric});
  EXPECT_NE(urgent.result(), QDialog::Accepted);
  EXPECT_EQ(urgent.ErrorHandler->Caption(), QStringLiteral("Validation"));

  // F6 presses OK once the number is right.
  urgent.ebPhoneNo->setText("03 9555");
  QTest::keyClick(&urgent, Qt::Key_F6);
  EXPECT_EQ(Lists.size(), 1u);
  EXPECT_EQ(urgent.result(), QDialog::Accepted);

  TfrmCautionDialog caution;
  AnswerErrorLists(caution.ErrorHandler, false);
  caution.cbOther->setChecked(true);
  // Other is ticked without details, so F6 has to run the same checks as the button and be
  // refused. Lists is shared by both dialogs, which is why the count goes from one to two.
  QTest::keyClick(&caution, Qt::Key_F6);
  EXPECT_EQ(Lists.size(), 2u);
  EXPECT_NE(caution.result(), QDialog::Accepted);
}

TEST_F(OrderPromptsTest, CancelUnchecksTheBoxAndOKCopiesBack) {
  // Each row pairs the function that runs a prompt with a reader for the box that belongs to it,
  // so one loop can cover all four.
  struct Case {
    const char* name;
    std::function<bool(TOrderPromptValues&)> prompt;
    std::function<bool(const TOrderPromptValues&)> checked;
  } cases[] = {
      {"urgent", [](TOrderPromptValues& v) { return PromptUrgent(nullptr, v); },
       [](const TOrderPromptValues& v) { return v.Urgent; }},
      {"cervical smear", [](TOrderPromptValues& v) { return PromptCervicalSmear(nullptr, v); },
       [](const TOrderPromptValues& v) { return v.CervicalSmearChecked; }},
      {"pregnancy", [](TOrderPromptValues& v) { return PromptPregnant(nullptr, v); },
       [](const TOrderPromptValues& v) { return v.PregnantChecked; }},
      {"caution", [](TOrderPromptValues& v) { return PromptCaution(nullptr, v); },
       [](const TOrderPromptValues& v) { return v.CautionChecked; }},
  };
  for (const Case& c : cases) {
    TOrderPromptValues values;
    values.Urgent = values.CervicalSmearChecked = values.PregnantChecked =
        values.CautionChecked = true;
    // A phone number is needed for the OK round further down: with neither phone nor fax,
    // confirming would untick the urgent box.
    values.UrgentPhone = true;
    values.UrgentPhoneNumber = "0395551234";
    values.CautionOtherDetails = "kept";
    // The answer has to be arranged before the prompt is called, because the call does not return
    // until its modal dialog has been closed.
    AnswerNextModal([](QWidget& shown) { ClickCancel(shown); });
    EXPECT_FALSE(c.prompt(values)) << c.name;
    EXPECT_FALSE(c.checked(values)) << c.name;
    // Cancel unticks the box but leaves the details as they were, so they are there again if the
    // prompt is reopened.
    EXPECT_EQ(values.UrgentPhoneNumber, "0395551234") << c.name;
    EXPECT_EQ(values.CautionOtherDetails, "kept") << c.name;

    // The cancelled round has just unticked the row's box, so the boxes are ticked again before OK
    // is tried.
    values.Urgent = values.CervicalSmearChecked = values.PregnantChecked =
        values.CautionChecked = true;
    AnswerNextModal([](QWidget& shown) { ClickOK(shown); });
    EXPECT_TRUE(c.prompt(values)) << c.name;
    EXPECT_TRUE(c.checked(values)) << c.name;
  }

  // Confirmed without phone or fax, the urgent box ends unchecked.
  TOrderPromptValues values;
  values.Urgent = true;
  values.UrgentPhone = true;
  values.UrgentPhoneNumber = "0395551234";
  AnswerNextModal([](QWidget& shown) {
    qobject_cast<TfrmUrgentdialog*>(&shown)->cbPhone->setChecked(false);
    ClickOK(shown);
  });
  // The return value says that the dialog was confirmed, not that the box is still ticked, so a
  // caller has to read Urgent afterwards. The number left in the edit raises no error, as it is
  // not checked once phone is unticked.
  EXPECT_TRUE(PromptUrgent(nullptr, values));
  EXPECT_FALSE(values.Urgent);
  EXPECT_FALSE(values.UrgentPhone);

  // The specimen prompt hands the edited details back only on OK.
  TSpecimenPrompt specimen;
  // A source and one container are the least the checks accept; without them the OK below would be
  // refused.
  specimen.SourceCode = "BLDV";
  specimen.Containers = 1;
  AnswerNextModal([](QWidget& shown) {
    qobject_cast<TfrmSpecimenTakenDialog*>(&shown)->edTransport->setText("courier");
    ClickCancel(shown);
  });
  EXPECT_FALSE(PromptSpecimen(nullptr, specimen));
  // The cancelled edit stayed in the dialog, so the caller's object still has its empty transport.
  EXPECT_EQ(specimen.Transport, "");
  AnswerNextModal([](QWidget& shown) {
    qobject_cast<TfrmSpecimenTakenDialog*>(&shown)->edTransport->setText("courier");
    ClickOK(shown);
  });
  EXPECT_TRUE(PromptSpecimen(nullptr, specimen));
  EXPECT_EQ(specimen.Transport, "courier");
  // Only the code was given, so on OK the caller also receives the text looked up for it.
  EXPECT_EQ(specimen.SourceText, "Blood venous");
}

}  // namespace halyard
