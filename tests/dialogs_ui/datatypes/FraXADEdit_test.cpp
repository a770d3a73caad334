// The address frame, "Edit Address" and the address list over an editing model: the default
// country shown but not written on Cancel, the postcode's keys, completion from the postcode
// service that leaves fields the user changed alone, the checks, and the list's order.
#include "dialogs_ui/datatypes/FraXADEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/datatypes/FXADEdit.h"
#include "dialogs_ui/datatypes/FraXADListEdit.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"

namespace halyard {

namespace {

constexpr const char* kXADTestPID =
    "PID|1||123||SMITH^John||19700102|M|||1 Main St^^MELBOURNE^VIC^3000^AUS^H~"
    "2 High St^^SYDNEY^NSW^2000^AUS^M";

std::string XADTestText(const TRef<IHL7XAD>& xad) {
  return xad->GetStreetAddress() + "|" + xad->GetCity() + "|" + xad->GetState() + "|" +
         xad->GetPostCode() + "|" + xad->GetCountry() + "|" + xad->GetAddressType();
}

TRef<IHL7XAD> XADTestAddress(const std::string& street, const std::string& city,
                             const std::string& state, const std::string& postCode) {
  TRef<IHL7XAD> xad = MakeRef<TDefaultXAD>();
  xad->SetStreetAddress(street);
  xad->SetCity(city);
  xad->SetState(state);
  xad->SetPostCode(postCode);
  xad->SetCountry("AUS");
  xad->SetAddressType("H");
  return xad;
}

}  // namespace

class XADEditTest : public TDataTypeEditorsTest {
 protected:
  void SetUp() override {
    TDataTypeEditorsTest::SetUp();
    PostCode->Cities["RICHMOND"] = {{"3121"}, {"VIC"}};
    PostCode->Cities["SPRINGFIELD"] = {{"4300", "2250"}, {"QLD", "NSW"}};
    PostCode->LocationOf["3000"] = {"MELBOURNE", "VIC"};
  }
  TRef<TDataTypeFakePostCode> PostCode = MakeRef<TDataTypeFakePostCode>();
};

TEST_F(XADEditTest, EditAddressShowsTheDefaultCountryAndWritesOnlyOnOK) {
  struct Case {
    const char* name;
    const char* storedCountry;  // "" keeps the configured default
    bool ok;
    const char* shown;
    const char* written;
  };
  const Case cases[] = {
      {"cancel leaves the empty address alone", "", false, "AUS", "||||||"},
      {"OK writes the default country", "", true, "AUS", "||||AUS|C|"},
      {"a configured country", "NZL", true, "NZL", "||||NZL|C|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.storedCountry) Storage->Set("EDITING_DEFAULTS", "COUNTRY_ISO3166_1", c.storedCountry);
    TRef<IHL7XAD> xad = MakeRef<TDefaultXAD>();
    std::string shown;
    AnswerNextModal([&](QWidget& dialog) {
      auto& edit = dynamic_cast<TfrmXADEdit&>(dialog);
      EXPECT_EQ(edit.windowTitle(), "Edit Address");
      shown = edit.frXADEdit1->cbxCountry->Code();
      if (c.ok) {
        // OK keeps the dialog open while the blank address cannot proceed; Cancel ends it.
        AnswerErrorLists(edit.frXADEdit1->ErrorHandler(), true);
        ClickOK(dialog);
        EXPECT_TRUE(dialog.isVisible());
        edit.frXADEdit1->ErrorHandler()->SetActive(false);
        ClickOK(dialog);
      } else {
        ClickCancel(dialog);
      }
    });
    EXPECT_EQ(TfrmXADEdit::EditXAD(xad), c.ok);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(XADTestText(xad) + "|" + xad->GetOtherDesignation(), c.written);
  }
}

TEST_F(XADEditTest, PostcodeTakesFourDigitsOnly) {
  TfrXADEdit frame;
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {{"3a0b0c0", "3000"}, {"300012", "3000"}, {"ab", ""}, {"08 70", "0870"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    frame.cbxPostcode->lineEdit()->clear();
    QTest::keyClicks(frame.cbxPostcode->lineEdit(), c.typed);
    EXPECT_EQ(frame.cbxPostcode->currentText().toStdString(), c.shown);
  }
}

TEST_F(XADEditTest, LeavingAFieldTidiesAndTheServiceCompletesOnlyUntouchedFields) {
  TfrXADEdit frame;
  frame.SetPostCodeService(PostCode);
  frame.ReadFromXAD(XADTestAddress("1 main st", "", "", "3000"));
  HoldLookups = true;
  frame.FixAddress();
  // Tidied at once: the street in its stored form; city and state wait for the service.
  EXPECT_EQ(frame.edStreet->text().toStdString(), "1 Main Street");
  EXPECT_EQ(frame.edCity->text().toStdString(), "");
  EXPECT_FALSE(frame.Edited());
  // The user types a city before the answer comes: it stays; the state is filled.
  frame.edCity->setText("SOUTHBANK");
  LandLookups();
  EXPECT_EQ(frame.edCity->text().toStdString(), "SOUTHBANK");
  EXPECT_EQ(frame.cbxState->currentText().toStdString(), "VIC");

  // A frame gone before the answer is not touched.
  auto gone = std::make_unique<TfrXADEdit>();
  gone->SetPostCodeService(PostCode);
  gone->ReadFromXAD(XADTestAddress("", "", "", "3000"));
  gone->FixAddress();
  gone.reset();
  LandLookups();
}

TEST_F(XADEditTest, LeavingTheCityFillsStateAndPostcodeLists) {
  struct Case {
    const char* city;
    const char* state;
    const char* postCode;
    int states;
  };
  // One answer is selected; several are offered in the drop-down only.
  const Case cases[] = {
      {"RICHMOND", "VIC", "3121", 1}, {"SPRINGFIELD", "", "", 2}, {"NOWHERE", "", "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.city);
    TfrXADEdit frame;
    frame.SetPostCodeService(PostCode);
    frame.edCity->setText(c.city);
    frame.CityExit();
    EXPECT_EQ(frame.cbxState->currentText().toStdString(), c.state);
    EXPECT_EQ(frame.cbxPostcode->currentText().toStdString(), c.postCode);
    EXPECT_EQ(frame.cbxState->count(), c.states);
  }
}

TEST_F(XADEditTest, CitySearchOffersTheSortedMatchesAndTakesThePick) {
  TfrXADEdit frame;
  frame.SetPostCodeService(PostCode);
  frame.SearchCity();
  EXPECT_TRUE(Picks.empty()) << "an empty city searches nothing";
  PostCode->Cities["RICHMOND NORTH"] = {{"3121"}, {"VIC"}};
  frame.edCity->setText("RICH");
  PickAnswer = 0;
  frame.SearchCity();
  ASSERT_EQ(Picks, std::vector<std::string>{kChooseCity});
  EXPECT_EQ(PickItems, (std::vector<std::string>{"RICHMOND", "RICHMOND NORTH"}));
  EXPECT_EQ(frame.edCity->text().toStdString(), "RICHMOND");
  EXPECT_EQ(frame.cbxPostcode->currentText().toStdString(), "3121");
}

TEST_F(XADEditTest, ValidateListsWarningsAndErrors) {
  struct Case {
    const char* name;
    TRef<IHL7XAD> address;
    std::vector<std::string> listed;
    bool proceeds;  // with the user choosing Proceed where offered
  };
  TRef<IHL7XAD> countryOnly = MakeRef<TDefaultXAD>();
  countryOnly->SetCountry("AUS");
  countryOnly->SetAddressType("H");
  const Case cases[] = {
      {"only a country", countryOnly, {kAddressIsBlank}, false},
      {"city only, type C by the fixer",
       XADTestAddress("", "RICHMOND", "", ""),
       {"Proceed", kShouldProvideStreet, kNoStateSpecified, kNoPostcodeSpecified},
       true},
      {"complete", XADTestAddress("1 Main St", "RICHMOND", "VIC", "3121"), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lists.clear();
    TfrXADEdit frame;
    c.address->SetAddressType("");
    frame.ReadFromXAD(c.address);
    AnswerErrorLists(frame.ErrorHandler(), true);
    EXPECT_EQ(RunsToTheEnd([&] { frame.Validate(); }), c.proceeds);
    if (c.listed.empty())
      EXPECT_TRUE(Lists.empty());
    else
      EXPECT_EQ(Lists, std::vector<std::vector<std::string>>{c.listed});
  }
}

TEST_F(XADEditTest, MissingTypeIsAnErrorOnlyWhenTheTableHasNoC) {
  HL7TableLookupStop();
  HL7TableLookupStart();
  WriteTable(std::filesystem::path(FData.Path()) / "cache/cds", "190", {"H|Home", "M|Mailing"});
  TfrXADEdit frame;
  frame.ReadFromXAD(XADTestAddress("1 Main St", "RICHMOND", "VIC", "3121"));
  frame.cbxAddressType->ShowCode("");
  AnswerErrorLists(frame.ErrorHandler(), true);
  EXPECT_FALSE(RunsToTheEnd([&] { frame.Validate(); }));
  EXPECT_EQ(Lists, std::vector<std::vector<std::string>>{{kNeedAddressType}});
}

TEST_F(XADEditTest, ListInsertsFirstDeletesAndSavesToTheModel) {
  THL7EditingModel model;
  model.SetPID_Text(kXADTestPID);
  TFraXADList list;
  list.SetHL7Model(&model);
  list.SetHL7Segment(THL7SegmentType::sPID);
  list.SetHL7Fieldname("Patient_Address_List");
  model.Load();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(list.LineText(0).toStdString(), "1 Main St MELBOURNE VIC 3000 (Home)");
  EXPECT_EQ(list.LineText(1).toStdString(), "2 High St SYDNEY NSW 2000 (Mailing)");

  AnswerNextModal([&](QWidget& dialog) {
    auto& edit = dynamic_cast<TfrmXADEdit&>(dialog);
    edit.frXADEdit1->edStreet->setText("3 Low Rd");
    edit.frXADEdit1->edCity->setText("RICHMOND");
    edit.frXADEdit1->cbxState->setEditText("VIC");
    edit.frXADEdit1->cbxPostcode->setEditText("3121");
    ClickOK(dialog);
  });
  list.actInsert->trigger();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(list.LineText(0).toStdString(), "3 Low Road RICHMOND VIC 3121 (Current Or Temporary)");
  EXPECT_EQ(list.LineText(1).toStdString(), "1 Main St MELBOURNE VIC 3000 (Home)");
  EXPECT_EQ(list.LineText(2).toStdString(), "2 High St SYDNEY NSW 2000 (Mailing)");
  EXPECT_NE(model.PID_Text().find("3 Low Road^^RICHMOND^VIC^3121^AUS^C~1 Main St"),
            std::string::npos)
      << model.PID_Text();

  // A cancelled insert changes nothing.
  AnswerNextModal([](QWidget& dialog) { ClickCancel(dialog); });
  list.actInsert->trigger();
  EXPECT_EQ(list.Count(), 3);

  list.SetItemIndex(2);
  list.actMoveUp->trigger();
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(list.LineText(1).toStdString(), "2 High St SYDNEY NSW 2000 (Mailing)");
  EXPECT_FALSE(list.actMoveDown->isEnabled() && list.ItemIndex() == 2);

  for (int left = 2; left >= 0; --left) {
    list.SetItemIndex(0);
    list.actDelete->trigger();
    EXPECT_EQ(list.Count(), left);
  }
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_FALSE(list.actEdit->isEnabled());
  EXPECT_FALSE(list.actClean->isEnabled());
  EXPECT_EQ(model.PID_Text().find("Main St"), std::string::npos) << model.PID_Text();
}

TEST_F(XADEditTest, ListLoadDropsBlankAddressesAndEditSavesInPlace) {
  TRef<IHL7XADList> given = MakeRef<TXADDecoder>();
  AssignXAD(XADTestAddress("1 Main St", "MELBOURNE", "VIC", "3000"), given->GetItem(0),
            THL7Version::hl7v2_3_1);
  given->GetItem(1)->SetCountry("AUS");
  TFraXADList list;
  list.SetXADList(given);
  ASSERT_EQ(list.Count(), 1);
  list.SetItemIndex(0);
  AnswerNextModal([](QWidget& dialog) {
    dynamic_cast<TfrmXADEdit&>(dialog).frXADEdit1->edStreet->setText("9 main street");
    ClickOK(dialog);
  });
  list.actEdit->trigger();
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(list.XADList()->GetItem(0)->GetStreetAddress(), "9 Main Street");
}

}  // namespace halyard

namespace halyard {

TEST_F(XADEditTest, RationaliseDropsARepeatedAddressAndSaves) {
  THL7EditingModel model;
  model.SetPID_Text(
      "PID|1||123||SMITH^John||19700102|M|||1 Main St^^MELBOURNE^VIC^3000^AUS^H~"
      "2 High St^^SYDNEY^NSW^2000^AUS^M~1 Main St^^MELBOURNE^VIC^3000^AUS^H");
  TFraXADList list;
  list.SetHL7Model(&model);
  list.SetHL7Segment(THL7SegmentType::sPID);
  list.SetHL7Fieldname("Patient_Address_List");
  model.Load();
  ASSERT_EQ(list.Count(), 3);
  list.SetItemIndex(2);
  list.actClean->trigger();
  ASSERT_EQ(list.Count(), 2);
  // The old line is gone: the last one is selected.
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(model.PID_Text().find("~1 Main St", 20), std::string::npos) << model.PID_Text();
  // Nothing left to remove: nothing saved.
  const int edits = model.EditCounter();
  list.actClean->trigger();
  EXPECT_EQ(model.EditCounter(), edits);
}

}  // namespace halyard
