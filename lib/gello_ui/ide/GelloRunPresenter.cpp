// The debug loop of the development environment, one machine event per Tick.
#include "gello_ui/ide/GelloRunPresenter.h"

#include "core/SysUtils.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RttiSupport.h"

namespace halyard {

// Drives a debug run of the machine one event at a time, so that the caller keeps control between
// events. Start prepares machine, context and results and leaves the run Paused; Resume makes it
// Running; each Tick then asks the machine for one event and turns it into messages to the view
// and a TGelloTick. With a population, the finish event of one element starts the machine again on
// the next with a new results tuple, so one run here spans several machine runs. After Stopped,
// Resume must come before the next Tick.
TGelloRunPresenter::TGelloRunPresenter(IGelloRunView& view) : FView(view) {}

TGelloRunPresenter::~TGelloRunPresenter() {
  // The machine's debug thread must not outlive its debugger.
  if (FVM) FVM->DebugStop();
}

std::optional<std::string> TGelloRunPresenter::TestDataMismatch(
    const TRef<IRTTIClass>& contextClass, const TRef<IRTTIClassInstance>& testData) {
  // With either side missing there is nothing to compare, so this reports no mismatch.
  if (!contextClass || !testData) return std::nullopt;
  TRef<IRTTIClass> dataClass = testData->GetInstanceType();
  // Classes are compared by identity, not by name: two class objects with the same name do not
  // match here.
  if (dataClass.get() == contextClass.get()) return std::nullopt;
  TRef<IRTTIClass> sequenceAny = OCLSystemClass(&TOCLSystemClasses::SequenceAny);
  if (dataClass && sequenceAny && dataClass->HasAncestor(sequenceAny)) return std::nullopt;
  return std::string(kGelloDataMismatch);
}

TRef<IOCLTuple> TGelloRunPresenter::NewResults() { return NewResultsTuple(); }

// Start calls this once and Tick once more per further population element, so no two elements
// share a results class.
TRef<IOCLTuple> TGelloRunPresenter::NewResultsTuple() {
  // A class of its own per run: a tuple's class gains the names stored in it.
  auto made = MakeRef<TRTTIClass>(kGelloResultsClassName, OCLSystemClass(&TOCLSystemClasses::Tuple));
  TRef<IRTTIClass> resultsClass(static_cast<IRTTIClass*>(made.get()));
  resultsClass->SetIsTuple(true);
  resultsClass->SetResolved(true);
  // The factory must be set before CreateInstance: the cast to IOCLTuple below counts on a
  // TOCLTuple being made.
  resultsClass->SetInstanceImpl(&TOCLTuple::Factory());
  TRef<IRTTIClassInstance> instance = resultsClass->CreateInstance();
  return TRef<IOCLTuple>(InterfaceCast<IOCLTuple>(instance.get()));
}

TRef<IRTTIDebugInfo> TGelloRunPresenter::SourceLocation(std::int32_t address) const {
  if (!FVM) return nullptr;
  TRef<IRTTIDebugInfoList> info = FVM->Getdebuginfo();
  TRef<IRTTIDebugInfo> location = info ? info->GetbyAddress(address) : nullptr;
  // Code the compiler made without a source token (line 0) has no place to show.
  if (location && location->GetSourceY() < 1) return nullptr;
  return location;
}

// Without a population this returns the test data and leaves the index alone. With one it hands
// out the element at the index and moves on, giving null past the last. The status is formatted
// after the increment and so counts from 1: for three elements the first call shows "Population
// Data 1 of 3".
TRef<IOCLAny> TGelloRunPresenter::NextContextInstance() {
  if (!FPopulation) return Supports<IOCLAny>(FTestData);
  const int count = FPopulation->GetCount();
  if (FCurrentContextIndex >= count) return nullptr;
  TRef<IRTTIClassInstance> element = FPopulation->GetElements(FCurrentContextIndex);
  ++FCurrentContextIndex;
  FView.SetRunStatus(Format(kGelloPopulationStatus, {FCurrentContextIndex, count}));
  return Supports<IOCLAny>(element);
}

void TGelloRunPresenter::Start(const TRef<IGelloVMDebug>& vm, const TRef<IRTTIClassInstance>& testData,
                               const TRef<IRTTIClass>& contextClass, const std::string& moduleURI) {
  // A different machine is stopped while FVM still refers to it; the same machine is left to the
  // DebugStop further down.
  if (FVM && FVM.get() != vm.get()) FVM->DebugStop();
  FVM = vm;
  FTestData = testData;
  FModuleURI = moduleURI;
  FLocation = nullptr;
  FPreviousInstance = nullptr;
  FPopulation = nullptr;
  FCurrentContextIndex = 0;
  // Test data of exactly the context class is one instance even when that class is itself a
  // sequence; only a differing class is examined as a population.
  if (testData && (!contextClass || testData->GetInstanceType().get() != contextClass.get())) {
    TRef<IRTTIClass> sequenceAny = OCLSystemClass(&TOCLSystemClasses::SequenceAny);
    TRef<IRTTIClass> dataClass = testData->GetInstanceType();
    if (dataClass && sequenceAny && dataClass->HasAncestor(sequenceAny))
      FPopulation = Supports<IRTTICollectionInstance>(testData);
  }
  FVars = NewResults();
  if (FPopulation) {
    FResultsSequence = MakeRef<TSequence_Any_>();
    FResultsSequence->Add(TRef<IRTTIClassInstance>(FVars.get()));
    FResultsRoot = TRef<IRTTIClassInstance>(FResultsSequence.get());
  } else {
    FResultsSequence = nullptr;
    FResultsRoot = TRef<IRTTIClassInstance>(FVars.get());
  }
  // Ends a run still going on this machine before it gets a new context. The population and index
  // must be set by now, since NextContextInstance reads them.
  FVM->DebugStop();
  TRef<IOCLAny> context = NextContextInstance();
  FPreviousInstance = context;
  FVM->StartDebug(context, TRef<IRTTIClassInstance>(FVars.get()));
  FState = TGelloRunState::Paused;
}

void TGelloRunPresenter::Resume(bool step) {
  // A run that is already Running passes this check, so the step mode can be changed in mid-run.
  if (!FVM || FState == TGelloRunState::Idle || FState == TGelloRunState::Finished) return;
  FStep = step;
  FLocation = nullptr;
  FState = TGelloRunState::Running;
  // These two flags reach the machine only here, so a SetFlags during a run affects them at the
  // next Resume; the exception flags are read afresh by Tick.
  FVM->Setdebug_timing(FFlags.DebugTiming);
  FVM->Setnull_checking(FFlags.NullChecking);
}

// Needs a machine: Tick calls this only after its own check of FVM. An undefined value carries its
// text as an exception message, any other is shown as its string.
std::string TGelloRunPresenter::ExceptionText() {
  TRef<IOCLAny> value = FVM->GetLastException();
  if (!value) return std::string();
  if (value->unDefined()) return value->GetExceptionMessage();
  return value->GetasString();
}

void TGelloRunPresenter::ReportVMProblem(const char* formatAt, const char* formatBare,
                                         const std::string& text, const TRef<IRTTIDebugInfo>& location) {
  if (location) {
    FView.AddRunMessage(Format(formatAt, {location->GetSourceURI(), location->GetSourceY(),
                                          location->GetSourceX(), location->GetTokenLen(), text}));
  } else {
    FView.AddRunMessage(Format(formatBare, {text}));
  }
}

TGelloTick TGelloRunPresenter::Tick() {
  // A Paused run also answers Ended, not Stopped, so the caller must Resume first.
  if (!FVM || FState != TGelloRunState::Running) return TGelloTick::Ended;
  const TGelloVMDebugEventType event = FVM->DebugContinue(FStep);
  switch (event) {
    case gello_debug_finish: {
      if (FPopulation) {
        // The finished instance is flushed before the next is fetched, while FPreviousInstance
        // still refers to it.
        if (FPreviousInstance) FPreviousInstance->LazyLoadFlushCache();
        TRef<IOCLAny> next = NextContextInstance();
        FPreviousInstance = next;
        if (next) {
          FVars = NewResults();
          // FState stays Running, so the next Tick goes on with the new element in the same step
          // mode.
          FVM->StartDebug(next, TRef<IRTTIClassInstance>(FVars.get()));
          FResultsSequence->Add(TRef<IRTTIClassInstance>(FVars.get()));
          FView.RunResultsChanged();
          return TGelloTick::Continue;
        }
      }
      // FVars and FResultsRoot are left in place, so the results can still be read after the end.
      FState = TGelloRunState::Finished;
      FLocation = nullptr;
      return TGelloTick::Ended;
    }
    case gello_debug_step: {
      TRef<IRTTIDebugInfo> location = SourceLocation(FVM->Get_pc());
      // Instructions without a source line never stop a step, so one step may take several Ticks.
      if (!location) return TGelloTick::Continue;
      if (!FStep) {
        FView.ShowTracePoint(location);
        return TGelloTick::Continue;
      }
      FLocation = location;
      FState = TGelloRunState::Paused;
      return TGelloTick::Stopped;
    }
    case gello_debug_breakpoint:
      FLocation = SourceLocation(FVM->Get_pc());
      FState = TGelloRunState::Paused;
      return TGelloTick::Stopped;
    case gello_debug_exception: {
      // Exceptions and errors are placed at the address before the counter, while steps and
      // breakpoints use the counter itself.
      TRef<IRTTIDebugInfo> location = SourceLocation(FVM->Get_pc() - 1);
      const std::string text = ExceptionText();
      // StopOnExceptions outweighs HideExceptions: an exception the user is asked about is also
      // listed.
      if (!FFlags.HideExceptions || FFlags.StopOnExceptions)
        ReportVMProblem(kGelloVMExceptionAt, kGelloVMException, text, location);
      if (FFlags.StopOnExceptions) {
        // Set before the question, so Location() already answers while the view asks; going on
        // clears it again.
        FLocation = location;
        FView.ShowTracePoint(location);
        if (!FView.AskContinueAfterException(text + kGelloContinueQuestion)) {
          FState = TGelloRunState::Paused;
          return TGelloTick::Stopped;
        }
      }
      FLocation = nullptr;
      return TGelloTick::Continue;
    }
    case gello_debug_log_error: {
      if (!FFlags.HideExceptions)
        ReportVMProblem(kGelloVMErrorAt, kGelloVMError, ExceptionText(), SourceLocation(FVM->Get_pc() - 1));
      return TGelloTick::Continue;
    }
    case gello_debug_log_information:
      FView.AddRunMessage(Format(kGelloVMInfo, {ExceptionText()}));
      // Views must accept a null location here, as SourceLocation finds none for code without a
      // source line.
      FView.ShowTracePoint(SourceLocation(FVM->Get_pc()));
      return TGelloTick::Continue;
    default:
      return TGelloTick::Continue;
  }
}

// The machine and the results are kept, so VM(), Vars() and ResultsRoot() still answer afterwards.
// Idle makes Resume do nothing until the next Start.
void TGelloRunPresenter::Reset() {
  if (FVM) FVM->DebugStop();
  FLocation = nullptr;
  FPopulation = nullptr;
  FPreviousInstance = nullptr;
  FState = TGelloRunState::Idle;
}

}  // namespace halyard
