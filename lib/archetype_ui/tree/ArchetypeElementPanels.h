// The base of every panel that stands for one archetype data element: its caption, the delayed
// change notification of typing controls, the onInitialize rule, the check that a mandatory
// element has a value, and the one way every element panel writes its OBX and reads it back.
// With it the bare element panels (coded entry, RTO).
#pragma once

#include <functional>
#include <string>

#include "archetype_ui/tree/ArchetypePanel.h"

class QLabel;
class QTimer;

namespace halyard {

class IOBX;

inline constexpr const char* kElementMustHaveValue = " must have a value";
inline constexpr const char* kOnInitTrace = "Executing oninit GELLO for %s";
inline constexpr const char* kOnInitMonitorText = "%s.onInitialize\r\n\r\n%s";
inline constexpr const char* kCreatedObservationTrace = "Created Observation";
inline constexpr const char* kCreatedOCLAnyTrace = "Created OCL Any";
inline constexpr const char* kOnInitExceptionTrace = "Exception with Gello initialization";
inline constexpr const char* kResultStatusChanged = "C";
inline constexpr const char* kResultStatusFinal = "F";
// The pauses after typing before a change is reported: the first time, then every later time.
inline constexpr int kFirstDelayedChangeMs = 500;
inline constexpr int kLaterDelayedChangeMs = 1000;

// One data element on screen. Value panels build their editors after the base construction,
// write through ElementWriteStep in their BuildOwnResult and fill one OBX in WriteOBX.
class TDataElementPanel : public TArchetypePanel {
 public:
  explicit TDataElementPanel(const TArchetypePanelArgs& args);
  ~TDataElementPanel() override;

  // The data item as an element: null stays null, an item of another kind raises EInvalidCast.
  TDataElement* DataElement() const;
  // The caption, made on first use; every read moves it to 2 × Level + 50.
  QLabel* IdentifierLabel();
  // The caption's text; "" before the caption exists.
  std::string IdentifierCaption() const;

  // Shows the value one OBX holds; nothing here.
  virtual void SetFromOBX(const TRef<IOBX>& obx);
  // Fills one new OBX with the panel's value; nothing here.
  virtual void WriteOBX(const TRef<IOBX>& obx);

  // The change handler typing controls attach: at once while the program fills the panel,
  // else once the typing pauses (500 ms the first time, 1000 ms afterwards).
  void DelayedChange(QObject* sender);
  // The two pauses, for tests; the first applies until the first notification.
  void SetDelayedChangeIntervals(int firstMs, int laterMs);
  bool DelayedChangePending() const;

  // The element's onInitialize rule has given a value, or there was none to run.
  bool Initialised() const { return FInitialised; }

  // Outside English SNOMED CT with at-codes the element's binding is expanded again for the
  // preferred terminology (the pathology variant without at-codes); then the base build.
  void BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  // Runs the onInitialize rule once it gives a value.
  void InitialiseValue() override;
  void VisibilityChanged() override;
  // Copies the OBX the observation's panel would write.
  void SetCalculatedObservation(const TRef<IObservation>& observation) override;
  // The base binding, then the caption from the element's term.
  void ReadDataElement(TDataElement* elementMetadata) override;
  // The element read step: the base reading, then SetFromOBX for an OBX node.
  void ReadArchetypeNode(TArchetypeNode* node) override;
  // The base action, then the caption red for a failed check, black otherwise.
  void UpdateEditState(TValidationState newState) override;
  // The isValid rule, then " must have a value" for a visible mandatory element without data.
  void Validate(TebErrorHandler* errors) override;

 protected:
  // The element write step: unless `writeTest` holds or WriteHL7EvenIfEmpty is set nothing is
  // written and null is answered; else a new OBX of the builder's model with OBX-4 := level,
  // WriteOBX, and with full paths the panel's path and the archetype (hash or ID) in OBX-3's
  // alternate code. `markPath` false leaves OBX-3 as WriteOBX wrote it.
  TRef<IOBX> ElementWriteStep(const TRef<IQDBuildResult>& engine, const std::string& level,
                              bool writeTest, bool markPath = true);
  // The same step with `fill` in place of WriteOBX: a reading fills the OBX from what the
  // controls show (BuildReadsAsShown), where WriteOBX gives what the panel holds.
  TRef<IOBX> ElementWriteStep(const TRef<IQDBuildResult>& engine, const std::string& level,
                              bool writeTest, const std::function<void(const TRef<IOBX>&)>& fill,
                              bool markPath = true);
  // "C" for received data the user changed since, else "F".
  std::string ResultStatus() const;
  // OBX-11 by the result status rule.
  void SetResultStatus(const TRef<IOBX>& obx) const;

 private:
  void DelayedChangeTick();

  QLabel* FIdentifierLabel = nullptr;
  bool FInitialised = false;
  QTimer* FTimer = nullptr;
  int FFirstDelayMs = kFirstDelayedChangeMs;
  int FLaterDelayMs = kLaterDelayedChangeMs;
};

// The common base of the coded-value panels; no behaviour of its own.
class TCodedEntryArchetypePanel : public TDataElementPanel {
 public:
  using TDataElementPanel::TDataElementPanel;
};

// An element shown by its caption only: it writes no OBX, counts as holding data and offers a
// null value.
class TRTOArchetypePanel : public TDataElementPanel {
 public:
  explicit TRTOArchetypePanel(const TArchetypePanelArgs& args);
};

}  // namespace halyard
