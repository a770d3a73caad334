// A patient's allergies as a list of entry rows with Add, Delete, Expand and Collapse; shortly
// after every change the allergies are checked against the medicines the owner supplies and the
// interactions shown. Also the picture conversions the archetype panels and the drug information
// use, and the window of the interaction report.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "core/ebInterfaceBase.h"
#include "ui/ScopedEventFilter.h"

class QAction;
class QBuffer;
class QPicture;
class QTimer;

namespace halyard {

class IAL1;
class IAllergyInteractionChecker;
class IInteractionsDisplay;
class IQDAllergies;
class TebAllergiesPanel;
class TebControlGrid;
class TebControlPanel;
class TStringList;

inline constexpr const char* kCheckAllergyInteractionsLocation =
    "TfrAllergyList.CheckAllergyInteractions";
inline constexpr const char* kInteractionsCaption = "MIMS Interactions";
inline constexpr int kAllergyCheckDelayMs = 50;

// The medicines to check against, as the drug database's own list.
using TValidDrugListCallBack = std::function<TRef<IInterface>()>;
// The drugs and allergies to leave out of the check; null for none.
using TExcludedDrugAndAllergyListCallBack = std::function<std::unique_ptr<TStringList>()>;

class TfrAllergyList : public QWidget {
 public:
  explicit TfrAllergyList(QWidget* parent = nullptr);
  ~TfrAllergyList() override;

  // Runs Add: a new empty row with the focus; the check follows.
  void AddItem();
  // A row showing `al1`, under the identifier "AL1." and the row count; starts no check.
  TebAllergiesPanel* AddPanel(const TRef<IAL1>& al1);
  void DeleteSelected();
  void ExpandAll();
  void CollapseAll();
  void BeginUpdate();
  // Also starts the check.
  void EndUpdate();
  int Count() const;
  TebAllergiesPanel* Row(int index) const;
  // The AL1 of row `index` with its Set ID (index + 1); null for a row that is not valid.
  TRef<IAL1> RetrieveAL1(int index);
  // The same AL1 read from the row as shown: no control changes.
  TRef<IAL1> AL1AsShown(int index) const;
  // The valid rows' AL1 segments, in row order.
  TRef<IQDAllergies> GetAllergyList();
  // The allergen texts of the valid rows that are not drug allergies.
  void GetNonDrugAllergyList(TStringList& allergyList);
  // Removes, last first, the rows that are not valid.
  void CleanupInvalidEntries();
  // The rows that are not valid, which RetrieveAL1 leaves out.
  int RowsNotWritten() const;
  // Runs the check now (while the display is shown); a failure is logged and the previous
  // display stays.
  void RefreshInteractions();
  void HideInteractionsPopUp();
  // Restarts the check timer, so that the check runs 50 ms after the last change.
  void RestartInteractionsTimer();

  const std::string& BasePath() const { return FBasePath; }
  void SetBasePath(const std::string& value) { FBasePath = value; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  void SetDrugListCallBack(TValidDrugListCallBack value) { FDrugListCallBack = std::move(value); }
  void SetExcludedDrugAndAllergyListCallBack(TExcludedDrugAndAllergyListCallBack value) {
    FExcludedDrugAndAllergyListCallBack = std::move(value);
  }
  const std::string& AllergyInteractionHTML() const { return FAllergyInteractionHTML; }

  QAction* actADD;
  QAction* actDelete;
  QAction* actExpandAll;
  QAction* actCollapseAll;
  TebControlGrid* ebControlGrid1;
  IInteractionsDisplay* InteractionsDisplay;
  QTimer* tmInteractions;

 protected:
  // Keeps the rows as wide as the grid's viewport, also for rows added while it was hidden.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The display and the full report say the check did not run, with its reason.
  void ShowNotChecked(const TRef<IAllergyInteractionChecker>& checker, const std::string& reason);
  TebAllergiesPanel* AddRow(const std::string& id);
  void UpdateActions();
  void ShowFullDetails();

  std::string FBasePath;
  int FTag = 0;
  TValidDrugListCallBack FDrugListCallBack;
  TExcludedDrugAndAllergyListCallBack FExcludedDrugAndAllergyListCallBack;
  std::string FAllergyInteractionHTML;
  QMetaObject::Connection FFocusConnection;
  // The filter on the grid's viewport, removed as the frame's own destructor ends, before the
  // grid goes; `watched` is compared with it, never with the grid's own class.
  TScopedEventFilter FViewportFilter;
};

// Shows an HTML report under a caption in the interactions window (800 by 600, with a footer),
// over the window of `asker` (the list or form that asks).
void ShowInteractionsHTML(const std::string& caption, const std::string& html,
                          QWidget* asker = nullptr);
// A new bitmap with the PNG's pixels.
QImage PngToBitmap(const QImage& png);
// Draws the recorded drawing at its origin on a new 24-bit image of its size (white where it
// draws nothing) and puts that into `png`.
void MetafileToPNG(const QPicture& metafile, QImage& png);
// Reads a recorded drawing from the whole buffer and replaces the buffer's content by the PNG
// of it, leaving the position after the PNG. EQDException "Invalid metafile" when the buffer
// holds no drawing.
void MetafileStreamToPNG(QBuffer& stream);

}  // namespace halyard
