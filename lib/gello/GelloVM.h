// TGelloVM: the stack machine that runs compiled GELLO. Value slots with a parallel column of
// control slots (return addresses, saved frame pointers), frames, single steps and breakpoints,
// the run loop with its limits, and the routines the instructions share.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "gello/GelloCompileLimits.h"
#include "gello/GelloExceptions.h"
#include "gello/GelloVMIntf.h"
#include "ocl/OCLRunBudget.h"

namespace halyard {

class TGelloVMDebugThread;
class TOCLSequence;

// Values an instruction reads from stack slots that keep them until it ends, held as references
// without a count of their own: nothing is counted when they are taken or when they are let go.
// A copy made of one (a value kept in a collection, a variable, a tuple) is counted as any.
class TGelloBorrowed {
 public:
  TGelloBorrowed() = default;
  explicit TGelloBorrowed(std::span<IOCLAny* const> values) { Assign(values); }
  TGelloBorrowed(const TGelloBorrowed&) = delete;
  TGelloBorrowed& operator=(const TGelloBorrowed&) = delete;
  ~TGelloBorrowed() {
    for (TRef<IOCLAny>& value : Values()) value.release();
  }
  void Assign(std::span<IOCLAny* const> values) {
    for (TRef<IOCLAny>& value : Values()) value.release();
    FCount = values.size();
    if (FCount > kInline) FMore.resize(FCount);
    TRef<IOCLAny>* places = FCount > kInline ? FMore.data() : FInline;
    for (std::size_t i = 0; i < FCount; ++i) places[i] = TRef<IOCLAny>::Adopt(values[i]);
  }
  std::span<const TRef<IOCLAny>> Get() const {
    return {FCount > kInline ? FMore.data() : FInline, FCount};
  }
  const TRef<IOCLAny>& operator[](std::size_t index) const { return Get()[index]; }

 private:
  static constexpr std::size_t kInline = 4;
  std::span<TRef<IOCLAny>> Values() { return {FCount > kInline ? FMore.data() : FInline, FCount}; }
  TRef<IOCLAny> FInline[kInline];
  std::vector<TRef<IOCLAny>> FMore;
  std::size_t FCount = 0;
};

// Called on the machine thread of a debug run with each event, before the event is handed to
// the debugger: a test blocks here to hold the machine at a chosen point.
using TGelloVMDebugHook = std::function<void(TGelloVMDebugEventType event)>;

// How long DebugContinue waits for the machine thread before answering gello_debug_timeout.
inline constexpr std::chrono::milliseconds kGelloVMDebugWait{100};

// Exact texts of the machine.
inline constexpr const char* kGelloVMStackOverflow = "VM stack overflow";
inline constexpr const char* kGelloVMCyclesExceeded = "VM instruction cycles exceeded.";
inline constexpr const char* kGelloVMRecursionLimit = "VM recursion limit exceeded.";
inline constexpr const char* kGelloVMNoProgram = "no program loaded";
inline constexpr const char* kGelloVMElementLimit = "VM element limit exceeded.";
inline constexpr const char* kGelloVMStringLimit = "VM string limit exceeded.";
inline constexpr const char* kGelloVMTimeLimit = "VM time limit exceeded.";

class TGelloVM : public TebInterfacedObject, public virtual IGelloVMDebug {
 public:
  TGelloVM();
  ~TGelloVM() override;

  // IGelloVM
  TRef<IGelloVM> Clone() override;
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& Context) override;
  void Load(const TRef<IRTTIGlobals>& AGlobals, bool FastOptimizations) override;
  TGelloVMLimits GetLimits() override { return FLimits; }
  void SetLimits(const TGelloVMLimits& value) override;
  // The clock of the compile this machine's program comes from: the next Load builds within it,
  // and the next plain run ends by it too (as well as by its own time limit). That run spends it:
  // the runs after it have their own time limit only.
  void SetRuleDeadline(const TGelloDeadline& deadline) { FRuleDeadline = deadline; }

