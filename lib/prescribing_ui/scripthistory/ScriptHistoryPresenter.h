// The script history frame without its widgets: the rows (one per medication item of a patient's
// past prescriptions), their texts, looks and hints, the header-click sort, the selection, the
// rules that enable the actions and what the actions do through the owner's callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "prescribing/PrescribingEnumsGen.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

class Exception;
class IQDPrescriptionData;

// The owner's callbacks.
using TfrmEHREditHideCallBack = std::function<void()>;
using TScriptHistoryDrugInfoCallback = std::function<void(const std::string& MIMSProdCode)>;
using TScriptHistoryWriteCallBack =
    std::function<void(const TRef<IQDMedicationItem>& medicationItem,
                       TPrescriptionStatusType APrescriptionStatusType)>;
using TReprintPrescriptionCallBack =
    std::function<void(const TRef<IQDMedicationItem>& medicationItem)>;
using TPrescriptionDateRangeCallBack = std::function<void(TDateRangeFilter ADateRangeFilter)>;

enum class TScriptHistoryAlign { Left, Centre };
// What a header click on a column does: sorts by it, makes it the sort column without ordering
// the rows, nothing (the column takes no clicks), or nothing (the click is dropped).
enum class TScriptHistoryHeader { Sorts, Allowed, No, Ignored };

struct TScriptHistoryColumn {
  const char* Caption;
  int Width;  // -1: the grid's default
  TScriptHistoryAlign Align;
  TScriptHistoryHeader Header;
  const char* Hint;
};

inline constexpr int kScriptHistoryColumnCount = 19;
inline constexpr int kScriptDateColumn = 0;
inline constexpr int kStateColumn = 1;
inline constexpr int kMedicationColumn = 2;
inline constexpr int kInstructionsColumn = 6;
inline constexpr int kReasonColumn = 7;
inline constexpr int kAnnotationColumn = 8;
inline constexpr int kAuthorityIndicationColumn = 13;
inline constexpr int kPrescribingTypeColumn = 17;
inline constexpr int kTokenColumn = 18;
extern const TScriptHistoryColumn kScriptHistoryColumns[kScriptHistoryColumnCount];

// The date-range box's items, in the order of TDateRangeFilter.
extern const char* const kScriptHistoryDateRanges[8];

// Pictures of the shared 16-pixel list.
inline constexpr int kScriptHistoryNoteImage = 17;
inline constexpr int kScriptHistorySMSImage = 49;
inline constexpr int kScriptHistoryPaperImage = 98;
inline constexpr int kScriptHistoryEmailImage = 120;
inline constexpr int kScriptHistoryElectronicImage = 202;

// Messages and log texts.
inline constexpr const char* kEditLogText =
    "TfrScriptHistory.EditprescribeExecute - Unable to edit prescription";
inline constexpr const char* kCancelLogText =
    "TfrScriptHistory.CancelprescribeExecute - Unable to cancel prescription";
inline constexpr const char* kUnableToEditEPrescription = "Unable to edit e-Prescription \r\nError: %s";
inline constexpr const char* kUnableToEditPrescription = "Unable to edit prescription - Error: %s";
inline constexpr const char* kEPrescriptionBeingEdited =
    "CAUTION! This e-Prescription is currently being edited by someone.\r\nIf you were "
    "previously editing the prescription, you can attempt to proceed and complete the edit. Would "
    "you like to proceed?";
inline constexpr const char* kOnlyActiveCanBeEdited =
    "Unable to edit e-Prescription \r\nOnly active prescriptions can be edited but the current "
    "state is %s";
inline constexpr const char* kUnableToCancelEPrescription =
    "Unable to cancel e-Prescription \r\nError: %s";
inline constexpr const char* kUnableToCancelPrescription = "Unable to cancel prescription - Error: %s";
inline constexpr const char* kNotAnActiveEPrescription =
    "Unable to cancel prescription.\r\nSelected ePrescription is not an active ePrescription, it "
    "may be either locked or currently being edited.";
inline constexpr const char* kAllowBrandSubstitutionHint = "Allow brand substitution";
// The hint and log line of a row whose pack the catalogue does not know.
inline constexpr const char* kPackNotFound = "Pack (PK: %s) is not found in this MIMS version.";

// Which actions may run now.
struct TScriptHistoryActionState {
  bool Prescribe = false;
  bool Represcribe = false;
  bool Edit = false;
  bool Cancel = false;
  bool Cease = false;
  bool Reissue = false;
  bool Reprint = false;
  bool Information = false;
  bool CMI = false;
};

// How a cell is drawn: its first line (plain or markup) with the column's alignment, the markup
// of the lower half at level 2, whether the text wraps over the whole cell, and a picture.
struct TScriptHistoryCellLook {
  std::string Text;
  bool Markup = false;
  std::string Below;
  bool Wrap = false;
  int Image = -1;
  bool ImageCentred = false;
};

