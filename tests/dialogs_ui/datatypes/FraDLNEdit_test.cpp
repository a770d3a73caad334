// The driver's licence frame and "Driver's License Editor": the licence's keys, the states,
// the stored and the typed expiration date, and a licence left alone on Cancel.
#include "dialogs_ui/datatypes/FraDLNEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/datatypes/FDLNEdit.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

TRef<IHL7DLN> DLNTestLicence(const char* number, const char* state, const char* expires) {
  TRef<IHL7DLN> dln = MakeRef<TDefaultDLN>();
  dln->SetLicenseNumber(number);
  dln->SetIssuingState(state);
  dln->SetExpirationDate(expires);
  return dln;
}

std::string DLNTestText(const TRef<IHL7DLN>& dln) {
  return dln->GetLicenseNumber() + "^" + dln->GetIssuingState() + "^" + dln->GetExpirationDate();
}

}  // namespace

class DLNEditTest : public TDataTypeEditorsTest {};

TEST_F(DLNEditTest, LicenceNumberTakesDigitsAndBlanks) {
  TFrDLNEdit frame;
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"12 345", "12 345"}, Case{"a1b2", "12"}, Case{"XYZ", ""}}) {
    SCOPED_TRACE(c.typed);
    frame.LicenseNumberEdit->clear();
    QTest::keyClicks(frame.LicenseNumberEdit, c.typed);
    EXPECT_EQ(frame.LicenseNumber(), c.shown);
  }
  std::vector<std::string> states;
  for (int line = 0; line < frame.IssuingStateEdit->count(); ++line)
    states.push_back(frame.IssuingStateEdit->itemText(line).toStdString());
  EXPECT_EQ(states,
            (std::vector<std::string>{"", "VIC", "ACT", "TAS", "QLD", "NSW", "WA", "SA", "NT"}));
}

TEST_F(DLNEditTest, EditDLNWritesOnlyOnOKAndChecksTheDate) {
  struct Case {
    const char* name;
    const char* stored;     // number^state^expiry
    const char* typedDate;  // null: leave the date as shown
    bool ok;
    std::vector<std::string> boxes;
    std::vector<std::vector<std::string>> lists;
    const char* after;
  };
  const Case cases[] = {
      {"no date", "123^VIC^", nullptr, true, {}, {}, "123^VIC^"},
      {"a state not in the list",
       "123^QUEENSLAND^20300101",
       nullptr,
       true,
       {},
       {},
       "123^QUEENSLAND^20300101"},
      {"a bad stored date",
       "123^NSW^2030XX01",
       nullptr,
       true,
       {kExpirationDateInvalid},
       {},
       "123^NSW^"},
      {"cancelled", "123^NSW^20300101", nullptr, false, {}, {}, "123^NSW^20300101"},
      {"a typed date", "123^NSW^", "1/2/2031", true, {}, {}, "123^NSW^20310201"},
      // Text the date field cannot read gives no date.
      {"an unreadable typed date", "123^NSW^20300101", "31/02/2030", true, {}, {}, "123^NSW^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boxes.clear();
    Lists.clear();
    std::vector<std::string> parts;
    std::string stored = c.stored;
    for (std::size_t at; (at = stored.find('^')) != std::string::npos; stored.erase(0, at + 1))
      parts.push_back(stored.substr(0, at));
    parts.push_back(stored);
    TRef<IHL7DLN> dln = DLNTestLicence(parts[0].c_str(), parts[1].c_str(), parts[2].c_str());
    AnswerNextModal([&](QWidget& dialog) {
      auto& edit = dynamic_cast<TFrmDLNEdit&>(dialog);
      EXPECT_EQ(edit.windowTitle(), "Driver's License Editor");
      AnswerErrorLists(edit.ErrorHandler, false);
      if (c.typedDate) edit.FrDLNEdit1->ExpirationDateEdit->setText(c.typedDate);
      if (c.ok)
        ClickOK(dialog);
      else
        ClickCancel(dialog);
    });
    EXPECT_EQ(TFrmDLNEdit::EditDLN(nullptr, dln), c.ok);
    std::vector<std::string> boxes;
    for (const auto& box : Boxes) boxes.push_back(box.second);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(Lists, c.lists);
    EXPECT_EQ(DLNTestText(dln), c.after);
  }
}

}  // namespace halyard