  // IGelloVMDebug
  TGelloVMDebugEventType DebugContinue(bool Stepping) override;
  void DebugStop() override;
  void StartDebug(const TRef<IOCLAny>& Context, const TRef<IRTTIClassInstance>& Vars) override;
  void DumpCode(TStringList& sl) override;
  bool GetBreakPoint(std::int32_t address) override;
  TRef<IOCLAny> GetLastException() override { return FLastException; }
  TRef<IOCLAny> GetLastResult() override { return FLastResult; }
  TRef<IRTTIDebugInfoList> Getdebuginfo() override;
  bool Getdebug_timing() override { return Fdebug_timing; }
  bool Getnull_checking() override { return Fnull_checking; }
  bool Getrunning() override { return Frunning; }
  bool GetStepping() override { return FStepping; }
  TRef<IRTTICollectionInstance> GetVMStack() override { return FVMStack; }
  TRef<IRTTIClassInstance> GetVMVars() override { return FVMVars; }
  // In a debug run, read on the controller's side: the registers as they were at the machine's
  // last debug event (it is running on between events).
  std::int32_t Get_fp() override;
  std::int32_t Get_pc() override;
  std::int32_t Get_sp() override;
  std::int32_t Get_sp_min() override;
  TRef<IOCLAny> Get_stack(std::int32_t index) override;
  void SetBreakPoint(std::int32_t address, bool Value) override;
  void Setdebug_timing(bool Value) override { Fdebug_timing = Value; }
  void Setnull_checking(bool Value) override { Fnull_checking = Value; }
  void SetVMVars(const TRef<IRTTIClassInstance>& Value) override { FVMVars = Value; }

  // Runs a program made by hand (or by a builder of one's own) instead of Load.
  void LoadExecutable(const TRef<IGelloVMExecutable>& value);
  const TRef<IGelloVMExecutable>& Getexecutable() const { return executable; }
  TGelloVMNullChecking Getnull_checking_params() const { return Fnull_checking_params; }
  void Setnull_checking_params(TGelloVMNullChecking value) { Fnull_checking_params = value; }
  // Instructions executed by the current run (plain and debug steps alike).
  std::int64_t Getvm_cycles() const { return vm_cycles; }
  // GELLO frames open in the current run (the main block's included).
  std::int32_t Getframe_depth() const { return frame_depth; }
  void Reset();
  // Set while no debug run exists.
  void SetDebugHook(TGelloVMDebugHook hook) { FDebugHook = std::move(hook); }
  std::chrono::milliseconds GetDebugWait() const { return FDebugWait; }
  void SetDebugWait(std::chrono::milliseconds value) { FDebugWait = value; }
  // The rows of the stack view (TGelloVMStackDetail), newest frame first, into `trace`. In a debug
  // run the controller reads them only while the machine waits at an event: none while it runs.
  void BuildStackTrace(TOCLSequence& trace);

  // ------------------------------------------------------------------------------------------
  // What the instructions use

  // Registers: pc is set before an instruction runs, so branches and calls set it absolutely.
  std::int32_t pc = 0;
  std::int32_t sp = -1;
  std::int32_t fp = 0;
  bool running() const { return Frunning; }
  void Setrunning(bool value) { Frunning = value; }
  // Whether the run steps through the debugger's loop (a breakpoint or step at any instruction).
  bool debug_stepping() const { return FDebugStepping; }
  // Continues at `to`, past instructions whose work the current one did: the `run` of them that
  // would have run are counted as cycles.
  void PassOver(std::int32_t to, int run) {
    for (int i = 0; i < run; ++i) CountCycle();
    pc = to;
  }
  bool null_checking() const { return Fnull_checking; }
  TGelloVMNullChecking null_checking_params() const { return Fnull_checking_params; }

  // Limit test, then sp grows by 1 and the new top takes the value.
  void Push(TRef<IOCLAny> value);
  // Null when the stack is empty; otherwise the top value, its slot cleared.
  TRef<IOCLAny> Pop();
  void Drop(std::int32_t n);
  void PushCall(std::int32_t value);
  std::int32_t PopCall();
  void Allocate(std::int32_t n);
  // GELLO frames: T_ENTER opens one (the frame cap), T_EXIT closes one.
  void EnterFrame();
  void LeaveFrame() { if (frame_depth > 0) --frame_depth; }

