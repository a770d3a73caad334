// The telecom frame, "Contact Details" and the telecom list over an editing model: new numbers
// with the configured codes, the group each kind shows, the e-mail check, the kinds' labels,
// the Add menu's kinds and the reload on the single-number fields.
#include "dialogs_ui/datatypes/FraXTNEdit.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>

#include "controls_ui/HL7MenuButton.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/datatypes/FXTNEdit.h"
#include "dialogs_ui/datatypes/FraXTNListEdit.h"
#include "hl7/metadata/HL7MetadataAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilMessages.h"

namespace halyard {

namespace {

constexpr const char* kXTNTestPID =
    "PID|1||123||SMITH^John||19700102|M|||||^PRN^PH^^61^3^98765432~^NET^Internet^a@b.org.au|"
    "^WPN^PH^^61^3^91112222";

TRef<IHL7XTN> XTNTestNumber(const char* use, const char* equipment) {
  TRef<IHL7XTN> xtn = MakeRef<TDefaultXTN>();
  xtn->SetTelecommunicationUseCode(use);
  xtn->SetTelecommunicationEquipmentType(equipment);
  return xtn;
}

}  // namespace

class XTNEditTest : public TDataTypeEditorsTest {};

TEST_F(XTNEditTest, NewNumbersTakeTheConfiguredCodesOfTheirKind) {
  struct Case {
    const char* name;
    const char* country;  // stored "COUNTRY_ISO3166_1", "" for the default
    TXTNType kind;
    const char* codes;  // use^equipment^country^area
  };
  const Case cases[] = {
      {"work mobile", "", TXTNType::xtWorkMobile, "WPN^CP^61^04"},
      {"home phone", "", TXTNType::xtHomePhone, "PRN^PH^61^07"},
      {"other phone", "", TXTNType::xtOtherPhone, "ORN^PH^^"},
      {"e-mail", "", TXTNType::xtEMail, "NET^Internet^^"},
      {"beeper", "", TXTNType::xtBeeper, "BPN^BP^61^"},
      {"a mobile in New Zealand", "NZL", TXTNType::xtHomeMobile, "PRN^CP^64^2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.country) Storage->Set("EDITING_DEFAULTS", "COUNTRY_ISO3166_1", c.country);
    TRef<IHL7XTN> xtn = NewXTNOfKind(c.kind);
    EXPECT_EQ(xtn->GetTelecommunicationUseCode() + "^" + xtn->GetTelecommunicationEquipmentType() +
                  "^" + xtn->GetCountryCode() + "^" + xtn->GetAreaCode(),
              c.codes);
  }
}

TEST_F(XTNEditTest, EachKindShowsItsGroupAndKeepsItsComment) {
  struct Case {
    const char* use;
    const char* equipment;
    bool net;
  };
  for (const Case& c :
       {Case{"NET", "Internet", true}, Case{"PRN", "PH", false}, Case{"WPN", "CP", false}}) {
    SCOPED_TRACE(c.use);
    TFrXTNEdit frame;
    TRef<IHL7XTN> xtn = XTNTestNumber(c.use, c.equipment);
    xtn->SetAnyText("before");
    frame.ReadFromXTN(xtn);
    EXPECT_EQ(!frame.grpNet->isHidden(), c.net);
    EXPECT_EQ(!frame.grpTelephony->isHidden(), !c.net);
    EXPECT_EQ(frame.grpNet->isEnabled(), c.net);
    EXPECT_EQ(frame.grpTelephony->isEnabled(), !c.net);
    EXPECT_TRUE(frame.lbTelecommunicationsType->isHidden());
    (c.net ? frame.edAnyText2 : frame.edAnyText)->setText("typed");
    frame.WriteToXTN(xtn);
    EXPECT_EQ(xtn->GetAnyText(), "typed");
    EXPECT_EQ(xtn->GetTelecommunicationEquipmentType(), c.equipment);
  }
  // With the use code shown both groups are there, one of them enabled.
  TFrXTNEdit frame;
  frame.SetShowTelecommunicationUseCode(true);
  frame.ReadFromXTN(XTNTestNumber("NET", "Internet"));
  EXPECT_FALSE(frame.grpNet->isHidden());
  EXPECT_FALSE(frame.grpTelephony->isHidden());
  EXPECT_TRUE(frame.grpNet->isEnabled());
  EXPECT_FALSE(frame.grpTelephony->isEnabled());
}

TEST_F(XTNEditTest, AnInvalidEmailAddressIsAnErrorUntilCorrectedOrEmptied) {
  struct Case {
    const char* use;
    const char* address;
    bool passes;
  };
  const Case cases[] = {{"NET", "not an address", false},
                        {"NET", "", true},
                        {"NET", "jo@example.com.au", true},
                        {"PRN", "not an address", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.use) + " " + c.address);
    Lists.clear();
    TFrXTNEdit frame;
    TRef<IHL7XTN> xtn = XTNTestNumber(c.use, c.use == std::string("NET") ? "Internet" : "PH");
    xtn->SetEmailAddress(c.address);
    frame.ReadFromXTN(xtn);
    AnswerErrorLists(frame.ErrorHandler(), true);
    EXPECT_EQ(RunsToTheEnd([&] { frame.Validate(); }), c.passes);
    if (!c.passes) { EXPECT_EQ(Lists, std::vector<std::vector<std::string>>{{kEnterValidEmail}}); }
  }
}

TEST_F(XTNEditTest, KindsAreListedWithTheirLabels) {
  struct Case {
    const char* use;
    const char* equipment;
    const char* label;
  };
  const Case cases[] = {{"PRN", "PH", "Home phone"},       {"PRN", "CP", "Private mobile"},
                        {"WPN", "CP", "Work mobile"},      {"NET", "Internet", "Email address"},
                        {"NET", "X.400", "X.400 address"}, {"NET", "FX", "Unspecified"},
                        {"BPN", "BP", "Beeper"},           {"EMR", "PH", "Emergency phone"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_STREQ(XTNKindLabel(GetXTNType(XTNTestNumber(c.use, c.equipment))).Label, c.label);
  }
}

TEST_F(XTNEditTest, ListAddsByKindAtTheTopAndReloadsOnTheSingleFields) {
  THL7EditingModel model;
  model.SetPID_Text(kXTNTestPID);
  TFraXTNList list;
  list.SetHL7Model(&model);
  list.SetHL7Segment(THL7SegmentType::sPID);
  list.SetHL7Fieldname("Phone_Number_Home_List");
  model.Load();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.LineText(1).toStdString(), "Email address : a@b.org.au ");

  std::string areaShown;
  AnswerNextModal([&](QWidget& dialog) {
    auto& edit = dynamic_cast<TFrmXTNEdit&>(dialog);
    EXPECT_EQ(edit.windowTitle(), "Contact Details");
    areaShown = edit.FrXTNEdit1->edAreaCode->text().toStdString();
    edit.FrXTNEdit1->edTelephoneNumber->setText("412345678");
    ClickOK(dialog);
  });
  list.AddActionOf(TXTNType::xtHomeMobile)->trigger();
  EXPECT_EQ(areaShown, "04");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.LineText(0).left(17).toStdString(), "Private mobile : ");
  EXPECT_NE(model.PID_Text().find("|^PRN^CP^^61^04^412345678~^PRN^PH"), std::string::npos)
      << model.PID_Text();

