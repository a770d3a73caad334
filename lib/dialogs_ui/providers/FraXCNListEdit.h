// The provider list frame, bound to a provider-list field ("Result_Copies_To_List"): filled from
// staff records on the server (several at once, optionally every routing identifier), known
// doctors, a server's routing record, a typed provider or a dropped provider control; edited,
// reordered, sorted, copied and searched; each entry shows whether it can receive messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPoint>

#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/caches/OnlineCache.h"
#include "ui/ScopedEventFilter.h"

class QMenu;
class QToolButton;

namespace halyard {

class IHL7HD;
class IOBR;
class ISTFList;
class IZDL;
class THL7DoctorLookup;
class THL7HDLookup;
class THL7MenuButton;
class THL7StaffLookup;

inline constexpr const char* kProviderAlreadyInList = "Provider is already in the list!";
inline constexpr const char* kIsAlreadyInTheList = " is already in the list";
inline constexpr const char* kDeleteItemsQuestion = "Delete %d items?";
inline constexpr const char* kSearchCaption = "Search";
inline constexpr const char* kSearchPrompt = "Enter text string to search for";
inline constexpr const char* kSearchTextNotFound = "Search text not found";
inline constexpr const char* kNoRoutingRecord = "No routing record for the chosen server";

enum class TEditorButtons { ebRight, ebBottom, ebNone, ebSimple };

enum class TXCNEditOption { xeCreate, xeEdit, xeSTF, xeXCN, xePractice };
struct TXCNListEditOptions {
  std::uint8_t Bits = 0x1F;
  bool Contains(TXCNEditOption option) const {
    return (Bits & (1u << static_cast<int>(option))) != 0;
  }
  void Include(TXCNEditOption option) { Bits |= std::uint8_t(1u << static_cast<int>(option)); }
  void Exclude(TXCNEditOption option) { Bits &= std::uint8_t(~(1u << static_cast<int>(option))); }
};

// The list frame's questions, replaceable by tests: a confirmation with OK and Cancel (Cancel
// the default) and a text asked in an input box.
struct TXCNListQuestions {
  std::function<bool(const std::string& text)> Confirm;
  std::function<bool(const std::string& caption, const std::string& prompt, std::string& text)>
      AskText;
};
void SetXCNListQuestions(TXCNListQuestions questions);

class TFraXCNList : public TDataTypeListFrame {
  Q_OBJECT
 public:
  explicit TFraXCNList(QWidget* parent = nullptr);
  ~TFraXCNList() override;

  const TRef<IHL7XCNList>& XCNList() const { return FXCNList; }
  // Copied in, emptied items removed, sorted when Sorted; neither saved nor announced.
  void SetXCNList(const TRef<IHL7XCNList>& value);
  std::string asText() const;
  // Parsed, sorted when Sorted, saved and announced.
  void SetasText(const std::string& value);
  void Clear();
  void PositionFocus(const std::string& idNumber);
  std::uint8_t ProviderIsOnline(const std::string& idNumber);
  bool RemoveXCNAlreadyExist(const TRef<IHL7XCN>& xcn);
  // The first item that is the same provider (ID numbers equal, letter case counting), or -1.
  int IndexOfProvider(const TRef<IHL7XCN>& xcn) const;

  TEditorButtons EditorButtons() const { return FEditorButtons; }
  void SetEditorButtons(TEditorButtons value);
  TXCNListEditOptions HL7EditOptions() const { return FHL7EditOptions; }
  void SetHL7EditOptions(TXCNListEditOptions value);
  bool AddAllRoutingIDs = false;
  bool AddQDRoutingIDs = false;
  bool DefaultToAddXCN = false;
  bool ShowOnlineStatus() const { return FShowOnlineStatus; }
  void SetShowOnlineStatus(bool value);
  bool ShowProviderID() const { return FShowProviderID; }
  void SetShowProviderID(bool value);
  bool ShowOtherDesignation() const { return FShowOtherDesignation; }
  void SetShowOtherDesignation(bool value);
  bool XCNCheckInitiated = false;
  void SetSortedList(bool value);
  bool AllowSearchForInactiveProviders() const;
  void SetAllowSearchForInactiveProviders(bool value);
  const TRef<TOnLineCache>& OnlineCache() const { return FOnlinecache; }