  // Slots sp, sp - 1, sp - 2: null when absent. Writes do not test bounds.
  TRef<IOCLAny> top() const { return sp >= 0 ? stack[static_cast<std::size_t>(sp)] : nullptr; }
  TRef<IOCLAny> top_1() const { return sp >= 1 ? stack[static_cast<std::size_t>(sp - 1)] : nullptr; }
  TRef<IOCLAny> top_2() const { return sp >= 2 ? stack[static_cast<std::size_t>(sp - 2)] : nullptr; }
  void Settop(TRef<IOCLAny> value) { stack[static_cast<std::size_t>(sp)] = std::move(value); }
  void Settop_1(TRef<IOCLAny> value) { stack[static_cast<std::size_t>(sp - 1)] = std::move(value); }
  void Settop_2(TRef<IOCLAny> value) { stack[static_cast<std::size_t>(sp - 2)] = std::move(value); }
  // Slot fp + index; slot sp - index; slot index. Out-of-range slots read as null and raise
  // EGelloVMFatalException on write (a program that addresses outside its stack is broken).
  TRef<IOCLAny> frame(std::int32_t index) const { return _stack(fp + index); }
  void Setframe(std::int32_t index, TRef<IOCLAny> value) { SetSlot(fp + index, std::move(value)); }
  TRef<IOCLAny> stack_rel(std::int32_t index) const { return _stack(sp - index); }
  // Slot sp - index without a count (null when absent): valid while the slot keeps its value.
  IOCLAny* peek_rel(std::int32_t index) const {
    const std::int32_t slot = sp - index;
    return slot >= 0 && slot <= sp ? stack[static_cast<std::size_t>(slot)].get() : nullptr;
  }
  void Setstack_rel(std::int32_t index, TRef<IOCLAny> value) { SetSlot(sp - index, std::move(value)); }
  TRef<IOCLAny> _stack(std::int32_t index) const {
    return index >= 0 && index <= sp ? stack[static_cast<std::size_t>(index)] : nullptr;
  }
  void SetSlot(std::int32_t index, TRef<IOCLAny> value);
  std::int32_t CallSlot(std::int32_t index) const;
  void SetCallSlot(std::int32_t index, std::int32_t value);

  // Thunks (iteration bodies): run from `address` to its T_EXIT_THUNK and give its value. Each
  // nested thunk re-enters the run loop on the native stack: past the re-entry cap (or past the
  // native stack budget, whichever comes first) "VM recursion limit exceeded." before entering.
  TRef<IOCLAny> RunThunk(std::int32_t address);
  // Native re-entries open in the current run.
  std::int32_t Getreentry_depth() const { return reentry_depth; }

  // What a run builds, counted where it is made: elements put into collections, bytes of the
  // strings it keeps (a String the run made gives its bytes back when it goes, so the count is
  // what the run holds at the moment, not every intermediate text). Past the limit the run ends
  // ("VM element limit exceeded.", "VM string limit exceeded.").
  // Both raise before the count passes its limit (the counts never do), so `n` may be any size.
  void CountElements(std::int64_t n) {
    if (n > FLimits.max_elements - elements_made ||
        n > (FLimits.max_element_bytes - element_bytes_made) / TGelloVMLimits::kElementBytes)
      RaiseElementLimit();
    elements_made += n;
    element_bytes_made += n * TGelloVMLimits::kElementBytes;
  }
  void CountStringBytes(std::int64_t n) {
    if (n > FLimits.max_string_bytes - string_bytes_made) RaiseStringLimit();
    string_bytes_made += n;
  }
  void RefundStringBytes(std::int64_t n) { string_bytes_made -= std::min(n, string_bytes_made); }
  // The serial of the current run (never 0), which the Strings it counts carry.
  std::uint32_t Getrun_serial() const { return run_serial; }
  std::int64_t Getelements_made() const { return elements_made; }
  std::int64_t Getstring_bytes_made() const { return string_bytes_made; }
  // One element visited by a native loop: with the instructions, every kClockStride of them the
  // wall clock is read against the run's deadline ("VM time limit exceeded.").
  void Tick() {
    if (--clock_countdown <= 0) CheckClock();
  }
  std::int32_t thunk_level = 0;
  TRef<IOCLAny> thunk_result;

  void SignalDebugEvent(TGelloVMDebugEventType event, const TRef<IOCLAny>& value);
  void ReportException(const TRef<IOCLAny>& value) { SignalDebugEvent(gello_debug_exception, value); }
  void LogMessage(const std::string& text, TGelloVMDebugEventType event);
  void SetDebugVar(const std::string& name, const TRef<IOCLAny>& value);
  // The null-check report: with null_checking on an undefined value of `expected` carrying the
  // message, reported; off, null and the message logged as an error.
  TRef<IOCLAny> NullCheckReport(const TRef<IRTTIClass>& expected, const std::string& message);