// What the presenter asks of the program; each defaults to the real service.
struct TScriptHistoryServices {
  std::function<TDateTime()> Now;
  std::function<bool()> CanPrescribe;
  std::function<bool()> CanViewMIMS;
  // The catalogue: the pack of a key (raises when unknown) and whether it still holds one.
  std::function<TRef<TRxPack>(const std::string& pk)> LookupPack;
  std::function<bool(const std::string& pk, std::int32_t drugSource)> PackExists;
  std::function<void(const TRef<IQDPrescriptionData>& data)> RefreshPrescriptionState;
  std::function<void(const Exception& failure, const std::string& context)> LogException;
  std::function<void(const std::string& line)> Log;
  // The frame's dialogs and the consumer medicine information.
  std::function<void(const std::string& text)> Error;
  std::function<void(const std::string& text)> Information;
  std::function<bool(const std::string& text)> AskYesNo;
  std::function<void(const TRef<TRxPack>& pack)> ShowCMI;
};

class TScriptHistoryPresenter {
 public:
  explicit TScriptHistoryPresenter(TScriptHistoryServices services = {});

  // Stores the list, rebuilds the rows at level 1 and sorts by the date, latest first. Null
  // empties the rows.
  void SetMedications(const TRef<IQDMedicationItemList>& medications);
  const TRef<IQDMedicationItemList>& Medications() const { return FMedications; }
  // One row per item of the list, in list order.
  void PopulateGrid();

  int RowCount() const { return static_cast<int>(FRows.size()); }
  // Null outside the rows.
  TRef<IQDMedicationItem> Row(int row) const;

  int Level() const { return FLevel; }
  // Keeps the sort column and direction and sorts again.
  void SetLevel(int value);
  // (the height of "M" + 8) × the level.
  int RowHeight(int mHeight) const { return (mHeight + 8) * FLevel; }

  TDateRangeFilter DateRangeFilter() const { return FDateRangeFilter; }
  // Stores the value and rebuilds the rows; the box shows DateRangeIndex.
  void SetDateRangeFilter(TDateRangeFilter value);
  // The box's item of the filter: drAll and anything past it is "Entire history".
  int DateRangeIndex() const;
  // The user picked box item `index`: the owner's date-range callback, when set.
  void DateRangeChosen(int index);

  int SortColumn() const { return FSortColumn; }
  bool SortDescending() const { return FSortDescending; }
  // A header click: false (nothing changed) for the right button, no column, a column that takes
  // no clicks and the two inert columns; otherwise the sort column and direction change by the
  // rule and the rows are sorted.
  bool HeaderClick(int column, bool rightButton = false);
  // Stable: rows that compare equal keep their order.
  void Sort(int column, bool descending);

  std::string CellText(int row, int column) const;
  TScriptHistoryCellLook CellLook(int row, int column) const;
  // The item's strength, route text and frequency, those not empty, joined by "-".
  static std::string DoseText(const TRef<IQDMedicationItem>& item);
  // The cell's hint, lines separated by CR. Makes sure of the row's pack first.
  std::string Hint(int row, int column);

  // A row added to the selection; -1 for none. Asks the catalogue whether the item's pack
  // still exists (once per key).
  void Select(int row);
  const TRef<IQDMedicationItem>& SelectedMedication() const { return FSelectedMedication; }
  void SetSelectedMedication(const TRef<IQDMedicationItem>& value) { FSelectedMedication = value; }

  TScriptHistoryActionState ActionState();
  void Prescribe();
  void Represcribe();
  void Edit();
  void Cancel();
  void Cease();
  void Reissue();
  void Reprint();
  void Information();
  void CMI();
  // A double click on a cell: the annotation or authority indication in an information box.
  // True when one was shown.
  bool DoubleClick(int row, int column);

  // Looks the item's pack up when it has none and is no custom drug, once per key and history;
  // true when the item then has a pack.
  bool EnsurePack(const TRef<IQDMedicationItem>& item);

  TScriptHistoryWriteCallBack WritePrescriptionCallBack;
  TReprintPrescriptionCallBack ReprintPrescriptionCallBack;
  TPrescriptionDateRangeCallBack PrescriptionDateRangeCallBack;
  TScriptHistoryDrugInfoCallback MIMSDrugInfoCallback;
  TfrmEHREditHideCallBack frmEHREditHideCallBack;

 private:
  bool MayPrescribe() const;
  bool ActiveStatus(IQDPrescriptionData* prescription) const;
  // The key's failure text when its look-up failed; empty otherwise.
  std::string PackFailure(const TRef<IQDMedicationItem>& item) const;
  // Refreshes the prescription's electronic state; false (logged, shown) when that raised.
  bool RefreshState(IQDPrescriptionData* prescription, const char* logText,
                    const char* electronicText, const char* paperText);
  TPrescribingItemState RefreshedState(IQDPrescriptionData* prescription) const;

  TScriptHistoryServices FServices;
  TDateRangeFilter FDateRangeFilter = TDateRangeFilter::dr12Months;
  int FLevel = 1;
  TRef<IQDMedicationItemList> FMedications;
  TRef<IQDMedicationItem> FSelectedMedication;
  std::vector<TRef<IQDMedicationItem>> FRows;
  int FSortColumn = kScriptDateColumn;
  bool FSortDescending = true;
  // Per catalogue key, for the rows of one history: the pack found, or why none was.
  std::map<std::string, TRef<TRxPack>> FPacksFound;
  std::map<std::string, std::string> FPackFailures;
  std::map<std::string, bool> FPackExists;
};

}  // namespace halyard
