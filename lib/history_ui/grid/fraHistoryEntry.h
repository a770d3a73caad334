// What the entries of the past-procedure and past-illness lists share: the frame of one entry (a
// SNOMED CT concept, notes shown while expanded, the expand and collapse buttons, the status
// events of its focus) and the control-grid row that hosts it.
#pragma once

#include <QFrame>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls_ui/ebFramePanel.h"
#include "history/model/ebClinicalTypes.h"
#include "terminology/ebSMTypes.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace halyard {

class IOBX;
class THL7RichText;
class TSnomedControl;
class TTypedTermGuard;

// Both lists report focus under the past-history row's class name.
inline constexpr const char* kPastHistoryPanelClass = "TebPastHistoryPanel";
inline constexpr int kHistoryEntryClickStatusEvent = 33;
inline constexpr int kHistoryEntryFocusStatusEvent = 34;
inline constexpr const char* kHistoryEntryNotesCaption = "Notes:";

// One entry's frame. Heirs place their own controls in `TopRow()` and name the captions of their
// fields (`AddEntryLabel`), which show whether the focus is inside or not.
class TfrHistoryEntry : public QFrame {
 public:
  TfrHistoryEntry(QWidget* parent, const char* formName, int collapsedHeight, int expandedHeight);
  ~TfrHistoryEntry() override;

  bool Expanded() const { return FExpanded; }
  // Stores the value, then shows the entry expanded or collapsed.
  void SetExpanded(bool value);
  // Shows the notes or hides them; `Expanded` stays as it was.
  void ResizeDisplay(bool collapsed);
  // Valid when nothing stands in the way of keeping the entry.
  bool isValid() { return Problem().empty(); }
  // What stands in the way, in words that name the field ("no term was chosen for "asthma"");
  // empty when the entry can be kept.
  std::string Problem();
  // The same read from the concept as shown: no control changes.
  std::string ProblemAsShown();
  // The text typed into the concept with no term chosen behind it; empty otherwise.
  std::string UnchosenConceptText() const;
  // The list's status event number.
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  int CollapsedHeight() const { return FCollapsedHeight; }
  int ExpandedHeight() const { return FExpandedHeight; }
  // Whether the captions the heir named are all shown.
  bool EntryLabelsShown() const;

  // The expand and collapse buttons: expanding goes on to the notes, collapsing to the concept.
  void imgCollapsedClick();
  void imgExpandedClick();
  void FrameClick();

  // Told whenever the frame takes a new height (also while it is not shown yet).
  std::function<void()> OnHeightChanged;

  TSnomedControl* edSMCode;
  // Shown beside the concept while its typed text has no term.
  QLabel* lbNoTerm;
  QLabel* lbNotes;
  THL7RichText* edNotes;
  QWidget* Panel1;
  QToolButton* imgCollapsed;
  QToolButton* imgExpanded;

 protected:
  QHBoxLayout* TopRow() const { return FTopRow; }
  void AddEntryLabel(QLabel* label);
  // The problem with the frame's fields and `focus` as the concept.
  virtual std::string ProblemWith(const TRef<IHL7CE>& focus) = 0;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FocusMoved(QWidget* from, QWidget* to);

  const int FCollapsedHeight;
  const int FExpandedHeight;
  bool FExpanded = false;
  int FTag = 0;
  TTypedTermGuard* FTypedTerm = nullptr;
  QHBoxLayout* FTopRow = nullptr;
  std::vector<QLabel*> FEntryLabels;
  QMetaObject::Connection FFocusConnection;
};

// The row of a list hosting one entry frame. The row starts light, at the frame's collapsed
// height, holding the entry it was given: the frame (a concept pick-list, a rich-text editor and
// more) is made when the row comes into view, when the focus enters it, or when anything asks
// for it, so that a long history opens as fast as a short one. A row given an entry writes that
// entry as it was read, light or not, until the person edits its frame; then each field they
// edited comes from the frame and the others stay as read (a peer's date with its time, notes
// as they came, the temporal context or none).
class TebHistoryEntryPanel : public TebFramePanel {
 public:
  explicit TebHistoryEntryPanel(QWidget* parent = nullptr);

  // The frame, made now if the row was still light.
  TfrHistoryEntry* EntryFrame() const;
  // Whether the frame has been made.
  bool HasEntryFrame() const { return FEntryFrame != nullptr; }
  // Sizes the light row; the frame comes later.
  void Initialise() override;
  bool isValid() override;
  // The frame's problem; empty when the row can be kept.
  std::string Problem();
  // The same judgement read from the row as it stands: no frame is made and no control changes.
  std::string ProblemAsShown() const;
  // What the row gives the record's value: ProblemAsShown and, when it is empty, the entry
  // RetrieveEditedData would give, read as it stands and as `write` writes it (as Save would).
  struct TValue {
    std::string Problem;
    std::string Written;
  };
  using TEntryWriter = std::function<std::string(const TRef<ISnomedContextObject>& entry)>;
  TValue ValueAsShown(const TEntryWriter& write) const;
  // The same, kept from the last time it was asked while the row is as it was then: `touches`
  // (the count of what may have changed inside the row, which its caller keeps) unmoved, and no
  // entry given and no frame made since. `write` is the same at every call.
  const TValue& KeptValueAsShown(std::uint64_t touches, const TEntryWriter& write) const;
  // Whether the row is still light and answers from the entry it holds.
  bool AnswersUnmade() const { return FReadEntry && !FEntryFrame; }
  void ManualFocus() override;

