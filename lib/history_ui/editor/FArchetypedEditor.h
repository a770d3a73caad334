// The data-entry form driven by archetypes ("Data Entry"): the archetype editor box for the
// archetypes of a set of editing parameters, and the HL7 result (ORU) built from the entries into
// the parameters' message container. It runs as a modal dialog (a new document, or an edit of an
// archetyped message) or embedded in another widget (the archetype tabs of the EHR editor).
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterface.h"

class QAction;
class QLabel;
class QStatusBar;
class QToolBar;

namespace halyard {

namespace HL7_v2_VMR_V1 {
class IPatient;
}

class IArchetypeCollection;
class IArchetypeEditingParams;
class IPID;
class ISinglePatient;
class TebErrorHandler;
class THL7ComboBase;
class THL7Translator;
class TQDArchetypeEditorBox;
class TQtFormGeometry;
class TStatusClient;

inline constexpr const char* kArchetypedEditorCaption = "Data Entry";
inline constexpr const char* kArchetypedEditorFormName = "TfrmArchetypedEditor";
inline constexpr const char* kValidationCaption = "Validation";
// Status-text panes shown by the form: 26 and 32 in the status pane, 28 in the help memo.
inline constexpr int kArchetypedStatusPaneEvent = 26;
inline constexpr int kArchetypedHelpEvent = 28;
inline constexpr int kArchetypedStatusPaneEvent2 = 32;

// The height of a modal form: the root panel's height + the height of the form around its
// editor box (bars, buttons, status line), first raised to at least 500 where `atLeast500`, never
// more than the screen height - 50.
int ArchetypedEditorHeight(int screenHeight, int rootPanelHeight, int chromeHeight,
                           bool atLeast500);

class TfrmArchetypedEditor : public QDialog {
 public:
  explicit TfrmArchetypedEditor(QWidget* parent = nullptr);
  ~TfrmArchetypedEditor() override;

  // ---- Class functions; each makes a form of its own.
  // A new document; on OK the result is built into the parameters' container. With `received`
  // (a message holding an entry of the archetype, such as the patient's history from the
  // server) the form opens with that entry's values in place of the empty one.
  static bool CreateNewDocumentModal(const TRef<IArchetypeEditingParams>& params,
                                     THL7Translator* received = nullptr);
  // A new document prefilled from the parameters' existing data; `automateForm` builds without
  // showing the form.
  static bool NewDocumentForGLIF(const TRef<IArchetypeEditingParams>& params, bool automateForm);
  // A form shown inside `embedControl` (filling it), without buttons, tool bars and status bar;
  // it keeps the parameters and is freed with its host.
  static TfrmArchetypedEditor* NewDocumentForEmbedding(const TRef<IArchetypeEditingParams>& params,
                                                       QWidget* embedControl);
  // A received archetyped message edited on a copy of `collection`; on OK the result with `pid`
  // is written into `combo`.
  static bool EditArchetypedHL7(const TRef<IArchetypeCollection>& collection, THL7ComboBase& combo,
                                THL7Translator& existingData, const TRef<IPID>& pid);
  // A new PID with the record's date of birth, name, sex, address and Medicare number; empty for
  // a null patient.
  static TRef<IPID> VMRtoPID(const TRef<HL7_v2_VMR_V1::IPatient>& patient);

  void AddArchetypeCollection(const TRef<IArchetypeCollection>& collection);
  int CollectionCount() const { return static_cast<int>(FArchetypeCollection.size()); }
  TRef<IArchetypeCollection> GetArchetypeCollection(int index) const;
  // The message placed into the editor box through an archetyped reader.
  void LoadHL7Message(THL7Translator& translator);
  // The entries built into `params`' container as a result (the result fields applied, OBR-2's
  // entity identifier cleared when there is an original OBR), then its segments copied into
  // `translator`: all, or with `justReport` only OBR and OBX.
  void CreateHL7FromEnteredData(const TRef<IArchetypeEditingParams>& params,
                                THL7Translator& translator, bool justReport);
  // The first focused widget of the form, depth first; null when none is.
  QWidget* GetFocusedControl() const;
  // The first field of the first shown value panel that Tab can reach, in display order; null
  // when there is none. A modal form gives it the focus when it shows.
  QWidget* FirstValueField() const;
  // Whether the widget lies in a value panel.
  static bool ValueHolds(const QWidget* widget);
  // Before the program shuts down: each shown form whose values the user changed (as Cancel
  // asks about them) asks the question the health-record editor asks, No by default, over the
  // modal window that is up, else over `parent`; false as soon as one is kept. A form answered
  // Yes closes without asking again.
  static bool ConfirmLosingOpenChanges(QWidget* parent);
  // A form has changes ConfirmLosingOpenChanges would ask about.
  static bool AnyOpenChanges();

  TRef<ISinglePatient> Model() const;
  void SetModel(const TRef<ISinglePatient>& value);
  bool IsModal() const { return FModal; }
  // The parameters of an embedded form.
  const TRef<IArchetypeEditingParams>& Params() const { return FParams; }
  // Enables OK while the entries changed.
  void UpdateActions();

  TQDArchetypeEditorBox* QDArchetypeEditorBox = nullptr;
  QToolBar* TBDock1 = nullptr;
  QToolBar* TBDock2 = nullptr;
  QWidget* ebButtons1 = nullptr;
  QStatusBar* RzStatusBar1 = nullptr;
  QLabel* RzStatusPane1 = nullptr;
  // The hint of the value with the focus, the status line's first pane.
  QLabel* memHelp = nullptr;
  QAction* actOK = nullptr;
  QAction* actCancel = nullptr;
  TebErrorHandler* RzErrorHandler1 = nullptr;

  // Cancel, Escape and the title bar's close: "Cancel changes?" first when the user changed a
  // value (typed, or changed through the form after it showed).
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OKExecute();
  void CancelExecute();
  // Steps shared by the three document functions.
  void SetUpForDocument(const TRef<IArchetypeEditingParams>& params, bool glifCaption,
                        bool embeddingCaption, bool glifBroadcast, bool readExisting);
  void ReadExistingData(const TRef<IArchetypeEditingParams>& params);
  void FitModalHeight(bool atLeast500);
  void Broadcast(int code, const std::string& text);
  void RestorePlacement();
  void SavePlacement();

  bool FModal = false;
  // Whether the data counted as changed when the form showed (values read in); a change after
  // that, or a value typed, is the user's.
  bool FDataChangedWhenShown = false;
  bool UserChangedValues() const;
  // Shown with values the user changed: what Shutdown asks about.
  bool ShutdownWouldLoseChanges() const;
  // True when nothing the user changed would be lost, or the user agrees to lose it.
  bool MayDropChanges();
  std::vector<TRef<IArchetypeCollection>> FArchetypeCollection;
  TRef<IArchetypeEditingParams> FParams;
  TRef<IArchetypeCollection> FFirstCollection;
  std::unique_ptr<TStatusClient> StatusClient1;
  std::unique_ptr<TQtFormGeometry> FGeometry;
  bool FPlacementSaved = false;
};

// Runs a modal form; true when it ended with OK. Tests replace it (null restores exec).
using TArchetypedEditorRunner = std::function<bool(TfrmArchetypedEditor& form)>;
void SetArchetypedEditorRunner(TArchetypedEditorRunner runner);

// The patient's PID of a record: the record's own PID where it has one, else VMRtoPID of its
// patient; null without a record.
TRef<IPID> ArchetypedEditorPatientPID(const TRef<ISinglePatient>& model);

}  // namespace halyard
