// The provider look-up and preview components other forms drop on themselves: THL7StaffLookup
// runs "Lookup Provider" modally or quietly and keeps the chosen staff record; THL7StaffPreview
// finds a provider on the master directory and shows it in "Staff Preview".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Component.h"
#include "core/StringList.h"
#include "core/ebInterface.h"
#include "dialogs_ui/lookups/fraDynamicButtons.h"
#include "hl7/metadata/ProductIdentity.h"

namespace halyard {

class IHL7XCN;
class ISTF;
class ISTFList;
class TFrmStaffLookup;
class TFrmStaffPreview;
class THL7Combo;
class TMFQCreate;

inline constexpr const char* kCallExecuteFirst = "Call .Execute first.";
// The word-processor plug-in and the extended edition of this program.
inline constexpr TProductKind qdApp_WORDPLUGIN = 7;
inline constexpr TProductKind qdApp_HALYARD_EXTENDED = 17;

// Which product is running and which one the configured server is; by default the product
// identity's answers. Tests put other kinds here (an empty source restores the default).
struct TStaffProductKinds {
  std::function<TProductKind()> Executable;
  std::function<TProductKind()> Configured;
};
void SetStaffProductKinds(TStaffProductKinds kinds);

class THL7StaffLookup : public TComponent {
 public:
  explicit THL7StaffLookup(TComponent* owner = nullptr);
  ~THL7StaffLookup() override;

  // Runs the dialog with the search text and type; true when a record was chosen.
  bool Execute(const std::string& searchString, int searchType);
  // The same without showing the dialog (unless ShowOnMultipleResults and several rows).
  bool ExecuteQuiet(const std::string& searchString, int searchType);
  // EExternal "Call .Execute first." before a record was chosen.
  TRef<ISTF> SelectedSTF();
  TRef<IHL7XCN> SelectedXCN();
  TRef<ISTFList> SelectedSTFList();
  // Adds a record through the staff record editor; true when one was added.
  bool AddSTF();
  bool RetrieveSTFByID(const std::string& idNumber);
  TRef<ISTFList> RetrieveSTFList(const TStringList& idNumberList);

  const std::string& LastSearchString() const { return FLastSearchString; }
  bool MultiSelect = false;
  bool ShowAddButton = true;
  bool ShowInactiveCheckbox = true;
  bool UseCentralStaffServer = false;
  bool FilterOnlineOnly = false;
  bool FilterSiteOnly = false;
  bool ShowOnMultipleResults = false;
  bool DownloadData = false;
  std::string ServerName = "DEFAULT";

  // Called with the configured dialog before it runs (tests drive it from here).
  std::function<void(TFrmStaffLookup& dialog)> OnDialogReady;

 private:
  void Configure(TFrmStaffLookup& dialog, const std::string& searchString, int searchType);
  bool Run(TFrmStaffLookup& dialog);
  void KeepSTF(const TRef<ISTF>& stf);

  std::unique_ptr<THL7Combo> FHL7Combo;
  TRef<ISTFList> FSelectedSTFList;
  std::string FLastSearchString;
  bool FQuiet = false;
};

class THL7StaffPreview : public TComponent {
 public:
  explicit THL7StaffPreview(TComponent* owner = nullptr);
  ~THL7StaffPreview() override;

  // The modal result of the preview showing `stf`.
  int Execute(const TRef<ISTF>& stf);
  // False, showing nothing, when the master directory has no such provider.
  bool ExecuteLookup(const std::string& providerNumber, int& modalResult);
  bool ExecuteLookup(const TRef<IHL7XCN>& provider, int& modalResult);
  bool ExecuteLookupByNameAndPostCode(const std::string& familyName, const std::string& givenName,
                                      const std::string& postCode, int& modalResult);
  void ResetForm();

  const TStringList& CustomButtons() const { return FCustomButtons; }
  void SetCustomButtons(const TStringList& value);
  TMsgDlgBtn CancelButton() const { return FCancelButton; }
  void SetCancelButton(TMsgDlgBtn value);
  TMsgDlgBtn DefaultButton() const { return FDefaultButton; }
  void SetDefaultButton(TMsgDlgBtn value);
  const TMsgDlgButtons& VisibleButtons() const { return FVisibleButtons; }
  void SetVisibleButtons(const TMsgDlgButtons& value);
  const std::string& FormCaption() const { return FFormCaption; }
  void SetFormCaption(const std::string& value);
  const TStringList& FormText() const { return FFormText; }
  void SetFormText(const TStringList& value);
  // The record the last look-up found, null without one.
  TRef<ISTF> STF();
  // The form of the last call, kept until the next call or ResetForm.
  TFrmStaffPreview* Form() const { return FForm.get(); }

  // Called with the prepared form before it runs modally (tests drive it from here).
  std::function<void(TFrmStaffPreview& form)> OnFormReady;

 private:
  void UpdateForm();
  int ShowForm();
  bool ShowFound(int& modalResult);

  std::unique_ptr<TFrmStaffPreview> FForm;
  std::unique_ptr<TMFQCreate> FQuery;
  std::int32_t FQuerySTFIndex = -1;
  TStringList FCustomButtons;
  TMsgDlgBtn FCancelButton = TMsgDlgBtn::mbCancel;
  TMsgDlgBtn FDefaultButton = TMsgDlgBtn::mbOK;
  TMsgDlgButtons FVisibleButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
  std::string FFormCaption;
  TStringList FFormText;
};

}  // namespace halyard