 private:
  friend class TGelloVMDebugThread;
  struct TDebugState;
  // The run's limits as the built-in operations see them, installed for the thread of each run.
  class TRunBudget : public TOCLRunBudget {
   public:
    explicit TRunBudget(TGelloVM& machine) : FMachine(machine) {}
    void CheckClock() override { FMachine.CheckClock(); }
    bool ClockExpired() override { return FMachine.ClockExpired(); }
    void CountElements(std::int64_t n) override { FMachine.CountElements(n); }
    void CountStringBytes(std::int64_t n) override { FMachine.CountStringBytes(n); }
    void RefundStringBytes(std::int64_t n) override { FMachine.RefundStringBytes(n); }

   private:
    TGelloVM& FMachine;
  };

  void Grow();
  // Called on another thread than the machine thread of a debug run.
  bool ControllerSide() const;
  void Prepare(const TRef<IOCLAny>& context);
  TRef<IOCLAny> Run(bool debugStep);
  void ExecuteStep();
  void DebugStep();
  void DebugRun();
  void CountCycle();
  void CheckClock();
  bool ClockExpired() const;
  [[noreturn]] void RaiseElementLimit();
  [[noreturn]] void RaiseStringLimit();
  TGelloInstruction* Fetch();
  void TimingReport(const std::string& name);

  TRef<IGelloVMExecutable> executable;
  std::vector<TRef<IOCLAny>> stack;
  std::vector<std::int32_t> callstack;
  TGelloVMDebugEventType current_debug_event = gello_debug_begin;
  std::int64_t vm_cycles = 0;
  std::int32_t frame_depth = 0;
  std::int32_t reentry_depth = 0;
  std::int64_t elements_made = 0;
  std::int64_t element_bytes_made = 0;
  std::int64_t string_bytes_made = 0;
  std::uint32_t run_serial = 1;
  std::int32_t clock_countdown = TGelloVMLimits::kClockStride;
  bool FTimed = false;  // a plain run: the deadline applies
  std::chrono::steady_clock::time_point FDeadline;
  TGelloDeadline FRuleDeadline;
  // The native stack address where the current run began (its stack grows down from there).
  std::uintptr_t FStackBase = 0;
  std::unique_ptr<TDebugState> FDebug;
  // Guards the breakpoints (set by the controller while the machine thread tests them) and the
  // machine's state as the controller sees it: whether the machine thread waits at a debug event
  // (then its stack may be read) and its registers at that event.
  mutable std::mutex FDebugLock;
  bool FPaused = false;
  std::int32_t FPausedPc = 0;
  std::int32_t FPausedSp = -1;
  std::int32_t FPausedFp = 0;
  std::vector<std::int32_t> breakpoints;
  bool Fdebug_timing = false;
  bool finished = false;
  TRef<IOCLAny> FLastException;
  TRef<IOCLAny> FLastResult;
  bool Fnull_checking = false;
  TGelloVMNullChecking Fnull_checking_params = null_check_none;
  // Written by a debugger's thread between steps of a debug run.
  std::atomic<bool> Frunning{false};
  TRef<IRTTICollectionInstance> FVMStack;
  TRef<IRTTIClassInstance> FVMVars;
  std::int32_t sp_min = -1;
  std::atomic<bool> FStepping{false};
  bool FDebugStepping = false;  // the run's step is the debug step
  // The program being run, taken from the executable when a run starts.
  const TVMExecutableCode* FCode = nullptr;
  std::int32_t FCodeCount = 0;
  std::chrono::steady_clock::time_point FTimerSnap;
  TGelloVMLimits FLimits;
  TRunBudget FRunBudget{*this};
  TGelloVMDebugHook FDebugHook;
  std::chrono::milliseconds FDebugWait = kGelloVMDebugWait;
};

// Whether `message` is that of a run ended by one of the machine's limits (stack, cycles, frames
// and re-entries, elements, string bytes, time): what a host shows as a rule stopped for its
// cost rather than for a fault of the data.
bool IsGelloVMLimitMessage(const std::string& message);

// An undefined value of `aClass` carrying `message`: an instance of the class's implementation
// queried for its instance interface; null when it does not support it (or there is no class).
TRef<IOCLAny> MakeUndefined(const TRef<IRTTIClass>& aClass, const std::string& message);
// The same, undefined by a failure (TOCLAny::AddFailure): a limit made it undefined.
TRef<IOCLAny> MakeFailed(const TRef<IRTTIClass>& aClass, const std::string& message);
std::string InterfaceNameOfGUID(const TInterfaceID* guid);

}  // namespace halyard