  // The look-up components, for hosts that set them up (server, filters).
  THL7StaffLookup& StaffLookup() { return *FStaffLookup; }
  THL7DoctorLookup& DoctorLookup() { return *FDoctorLookup; }
  THL7HDLookup& HDLookup() { return *FHDLookup; }

  // The staff records chosen in the look-up, added as the look-up adds them.
  void AddSTFRecords(const TRef<ISTFList>& records);
  // The doctors of the routing record of `serverHD` not yet in the list; EAssertionFailed when
  // the server has no record.
  void AddFromRoutingRecord(const TRef<IHL7HD>& serverHD);
  // A drop from `source`: a provider control, or this list's own box with `targetRow` the row
  // under the mouse. True when the drop was taken.
  bool DropFrom(QObject* source, int targetRow);
  // The text a row shows.
  QString DisplayText(int row) const;
  // The lines of all selected items, in list order.
  std::string SelectedText() const;
  std::vector<int> SelectedRows() const;
  void SelectRows(const std::vector<int>& rows);
  bool ItemMatches(int row, const std::string& lowerText) const;
  void SearchFor(const std::string& text);
  const std::string& SearchText() const { return FSearchText; }

  // The actions, in the order of the frame's table.
  QAction* actDelete = nullptr;
  QAction* actEdit = nullptr;
  QAction* actInsertXCN = nullptr;
  QAction* actMoveUp = nullptr;
  QAction* actMoveDown = nullptr;
  QAction* actXCNLookup = nullptr;
  QAction* actSTFLookup = nullptr;
  QAction* actInsertSTF = nullptr;
  QAction* actSorted = nullptr;
  QAction* actOnlineStatus = nullptr;
  QAction* actPlus = nullptr;
  QAction* actGetXCNForZDL = nullptr;
  QAction* actCopy = nullptr;
  QAction* actSearch = nullptr;
  QAction* actSearchNext = nullptr;
  QAction* actSearchPrevious = nullptr;

  QWidget* pnlRight = nullptr;
  QWidget* pnlBottom = nullptr;
  QWidget* pnlSpacer = nullptr;
  QToolButton* sbOtherOptions = nullptr;
  THL7MenuButton* btnInsert = nullptr;
  THL7MenuButton* btnLookup = nullptr;

  // Runs the action the key on the list asks for; true when the key was consumed.
  bool ListKey(int key, Qt::KeyboardModifiers modifiers);
  void UpdateActions() override;

 protected:
  TRef<IInterface> WorkingList() const override { return FXCNList; }
  int WorkingCount() const override { return FXCNList->GetCount(); }
  QString RowText(int row) const override { return DisplayText(row); }
  void DeleteInvalidItems() override { FXCNList->Delete_Invalid_Items(); }
  void LoadFromModelValue(const TRef<IInterface>& value) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void BuildControls();
  bool ViewportEvent(QEvent* event);
  void ConnectOnlineCache();
  void StartOnlineCheck();
  // Appends a copy of `xcn`.
  void AppendProvider(const TRef<IHL7XCN>& xcn);
  // After a batch of additions: save, sort when Sorted, announce, refresh.
  void FinishAdditions();
  void SortList();
  void FocusRow(int row);
  void InsertXCNExecute();
  void XCNLookupExecute();
  void InsertSTFExecute();
  void STFLookupExecute();
  void GetXCNForZDLExecute();
  void EditExecute();
  void DeleteExecute();
  void Move(int offset);
  void SortedExecute();
  void CopyExecute();
  void SearchExecute();
  void SearchStep(int direction);

  QPoint FPressAt;
  bool FPressed = false;
  TRef<IHL7XCNList> FXCNList;
  TRef<TOnLineCache> FOnlinecache;
  std::unique_ptr<THL7StaffLookup> FStaffLookup;
  std::unique_ptr<THL7DoctorLookup> FDoctorLookup;
  THL7HDLookup* FHDLookup = nullptr;
  TEditorButtons FEditorButtons = TEditorButtons::ebRight;
  TXCNListEditOptions FHL7EditOptions;
  std::string FSearchText;
  bool FShowOnlineStatus = true;
  bool FShowOtherDesignation = false;
  bool FShowProviderID = true;
  bool FMoveHidden = false;
  // The filters on the child widgets, removed as the form's own destructor ends, before the
  // children go; `watched` is compared with them, never with the widgets' own classes.
  TScopedEventFilter FListFilter, FListViewportFilter, FBottomFilter;
};

}  // namespace halyard
