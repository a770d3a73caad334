// The world the data-type editors' tests run in: the editing test framework with the code
// tables the editors' combos show (written as the look-up service's cache files), background
// look-ups run at once or held until a test lets them land, answered questions and pick lists,
// collected message boxes and error lists, and a postcode service with fixed answers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/StringList.h"
#include "core/ebPostCodeIntf.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "editing/EditingTestSupport.h"
#include "hl7client/caches/DLookupTables.h"
#include "parsers/RegisterParsers.h"
#include "support/ScopedFolder.h"
#include "ui/ClientErrDlg.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"

namespace halyard {

// Postcode answers by city and by postcode; every call is counted.
class TDataTypeFakePostCode : public TebInterfacedObject, public virtual IPostCode {
 public:
  struct TCity {
    std::vector<std::string> PostCodes, States;
  };
  std::string GetPostCode(const std::string&, const std::string& state,
                          const std::string& city) override {
    ++Calls;
    auto found = PostCodeOf.find(city + "/" + state);
    return found == PostCodeOf.end() ? "" : found->second;
  }
  bool GetLocation(const std::string&, const std::string& postalCode, std::string& theState,
                   TStringList& city) override {
    ++Calls;
    auto found = LocationOf.find(postalCode);
    if (found == LocationOf.end()) return false;
    theState = found->second.second;
    city.Add(found->second.first);
    return true;
  }
  bool GetPostcodesforCity(const std::string&, const std::string& city, TStringList& pcodes,
                           TStringList& states) override {
    ++Calls;
    auto found = Cities.find(city);
    if (found == Cities.end()) return false;
    for (const std::string& code : found->second.PostCodes) pcodes.Add(code);
    for (const std::string& state : found->second.States) states.Add(state);
    return !found->second.States.empty();
  }
  bool GetCityStateForPostcode(const std::string&, const std::string& postalCode, std::string& city,
                               std::string& state) override {
    ++Calls;
    auto found = LocationOf.find(postalCode);
    if (found == LocationOf.end()) return false;
    city = found->second.first;
    state = found->second.second;
    return true;
  }
  void Lock() override {}
  void Unlock() override {}
  void GetMatchingCities(const std::string&, const std::string&, const std::string& cityFilter,
                         TStringList& alist) override {
    ++Calls;
    for (const auto& [city, unused] : Cities)
      if (city.starts_with(cityFilter)) alist.Add(city);
  }

  // "CITY/STATE" → postcode; postcode → (city, state); city → its postcodes and states.
  std::map<std::string, std::string> PostCodeOf;
  std::map<std::string, std::pair<std::string, std::string>> LocationOf;
  std::map<std::string, TCity> Cities;
  int Calls = 0;
};

class TDataTypeEditorsTest : public TEditingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterLookupTables();
    // The date fields read what is typed through the date-entry grammar.
    RegisterParsers();
    TEditingTest::SetUp();
    RunningTestFramework().SetBaseDirectory(FData.Path());
    const std::filesystem::path cache = std::filesystem::path(FData.Path()) / "cache/cds";
    std::filesystem::create_directories(cache);
    WriteTable(cache, "190", {"C|Current Or Temporary", "H|Home", "M|Mailing", "B|Business"});
    WriteTable(cache, "399", {"AUS|Australia", "NZL|New Zealand", "GBR|United Kingdom"});
    WriteTable(cache, "200", {"L|Legal Name", "A|Alias Name", "M|Maiden Name", "X|Other"});
    WriteTable(cache, "203",
               {"MC|Medicare", "MB|Member Number", "NI|National Identifier", "XR|External",
                "MR|Medical Record"});
    WriteTable(cache, "201",
               {"PRN|Primary Residence", "WPN|Work Number", "NET|Network", "ORN|Other Residence",
                "VHN|Vacation Home", "EMR|Emergency", "BPN|Beeper"});
    WriteTable(cache, "2021", {"Internet|Internet Address", "X.400|X.400 Address"});
    WriteTable(cache, "2022", {"PH|Telephone", "FX|Fax", "CP|Cellular Phone", "BP|Beeper"});
    SetDataTypeLookupRunner(
        [this](QObject* context, std::function<void()> work, std::function<void()> done) {
          if (!HoldLookups) {
            work();
            done();
            return;
          }
          QPointer<QObject> alive(context);
          Held.push_back([alive, work, done] {
            work();
            if (alive) done();
          });
        });
    SetYesNoCancelHook([this](const std::string& text) {
      Questions.push_back(text);
      return Answer;
    });
    SetPickListHook([this](const std::string& caption, const std::vector<std::string>& items) {
      Picks.push_back(caption);
      PickItems = items;
      return PickAnswer;
    });
    SetMessageBoxHook(
        [this](TMsgDlgType kind, const std::string& text) { Boxes.emplace_back(kind, text); });
  }
  void TearDown() override {
    SetDataTypeLookupRunner(nullptr);
    SetYesNoCancelHook(nullptr);
    SetPickListHook(nullptr);
    SetMessageBoxHook(nullptr);
    SetPatientNameLookup(nullptr);
    TEditingTest::TearDown();
  }

  static void WriteTable(const std::filesystem::path& folder, const std::string& table,
                         const std::vector<std::string>& rows) {
    std::ofstream file(folder / (table + ".vqq"), std::ios::binary);
    file << "MSH|^~\\&|S|F||C|20240601||TBR|R1|P|2.3.1\r";
    for (const std::string& row : rows) file << "RDT|" << row << "|HL7\r";
  }

  // Lets the held background look-ups land, in the order they were asked.
  void LandLookups() {
    std::vector<std::function<void()>> held;
    held.swap(Held);
    for (auto& lookup : held) lookup();
  }

  // The handler answers its list with Proceed when `proceed` and the list offers it, else with
  // Cancel; the lists it showed are kept in Lists ("Proceed" first when it was offered).
  void AnswerErrorLists(TRzErrorHandler* handler, bool proceed) {
    handler->SetDialogRunner([this, proceed](TFrmErrorDlg& dialog) {
      std::vector<std::string> shown;
      if (dialog.Proceed()) shown.push_back("Proceed");
      for (int row = 0; row < dialog.LstErrors()->count(); ++row)
        shown.push_back(dialog.LstErrors()->item(row)->text().toStdString());
      Lists.push_back(shown);
      return proceed && dialog.Proceed() ? mrProceed : mrCancel;
    });
  }

 public:
  // Clicks the OK button of a dialog's button panel.
  static void ClickOK(QWidget& dialog) { dialog.findChild<TebButtons*>()->btnOKButton()->click(); }
  static void ClickCancel(QWidget& dialog) {
    dialog.findChild<TebButtons*>()->btnCancel()->click();
  }

 protected:
  ScopedFolder FData{"halyard-datatypes"};
  bool HoldLookups = false;
  std::vector<std::function<void()>> Held;
  TYesNoCancel Answer = TYesNoCancel::Yes;
  std::vector<std::string> Questions;
  int PickAnswer = -1;
  std::vector<std::string> Picks;
  std::vector<std::string> PickItems;
  std::vector<std::pair<TMsgDlgType, std::string>> Boxes;
  std::vector<std::vector<std::string>> Lists;
};

}  // namespace halyard
