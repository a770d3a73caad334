// The run state of the development environment: a fresh debug run of a compiled module over its
// test data (one context instance, or a population run one after the other), driven one debug
// step at a time so that the window's timer can call it between its own events, and what each
// event of the machine means: a stop, a message, a question, the next population instance.
#pragma once

#include <optional>
#include <string>

#include "gello/GelloVMIntf.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

inline constexpr const char* kGelloDataMismatch = "Loaded data model does not match Gello context class";
inline constexpr const char* kGelloExecuteCaption = "Execute Gello";
inline constexpr const char* kGelloExceptionCaption = "Gello Exception";
inline constexpr const char* kGelloContinueQuestion = "\r\nContinue?";
inline constexpr const char* kGelloPopulationStatus = "Population Data %d of %d";
inline constexpr const char* kGelloResultsClassName = "GELLO_Results";
inline constexpr const char* kGelloVMExceptionAt = "(%s) VM exception: line %d offset %d+%d %s";
inline constexpr const char* kGelloVMException = "VM exception: %s";
inline constexpr const char* kGelloVMErrorAt = "(%s) VM error: line %d offset %d+%d %s";
inline constexpr const char* kGelloVMError = "VM error: %s";
inline constexpr const char* kGelloVMInfo = "VM info: %s";

// What a run asks of the window.
class IGelloRunView {
 public:
  virtual ~IGelloRunView() = default;
  // Appends to the Messages list and shows that panel.
  virtual void AddRunMessage(const std::string& text) = 0;
  virtual void SetRunStatus(const std::string& text) = 0;
  // The exception's question (Yes: go on).
  virtual bool AskContinueAfterException(const std::string& text) = 0;
  // A position the run passes (an information message, a traced instruction): shown, not kept.
  virtual void ShowTracePoint(const TRef<IRTTIDebugInfo>& location) = 0;
  // Another population instance's results were appended.
  virtual void RunResultsChanged() = 0;
};

struct TGelloRunFlags {
  bool StopOnExceptions = true;
  bool HideExceptions = false;
  bool DebugTiming = false;
  bool NullChecking = false;
};

enum class TGelloRunState { Idle, Running, Paused, Finished };

// One step's outcome: go on (call Tick again), stopped at Location, or the run ended.
enum class TGelloTick { Continue, Stopped, Ended };

class TGelloRunPresenter {
 public:
  explicit TGelloRunPresenter(IGelloRunView& view);
  ~TGelloRunPresenter();
  TGelloRunPresenter(const TGelloRunPresenter&) = delete;
  TGelloRunPresenter& operator=(const TGelloRunPresenter&) = delete;

  // The message that stops a run before its first step, or none: test data whose class is
  // neither the context class nor a population (a kind of the registry's Sequence(Any)).
  static std::optional<std::string> TestDataMismatch(const TRef<IRTTIClass>& contextClass,
                                                     const TRef<IRTTIClassInstance>& testData);

  // A new, empty "GELLO_Results" tuple with a class of its own.
  static TRef<IOCLTuple> NewResultsTuple();

  // A fresh run of `vm` (a debug run still going is first run to its end). Test data that is a
  // population (its class differs from the context class and is a sequence) runs once per element.
  void Start(const TRef<IGelloVMDebug>& vm, const TRef<IRTTIClassInstance>& testData,
             const TRef<IRTTIClass>& contextClass, const std::string& moduleURI);
  // Resumes a paused run, or starts stepping or running it.
  void Resume(bool step);
  // One debug step of the machine (which waits at most its debug wait, 100 ms).
  TGelloTick Tick();
  // Drops the run: the machine is reset (a debug run still going is run to its end).
  void Reset();

  void SetFlags(const TGelloRunFlags& flags) { FFlags = flags; }
  TGelloRunState State() const { return FState; }
  bool Stepping() const { return FStep; }
  // Where the run stopped (after Stopped), else null.
  TRef<IRTTIDebugInfo> Location() const { return FLocation; }
  // The current instance's results.
  TRef<IOCLTuple> Vars() const { return FVars; }
  // The results root: the one tuple, or with a population the sequence of tuples.
  TRef<IRTTIClassInstance> ResultsRoot() const { return FResultsRoot; }
  bool HasPopulation() const { return static_cast<bool>(FPopulation); }
  int CurrentContextIndex() const { return FCurrentContextIndex; }
  TRef<IGelloVMDebug> VM() const { return FVM; }
  // The source location of an instruction, null when it has none or it names no line.
  TRef<IRTTIDebugInfo> SourceLocation(std::int32_t address) const;

 private:
  TRef<IOCLAny> NextContextInstance();
  TRef<IOCLTuple> NewResults();
  std::string ExceptionText();
  void ReportVMProblem(const char* formatAt, const char* formatBare, const std::string& text,
                       const TRef<IRTTIDebugInfo>& location);

  IGelloRunView& FView;
  TGelloRunFlags FFlags;
  TGelloRunState FState = TGelloRunState::Idle;
  bool FStep = false;
  TRef<IGelloVMDebug> FVM;
  TRef<IRTTIClassInstance> FTestData;
  TRef<IRTTICollectionInstance> FPopulation;
  TRef<IOCLAny> FPreviousInstance;
  int FCurrentContextIndex = 0;
  TRef<IOCLTuple> FVars;
  TRef<IRTTIClassInstance> FResultsRoot;
  TRef<TSequence_Any_> FResultsSequence;
  TRef<IRTTIDebugInfo> FLocation;
  std::string FModuleURI;
};

}  // namespace halyard
