// The person-name frame, "Edit Name", the alias list and the one-name control over an editing
// model: the fix-up on leaving, the checks, sorted inserts, the type always shown, the menu's
// enabling and Enter opening the patient look-up.
#include "dialogs_ui/datatypes/FraXPNEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/HL7MenuButton.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/datatypes/FXPNEdit.h"
#include "dialogs_ui/datatypes/FraXPNListEdit.h"
#include "dialogs_ui/datatypes/HL7EditXPN.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

constexpr const char* kXPNTestPID =
    "PID|1||123||SMITH^John^^^Mr^^L|JONES^Mary^^^Mrs^^M|19700102|M|"
    "SMITH^John^^^Mr^^L~MORGAN^Anne^^^Ms^^A";

TRef<IHL7XPN> XPNTestName(const std::string& family, const std::string& given,
                          const std::string& type = "A") {
  TRef<IHL7XPN> xpn = MakeRef<TDefaultXPN>();
  xpn->SetFamilyName(family);
  xpn->SetGivenName(given);
  xpn->SetNameTypeCode(type);
  return xpn;
}

std::string XPNTestText(const TRef<IHL7XPN>& xpn) {
  return xpn->GetPrefix() + "|" + xpn->GetGivenName() + "|" + xpn->GetMiddleName() + "|" +
         xpn->GetFamilyName() + "|" + xpn->GetDegree() + "|" + xpn->GetNameTypeCode();
}

}  // namespace

class XPNEditTest : public TDataTypeEditorsTest {};