  // A cancelled number adds nothing; a bad e-mail address keeps the dialog open.
  AnswerNextModal([&](QWidget& dialog) {
    auto& edit = dynamic_cast<TFrmXTNEdit&>(dialog);
    AnswerErrorLists(edit.FrXTNEdit1->ErrorHandler(), true);
    edit.FrXTNEdit1->edEmailAddress->setText("nope");
    ClickOK(dialog);
    EXPECT_TRUE(dialog.isVisible());
    ClickCancel(dialog);
  });
  list.AddActionOf(TXTNType::xtEMail)->trigger();
  EXPECT_EQ(list.Count(), 3);

  // Another control writing a single-number field reloads the list.
  THL7FieldLink writer;
  writer.SetSegment(THL7SegmentType::sPID);
  writer.SetFieldName("Phone_Home");
  writer.SetDataTypes({THL7DataType::dtHL7ST});
  writer.SetModel(&model);
  TRef<IHL7XTNList> reloaded = list.XTNList();
  EXPECT_TRUE(writer.SetModelValue(MetadataText("95551234")));
  EXPECT_NE(list.LineText(1).toStdString().find("95551234"), std::string::npos)
      << list.LineText(1).toStdString();

  list.SetItemIndex(0);
  list.actDelete->trigger();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(model.PID_Text().find("412345678"), std::string::npos);
}

TEST_F(XTNEditTest, AvailableKindsDecideTheAddMenu) {
  TFraXTNList list;
  list.SetAvailableXTNItems({TXTNType::xtEMail});
  std::vector<std::string> offered;
  for (QAction* item : list.AddMenu->actions())
    if (item->isVisible()) offered.push_back(item->text().toStdString());
  EXPECT_EQ(offered, std::vector<std::string>{"&E-mail..."});
  list.SetAvailableXTNItems({});
  list.SetBtnsShowAdd(false);
  EXPECT_TRUE(list.ContactDetailsAddButton->isHidden());
}

}  // namespace halyard

namespace halyard {

TEST_F(XTNEditTest, RationaliseCleansTheNumbersAndSaves) {
  THL7EditingModel model;
  model.SetPID_Text(
      "PID|1||123||SMITH^John||19700102|M|||||^PRN^PH^^61^3^98765432~^PRN^PH^^61^3^98765432");
  TFraXTNList list;
  list.SetHL7Model(&model);
  list.SetHL7Segment(THL7SegmentType::sPID);
  list.SetHL7Fieldname("Phone_Number_Home_List");
  model.Load();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.actClean->isEnabled());
  list.SetItemIndex(1);
  list.actClean->trigger();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(model.PID_Text().find("~"), std::string::npos) << model.PID_Text();
}

}  // namespace halyard