  // OBX-2 "CE" and a copy of the concept in the first repetition of OBX-5.
  virtual void CompleteValueOBX(const TRef<IOBX>& obx);
  TRef<IHL7CE> DiagnosisCode();
  bool HaveNotes(std::string& notesFreeText);
  // Fills the frame with the entry; a light row keeps the entry until its frame is made.
  void ReadExistingdata(const TRef<ISnomedContextObject>& contextObject);
  // A new entry: the entry read with the fields the person edited in the frame, or the
  // frame's values for a row given no entry.
  TRef<ISnomedContextObject> RetrieveEditedData();
  bool Expanded() const;
  void SetExpanded(bool value);
  // The hierarchy the concept is looked up in; given to the frame when it is made.
  void SetTopLevelConcept(TsmTopLevelConcept value);

 protected:
  // The heir's frame, with this row as its parent, and the frame's collapsed height.
  virtual TfrHistoryEntry* MakeEntryFrame() = 0;
  virtual int CollapsedRowHeight() const = 0;
  // Puts the entry's values into the frame just made.
  virtual void FillEntryFrame(const TRef<ISnomedContextObject>& contextObject) = 0;
  // A new entry made of the frame's controls' values with `focus` as its concept.
  virtual TRef<ISnomedContextObject> EntryFromFrame(const TRef<IHL7CE>& focus) = 0;
  // How a reading takes the frame's concept: as Save takes it, or as a copy of what it shows.
  enum class TReading { ForSave, AsShown };
  TRef<ISnomedContextObject> FrameEntry(TReading reading = TReading::ForSave) const;
  // What stands in the way of keeping `entry`, in the frame's words; empty when it can be kept.
  virtual std::string EntryProblem(const TRef<ISnomedContextObject>& entry) const = 0;
  // The frame's temporal context follows its dates: one edited gives the context they select.
  virtual bool DatesSetTemporalContext() const { return false; }
  // The entry the row writes (RetrieveEditedData); null for a row given no entry whose frame is
  // not made.
  TRef<ISnomedContextObject> HeldEntry(TReading reading = TReading::ForSave) const;
  // The person changed a field of the frame from what it showed of the entry read.
  bool FrameEdited(TReading reading = TReading::ForSave) const;
  void focusInEvent(QFocusEvent* event) override;

 private:
  TfrHistoryEntry* MakeFrameNow();
  void PlaceInTabOrder(QWidget* frame);

  TfrHistoryEntry* FEntryFrame = nullptr;
  TRef<ISnomedContextObject> FPendingEntry;
  // The entry the row was given, and what the frame gave back once filled with it.
  TRef<ISnomedContextObject> FReadEntry;
  TRef<ISnomedContextObject> FFilledEntry;
  std::optional<TsmTopLevelConcept> FTopLevelConcept;
  // The last value asked for and the touches it was read at; dropped by the row's own changes.
  struct TKeptValue {
    std::uint64_t Touches = 0;
    TValue Value;
  };
  mutable std::optional<TKeptValue> FKeptValue;
};

// `read` with each field that `now` (the frame's values) changed from `filled` (what the frame
// gave back once filled with `read`) taken from `now`: the concept, the dates, the notes, and
// the temporal context when `datesSetContext` and a date was edited. Not an active problem; no
// specific or relationship context, as the frame writes.
TRef<ISnomedContextObject> KeptHistoryEntry(const TRef<ISnomedContextObject>& read,
                                            const TRef<ISnomedContextObject>& filled,
                                            const TRef<ISnomedContextObject>& now,
                                            bool datesSetContext);
// A new entry holding `entry`'s values as the frame writes them.
TRef<ISnomedContextObject> CopiedHistoryEntry(const TRef<ISnomedContextObject>& entry);

// The concept of an entry counts when it has an identifier and a text.
bool HistoryEntryConceptValid(const TRef<IHL7CE>& selectedConcept);
// Why the concept does not count: "no term was chosen for "asthma"" when a text was typed,
// "no term was chosen" otherwise; empty when it counts.
std::string HistoryEntryConceptProblem(const TRef<IHL7CE>& selectedConcept,
                                       const std::string& unchosenText);

}  // namespace halyard