TEST_F(XPNEditTest, FixValuesTidiesTheNameTheUserTyped) {
  struct Case {
    const char* name;
    const char* surname;
    const char* first;
    const char* prefix;
    const char* degree;
    const char* type;
    const char* fixed;  // prefix|given|middle|family|degree|type
  };
  const Case cases[] = {
      {"surname capitals without digits", "smi7th", "jOHN", "mr", "", "A", "Mr|John||SMITH||A"},
      {"the doctor's prefix", "SMITH", "Ann", "dr.", " phd ", "L", "Dr|Ann||SMITH|PHD|L"},
      {"an unknown prefix", "SMITH", "Ann", "Captain", "", "M", "|Ann||SMITH||M"},
      {"a type the fix-up does not know", "SMITH", "Ann", "", "", "X", "|Ann||SMITH||L"},
      {"no type", "SMITH", "", "", "", "", "|||SMITH||L"},
      {"an empty name is left alone", "", "", "dr.", "phd", "X", "dr.||||phd|X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFrXPNEdit frame;
    frame.edSurname->setText(c.surname);
    frame.edFirstname->setText(c.first);
    frame.cbxPrefix->setEditText(c.prefix);
    frame.edDegree->setText(c.degree);
    frame.cbxNameType->ShowCode(c.type);
    frame.Fixvalues();
    EXPECT_EQ(XPNTestText(frame.AsXPN()), c.fixed);
  }
}

TEST_F(XPNEditTest, LeavingTheSurnameShowsItInCapitals) {
  TFrXPNEdit frame;
  QTest::keyClicks(frame.edSurname, "o'brien2");
  QTest::keyClick(frame.edSurname, Qt::Key_Return);
  EXPECT_EQ(frame.edSurname->text().toStdString(), "O'BRIEN");
}

TEST_F(XPNEditTest, ValidateRefusesAMissingSurnameAndWarnsOfTheRest) {
  struct Case {
    const char* name;
    const char* surname;
    const char* first;
    const char* prefix;
    std::vector<std::vector<std::string>> lists;
    bool proceeds;
  };
  const Case cases[] = {
      {"no surname", "", "Ann", "Ms", {{kMustSpecifySurname}}, false},
      {"warnings only",
       "SMITH",
       " ",
       "",
       {{"Proceed", kShouldSpecifyFirstName, kIdeallySpecifyPrefix}},
       true},
      {"complete", "SMITH", "Ann", "Ms", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lists.clear();
    TFrXPNEdit frame;
    frame.edSurname->setText(c.surname);
    frame.edFirstname->setText(c.first);
    frame.cbxPrefix->setEditText(c.prefix);
    AnswerErrorLists(frame.ErrorHandler(), true);
    EXPECT_EQ(RunsToTheEnd([&] { frame.Validate(); }), c.proceeds);
    EXPECT_EQ(Lists, c.lists);
  }
}

TEST_F(XPNEditTest, EditNameWritesOnlyOnOKAndAlwaysShowsTheTypeFromTheEditors) {
  TRef<IHL7XPN> name = XPNTestName("SMITH", "Ann");
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    bool typeShown = false;
    AnswerNextModal([&](QWidget& dialog) {
      auto& edit = dynamic_cast<TFrmXPNEdit&>(dialog);
      EXPECT_EQ(edit.windowTitle(), "Edit Name");
      typeShown = !edit.FrXPNEdit1->cbxNameType->isHidden();
      edit.FrXPNEdit1->edSurname->setText("brown");
      edit.FrXPNEdit1->cbxPrefix->setEditText("Mrs");
      if (ok)
        ClickOK(dialog);
      else
        ClickCancel(dialog);
    });
    EXPECT_EQ(TFrmXPNEdit::EditXPN(name, true), ok);
    EXPECT_TRUE(typeShown);
    EXPECT_EQ(XPNTestText(name), ok ? "Mrs|Ann||BROWN||A" : "|Ann||SMITH||A");
  }
}

TEST_F(XPNEditTest, AliasListIsSortedAndSavedToTheModel) {
  THL7EditingModel model;
  model.SetPID_Text(kXPNTestPID);
  TFraXPNList list;
  list.SetHL7Model(&model);
  list.SetHL7Segment(THL7SegmentType::sPID);
  list.SetHL7Fieldname("Patient_Alias_List");
  model.Load();
  ASSERT_EQ(list.Count(), 2);
  // Shown in the order it came until a change sorts it.
  EXPECT_EQ(list.LineText(0).toStdString(), "Mr John Smith (Legal Name)");
  EXPECT_EQ(list.LineText(1).toStdString(), "Ms Anne Morgan (Alias Name)");

  bool typeShown = false;
  AnswerNextModal([&](QWidget& dialog) {
    auto& edit = dynamic_cast<TFrmXPNEdit&>(dialog);
    typeShown = !edit.FrXPNEdit1->cbxNameType->isHidden();
    edit.FrXPNEdit1->edSurname->setText("ADAMS");
    edit.FrXPNEdit1->edFirstname->setText("Zoe");
    edit.FrXPNEdit1->cbxPrefix->setEditText("Dr");
    ClickOK(dialog);
  });
  list.actInsert->trigger();
  EXPECT_TRUE(typeShown);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.LineText(0).toStdString(), "Dr Zoe Adams (Legal Name)");
  EXPECT_EQ(list.LineText(1).toStdString(), "Ms Anne Morgan (Alias Name)");
  EXPECT_EQ(list.LineText(2).toStdString(), "Mr John Smith (Legal Name)");
  // The list is written before it is sorted; the model's "SAVE" writes it in name order.
  EXPECT_NE(model.PID_Text().find("~ADAMS^Zoe^^^Dr^^L"), std::string::npos) << model.PID_Text();
  model.Save();
  EXPECT_NE(model.PID_Text().find("|ADAMS^Zoe^^^Dr^^L~MORGAN^Anne^^^Ms^^A~SMITH"),
            std::string::npos)
      << model.PID_Text();

  // The look-up appends the chosen patient's name; none chosen changes nothing.
  list.actLookup->trigger();
  EXPECT_EQ(list.Count(), 3);
  SetPatientNameLookup([](QWidget*) { return XPNTestName("BAKER", "Tom", "L"); });
  list.actLookup->trigger();
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.LineText(1).toStdString(), "Tom Baker (Legal Name)");

  // A cancelled edit leaves the name as it was, surname included.
  list.SetItemIndex(1);
  AnswerNextModal([](QWidget& dialog) {
    dynamic_cast<TFrmXPNEdit&>(dialog).FrXPNEdit1->edSurname->setText("CHANGED");
    ClickCancel(dialog);
  });
  list.actEdit->trigger();
  EXPECT_EQ(list.LineText(1).toStdString(), "Tom Baker (Legal Name)");
  list.actDelete->trigger();
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.ItemIndex(), 0);
}

TEST_F(XPNEditTest, NameControlSavesThroughItsMenuAndEnterOpensTheLookup) {
  THL7EditingModel model;
  model.SetPID_Text(kXPNTestPID);
  TEditXPN edit;
  edit.SetHL7Model(&model);
  edit.SetHL7Segment(THL7SegmentType::sPID);
  edit.SetHL7Fieldname("Mothers_Maiden_Name");
  int changes = 0;
  edit.SetOnXPNChanged([&](QObject*) { ++changes; });
  model.Load();
  EXPECT_EQ(edit.toPlainText().toStdString(), "Mrs Mary Jones");
  EXPECT_EQ(changes, 1);
  const std::vector<QAction*> menu = {edit.LookupXPNAction(), edit.AddXPNAction(),
                                      edit.ClearAction(), edit.EditAction()};
  EXPECT_EQ(edit.PopupMenu()->actions().toVector(), QVector<QAction*>(menu.begin(), menu.end()));
  EXPECT_TRUE(edit.EditAction()->isEnabled());

  edit.ClearAction()->trigger();
  EXPECT_EQ(edit.toPlainText().toStdString(), "");
  EXPECT_FALSE(edit.EditAction()->isEnabled());
  EXPECT_FALSE(edit.ClearAction()->isEnabled());
  EXPECT_TRUE(edit.LookupXPNAction()->isEnabled());
  EXPECT_TRUE(edit.AddXPNAction()->isEnabled());
  EXPECT_EQ(model.PID_Text().find("JONES"), std::string::npos) << model.PID_Text();

  int lookups = 0;
  SetPatientNameLookup([&](QWidget*) {
    ++lookups;
    return XPNTestName("WHITE", "Eve", "M");
  });
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2, Qt::Key_F4})
    QTest::keyClick(&edit, key);
  EXPECT_EQ(lookups, 4);
  EXPECT_EQ(edit.toPlainText().toStdString(), "Eve White");
  EXPECT_EQ(edit.document()->blockCount(), 1) << "Enter never starts a new line";
  EXPECT_NE(model.PID_Text().find("|WHITE^Eve^^^^^M|"), std::string::npos) << model.PID_Text();

  AnswerNextModal([](QWidget& dialog) {
    dynamic_cast<TFrmXPNEdit&>(dialog).FrXPNEdit1->edSurname->setText("CHANGED");
    ClickCancel(dialog);
  });
  edit.EditAction()->trigger();
  EXPECT_EQ(edit.XPN()->GetFamilyName(), "WHITE");

  TXPNEditButton button;
  button.SetHL7XPNEdit(&edit);
  EXPECT_EQ(button.MenuButton()->DropDownMenu(), edit.PopupMenu());
  button.Button()->click();
  EXPECT_EQ(lookups, 4) << "the look-up button waits for LookupEnabled";
  edit.SetLookupEnabled(true);
  button.Button()->click();
  EXPECT_EQ(lookups, 5);
  {
    auto gone = std::make_unique<TEditXPN>();
    button.SetHL7XPNEdit(gone.get());
  }
  EXPECT_EQ(button.HL7XPNEdit(), nullptr);
  EXPECT_EQ(button.MenuButton()->DropDownMenu(), nullptr);
  button.Clear();
}

}  // namespace halyard
