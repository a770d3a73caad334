// TGelloVM: the run loop, its limits and exception handling, the stack operations, thunks,
// breakpoints and single steps, and the debug run on its own thread.
#include "gello/GelloVM.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <mutex>
#include <semaphore>
#include <utility>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/SanitizedBuild.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "gello/GelloCodeBuilder.h"
#include "gello/GelloVMDebug.h"
#include "gello/GelloVMInstructions.h"
#include "gello/GelloVMLambda.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiSupport.h"

namespace halyard {

namespace {

constexpr std::size_t kGelloVMInitialSlots = 16;
constexpr std::size_t kGelloVMKeptSlots = 65536;
constexpr const char* kGelloVMPcOutOfRange = "VM program counter out of range (%d)";
constexpr const char* kGelloVMSlotOutOfRange = "VM stack index out of range (%d)";
constexpr const char* kGelloVMAfterExecute = "after execute sp=";
constexpr const char* kGelloVMOutOfMemory = "Out of memory";
constexpr const char* kGelloVMTimingFormat = "Var: %s time=%8f cycles=%d";
// The native stack a run may take below the frame it began in. Re-entries are refused past it
// whatever the build's frame sizes, so a run is safe on a thread with a 1 MB stack; the re-entry
// cap is the bound a rule writer sees, this one only answers for large frames (sanitizers,
// unoptimised builds). A sanitized build's frames are larger still: its budget is scaled so that
// it stands for the same depth of calls.
constexpr std::uintptr_t kGelloVMNativeStackBudget = 256 * 1024 * kSanitizedStackScale;

std::uintptr_t NativeStackAddress() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

}  // namespace

// The hand-shake of a debug run: the machine thread and the two semaphores. Each is released
// only by its waiting side's partner, once per hand-over, so neither passes its count of 1.
struct TGelloVM::TDebugState {
  explicit TDebugState(TGelloVM& machine) : thread(machine) {}
  std::binary_semaphore debug_continue{0};  // the controller lets the machine thread go on
  std::binary_semaphore debug_ready{0};     // the machine thread has raised an event
  TGelloVMDebugThread thread;
  // The outcome of the controller's last wait for debug_ready; a run starts as if signalled, so
  // the first DebugContinue releases the machine thread.
  bool last_wait_signalled = true;
  // The result of a run that raised, made with the run: ending one asks for no memory, so the
  // controller hears of its finish while memory stays short.
  TRef<IOCLAny> failed_run;
};

// ----------------------------------------------------------------------------------------------
// Shared routines


TRef<IRTTIProperty> TMethodDetail::find_local(std::int32_t position) const {
  for (const TRef<IRTTIProperty>& local : locals)
    if (local && local->GetPropertyAddress() == position) return local;
  return nullptr;
}

namespace {

TRef<IOCLAny> MakeUndefinedOf(const TRef<IRTTIClass>& aClass, const std::string& message, bool failure) {
  TRef<TOCLAny> made;
  if (aClass)
    if (const auto* factory = dynamic_cast<const TOCLFactory*>(aClass->GetInstanceImpl()))
      made = factory->Make();
  const bool plain = !made;
  if (plain) made = MakeRef<TOCLAny>();
  if (failure)
    made->AddFailure(message);
  else
    made->AddException(message);
  TRef<IOCLAny> value(static_cast<IOCLAny*>(made.get()));
  if (plain) return value;
  const TInterfaceID* intf = aClass->GetInstanceIntf();
  if (intf && !intf->Supports(value.get())) return nullptr;
  return value;
}

}  // namespace

TRef<IOCLAny> MakeUndefined(const TRef<IRTTIClass>& aClass, const std::string& message) {
  return MakeUndefinedOf(aClass, message, false);
}

TRef<IOCLAny> MakeFailed(const TRef<IRTTIClass>& aClass, const std::string& message) {
  return MakeUndefinedOf(aClass, message, true);
}

bool IsGelloVMLimitMessage(const std::string& message) {
  for (const char* limit : {kGelloVMStackOverflow, kGelloVMCyclesExceeded, kGelloVMRecursionLimit,
                            kGelloVMElementLimit, kGelloVMStringLimit, kGelloVMTimeLimit})
    if (message == limit) return true;
  return false;
}

std::string InterfaceNameOfGUID(const TInterfaceID* guid) {
  if (!guid) return std::string();
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->FindInterfaceNameByGUID(guid->Guid) : std::string(guid->Name);
}

std::string TGelloVMLambda::GetasString() {
  return "[fun:" + std::to_string(Fmethod_address) + "," + DescribeInterface(Fcontext) + "]";
}

// ----------------------------------------------------------------------------------------------
// Creation, programs, limits

TGelloVM::TGelloVM() : stack(kGelloVMInitialSlots), callstack(kGelloVMInitialSlots) {
  FTimerSnap = std::chrono::steady_clock::now();
  FVMStack = TRef<IRTTICollectionInstance>(MakeRef<TGelloVMStackFramesAdapter>(*this).get());
}

TGelloVM::~TGelloVM() {
  try {
    DebugStop();
  } catch (...) {
  }
  if (auto* view = dynamic_cast<TGelloVMStackFramesAdapter*>(FVMStack.get())) view->Detach();
}

TRef<IGelloVM> TGelloVM::Clone() {
  TRef<TGelloVM> copy = MakeRef<TGelloVM>();
  copy->executable = executable;
  copy->FLimits = FLimits;
  return TRef<IGelloVM>(copy.get());
}

void TGelloVM::Load(const TRef<IRTTIGlobals>& AGlobals, bool FastOptimizations) {
  // A program that failed to build is not kept: Execute then says that none is loaded.
  executable = nullptr;
  {
    std::lock_guard<std::mutex> lock(FDebugLock);
    breakpoints.clear();
  }
  auto made = MakeRef<TGelloVMExecutable>();
  made->SetRuleDeadline(FRuleDeadline);
  made->Load(AGlobals, FastOptimizations);
  executable = made;
}

void TGelloVM::LoadExecutable(const TRef<IGelloVMExecutable>& value) {
  executable = value;
  std::lock_guard<std::mutex> lock(FDebugLock);
  breakpoints.clear();
}

void TGelloVM::SetLimits(const TGelloVMLimits& value) {
  FLimits.max_cycles = std::clamp<std::int64_t>(value.max_cycles, 1, TGelloVMLimits::kCycleCap);
  FLimits.max_stack = std::clamp<std::int32_t>(value.max_stack, 1, TGelloVMLimits::kStackCap);
  FLimits.max_frames = std::max<std::int32_t>(value.max_frames, 1);
  FLimits.max_reentry = std::clamp<std::int32_t>(value.max_reentry, 1, TGelloVMLimits::kReentryCap);
  FLimits.max_elements = std::max<std::int64_t>(value.max_elements, 1);
  FLimits.max_string_bytes = std::max<std::int64_t>(value.max_string_bytes, 1);
  FLimits.max_milliseconds = std::max<std::int64_t>(value.max_milliseconds, 1);
  FLimits.max_element_bytes = std::max<std::int64_t>(value.max_element_bytes, 1);
}

void TGelloVM::DumpCode(TStringList& sl) {
  if (executable) executable->DumpCode(sl);
}

TRef<IRTTIDebugInfoList> TGelloVM::Getdebuginfo() {
  return executable ? executable->Getdebuginfo() : nullptr;
}

// ----------------------------------------------------------------------------------------------
// Stack operations

void TGelloVM::Grow() {
  std::size_t length = stack.size();
  if (length > static_cast<std::size_t>(sp) + 1) return;
  while (length <= static_cast<std::size_t>(sp) + 1) length *= 2;
  stack.resize(length);
  callstack.resize(length);
}

void TGelloVM::Push(TRef<IOCLAny> value) {
  if (sp >= FLimits.max_stack) throw EGelloVMFatalException(kGelloVMStackOverflow);
  ++sp;
  Grow();
  stack[static_cast<std::size_t>(sp)] = std::move(value);
}

TRef<IOCLAny> TGelloVM::Pop() {
  if (sp < 0) return nullptr;
  TRef<IOCLAny> value = std::move(stack[static_cast<std::size_t>(sp)]);
  stack[static_cast<std::size_t>(sp)] = nullptr;
  --sp;
  return value;
}

void TGelloVM::Drop(std::int32_t n) {
  n = std::min(n, sp + 1);
  for (; n > 0; --n) stack[static_cast<std::size_t>(sp--)] = nullptr;
}

void TGelloVM::PushCall(std::int32_t value) {
  if (sp >= FLimits.max_stack) throw EGelloVMFatalException(kGelloVMStackOverflow);
  ++sp;
  Grow();
  callstack[static_cast<std::size_t>(sp)] = value;
}

std::int32_t TGelloVM::PopCall() {
  if (sp < 0) return -1;
  std::int32_t value = callstack[static_cast<std::size_t>(sp)];
  callstack[static_cast<std::size_t>(sp)] = 0;
  --sp;
  return value;
}

void TGelloVM::Allocate(std::int32_t n) {
  if (n <= 0) return;
  if (static_cast<std::int64_t>(sp) + n > FLimits.max_stack)
    throw EGelloVMFatalException(kGelloVMStackOverflow);
  const std::int32_t first = sp + 1;
  sp += n;
  Grow();
  for (std::int32_t index = first; index <= sp; ++index) {
    stack[static_cast<std::size_t>(index)] = nullptr;
    callstack[static_cast<std::size_t>(index)] = 0;
  }
}

void TGelloVM::EnterFrame() {
  if (frame_depth >= FLimits.max_frames) throw EGelloVMFatalException(kGelloVMRecursionLimit);
  ++frame_depth;
}

void TGelloVM::SetSlot(std::int32_t index, TRef<IOCLAny> value) {
  if (index < 0 || index > sp) throw EGelloVMFatalException(kGelloVMSlotOutOfRange, {index});
  stack[static_cast<std::size_t>(index)] = std::move(value);
}

std::int32_t TGelloVM::CallSlot(std::int32_t index) const {
  if (index < 0 || index > sp) throw EGelloVMFatalException(kGelloVMSlotOutOfRange, {index});
  return callstack[static_cast<std::size_t>(index)];
}

void TGelloVM::SetCallSlot(std::int32_t index, std::int32_t value) {
  if (index < 0 || index > sp) throw EGelloVMFatalException(kGelloVMSlotOutOfRange, {index});
  callstack[static_cast<std::size_t>(index)] = value;
}

bool TGelloVM::ControllerSide() const {
  return FDebug && CurrentThreadId() != FDebug->thread.ThreadID();
}

TRef<IOCLAny> TGelloVM::Get_stack(std::int32_t index) {
  if (!ControllerSide()) return _stack(index);
  std::lock_guard<std::mutex> lock(FDebugLock);
  return FPaused ? _stack(index) : nullptr;
}

std::int32_t TGelloVM::Get_fp() {
  if (!ControllerSide()) return fp;
  std::lock_guard<std::mutex> lock(FDebugLock);
  return FPausedFp;
}

std::int32_t TGelloVM::Get_pc() {
  if (!ControllerSide()) return pc;
  std::lock_guard<std::mutex> lock(FDebugLock);
  return FPausedPc;
}

std::int32_t TGelloVM::Get_sp() {
  if (!ControllerSide()) return sp;
  std::lock_guard<std::mutex> lock(FDebugLock);
  return FPausedSp;
}

std::int32_t TGelloVM::Get_sp_min() {
  std::unique_lock<std::mutex> lock(FDebugLock, std::defer_lock);
  if (ControllerSide()) {
    lock.lock();
    // While the machine runs the low-water mark is its own; at an event it may be read.
    if (!FPaused) return FPausedSp;
  }
  std::int32_t low = sp_min;
  sp_min = sp;
  return low;
}

// ----------------------------------------------------------------------------------------------
// Runs

void TGelloVM::Reset() {
  while (sp >= 0) {
    callstack[static_cast<std::size_t>(sp)] = 0;
    Pop();
  }
  // A deep run does not keep its memory once it is over.
  if (stack.size() > kGelloVMKeptSlots) {
    stack.assign(kGelloVMInitialSlots, nullptr);
    callstack.assign(kGelloVMInitialSlots, 0);
  }
  pc = -1;
  fp = 0;
  Frunning = false;
  finished = false;
  vm_cycles = 0;
  frame_depth = 0;
  reentry_depth = 0;
  elements_made = 0;
  element_bytes_made = 0;
  string_bytes_made = 0;
  // A new serial, so that Strings of an earlier run give nothing back to this one.
  static std::atomic<std::uint32_t> serials{0};
  do {
    run_serial = serials.fetch_add(1, std::memory_order_relaxed) + 1;
  } while (run_serial == 0);
  FRunBudget.runSerial = run_serial;
  clock_countdown = TGelloVMLimits::kClockStride;
  FTimerSnap = std::chrono::steady_clock::now();
  FDeadline = FTimerSnap + std::chrono::milliseconds(FLimits.max_milliseconds);
  if (FRuleDeadline && *FRuleDeadline < FDeadline) FDeadline = *FRuleDeadline;
  thunk_level = 0;
  thunk_result = nullptr;
  FLastResult = nullptr;
}

void TGelloVM::Prepare(const TRef<IOCLAny>& context) {
  Reset();
  TRef<IOCLAny> typed = context;
  if (typed) {
    TRef<IRTTIClass> type = typed->GetInstanceType();
    const TInterfaceID* intf = type ? type->GetInstanceIntf() : nullptr;
    if (intf) typed = Supports<IOCLAny>(QueryOCLInterface(typed, *intf));
    SetDebugVar("_Context_", typed);
  }
  FCode = executable ? &executable->Getcode() : nullptr;
  FCodeCount = executable ? std::min<std::int32_t>(executable->Getcode_pc(),
                                                   static_cast<std::int32_t>(FCode->size()))
                          : 0;
  Push(typed);
  Frunning = true;
  PushCall(pc);
  pc = 0;
}

TRef<IOCLAny> TGelloVM::Execute(const TRef<IOCLAny>& Context) {
  if (!executable) throw EGelloVMException(kGelloVMNoProgram);
  DebugStop();
  FStepping = false;
  Prepare(Context);
  FRuleDeadline.reset();
  FTimed = true;
  TRef<IOCLAny> result = Run(false);
  FLastResult = result;
  if (!Frunning && sp != -1) {
    const std::int32_t left = sp;
    Reset();
    throw EAssertionFailed(kGelloVMAfterExecute + std::to_string(left));
  }
  return result;
}

TRef<IOCLAny> TGelloVM::Run(bool debugStep) {
  FDebugStepping = debugStep;
  FStackBase = NativeStackAddress();
  const TOCLRunBudgetScope budget(&FRunBudget);
  TRef<IOCLAny> result;
  try {
    if (debugStep) {
      while (Frunning) DebugStep();
    } else {
      while (Frunning) ExecuteStep();
    }
    result = pc < 0 ? Pop() : nullptr;
    SetDebugVar("_Result_", result);
  } catch (const std::bad_alloc&) {
    Reset();
    result = TRef<IOCLAny>(TOCLAny::CreateNull(kGelloVMOutOfMemory));
    SetDebugVar("_Result_", result);
  } catch (const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    result = TRef<IOCLAny>(TOCLAny::CreateNull(own ? own->Message() : std::string(error.what())));
    SetDebugVar("_Exception_", result);
    SignalDebugEvent(gello_debug_exception, result);
    if (dynamic_cast<const EGelloVMFatalException*>(&error)) Reset();
  }
  return result;
}

TGelloInstruction* TGelloVM::Fetch() {
  if (pc < 0 || pc >= FCodeCount) throw EGelloVMFatalException(kGelloVMPcOutOfRange, {pc});
  TGelloInstruction* instruction = (*FCode)[static_cast<std::size_t>(pc)].get();
  if (!instruction) throw EGelloVMFatalException(kGelloVMPcOutOfRange, {pc});
  return instruction;
}

void TGelloVM::CountCycle() {
  if (vm_cycles >= FLimits.max_cycles) throw EGelloVMFatalException(kGelloVMCyclesExceeded);
  ++vm_cycles;
  if (--clock_countdown <= 0) CheckClock();
}

void TGelloVM::CheckClock() {
  clock_countdown = TGelloVMLimits::kClockStride;
  if (FTimed && std::chrono::steady_clock::now() >= FDeadline)
    throw EGelloVMFatalException(kGelloVMTimeLimit);
}

bool TGelloVM::ClockExpired() const {
  return FTimed && std::chrono::steady_clock::now() >= FDeadline;
}

void TGelloVM::RaiseElementLimit() { throw EGelloVMFatalException(kGelloVMElementLimit); }

void TGelloVM::RaiseStringLimit() { throw EGelloVMFatalException(kGelloVMStringLimit); }

void TGelloVM::ExecuteStep() {
  CountCycle();
  TGelloInstruction* instruction = Fetch();
  ++pc;
  instruction->execute(*this);
}

void TGelloVM::DebugStep() {
  if (vm_cycles >= FLimits.max_cycles) throw EGelloVMFatalException(kGelloVMCyclesExceeded);
  if (FStepping)
    SignalDebugEvent(gello_debug_step, nullptr);
  else if (GetBreakPoint(pc))
    SignalDebugEvent(gello_debug_breakpoint, nullptr);
  // The debugger may have ended the run while the machine waited.
  if (!Frunning) return;
  TGelloInstruction* instruction = Fetch();
  ++pc;
  ++vm_cycles;
  instruction->execute(*this);
  if (sp < sp_min) sp_min = sp;
}

TRef<IOCLAny> TGelloVM::RunThunk(std::int32_t address) {
  if (!Frunning) return nullptr;
  const std::uintptr_t here = NativeStackAddress();
  if (reentry_depth >= FLimits.max_reentry ||
      (FStackBase > here && FStackBase - here > kGelloVMNativeStackBudget))
    throw EGelloVMFatalException(kGelloVMRecursionLimit);
  const std::int32_t level = thunk_level;
  PushCall(pc);
  pc = address;
  ++thunk_level;
  ++reentry_depth;
  try {
    while (thunk_level != level && Frunning) {
      if (FStepping && FDebugStepping)
        DebugStep();
      else
        ExecuteStep();
    }
  } catch (...) {
    thunk_level = level;
    --reentry_depth;
    throw;
  }
  --reentry_depth;
  return std::move(thunk_result);
}

// ----------------------------------------------------------------------------------------------
// Debugging

void TGelloVM::SignalDebugEvent(TGelloVMDebugEventType event, const TRef<IOCLAny>& value) {
  // Only the machine thread of a debug run waits for the debugger.
  TDebugState* debug = FDebug.get();
  if (!debug || CurrentThreadId() != debug->thread.ThreadID()) return;
  FLastException = value;
  current_debug_event = event;
  {
    std::lock_guard<std::mutex> lock(FDebugLock);
    FPaused = true;
    FPausedPc = pc;
    FPausedSp = sp;
    FPausedFp = fp;
  }
  if (FDebugHook) FDebugHook(event);
  debug->debug_ready.release();
  debug->debug_continue.acquire();
  // The controller may be reading the stack: the machine goes on once it is done.
  std::lock_guard<std::mutex> lock(FDebugLock);
  FPaused = false;
}

void TGelloVM::LogMessage(const std::string& text, TGelloVMDebugEventType event) {
  if (!FDebug) return;
  SignalDebugEvent(event, TRef<IOCLAny>(TOCLString::CreateValued(text)));
}

TRef<IOCLAny> TGelloVM::NullCheckReport(const TRef<IRTTIClass>& expected, const std::string& message) {
  if (Fnull_checking) {
    TRef<IOCLAny> result = MakeUndefined(expected, message);
    ReportException(result);
    return result;
  }
  LogMessage(message, gello_debug_log_error);
  return nullptr;
}

void TGelloVM::SetDebugVar(const std::string& name, const TRef<IOCLAny>& value) {
  if (!FVMVars) return;
  TRef<IRTTIClass> varsClass = FVMVars->GetInstanceType();
  auto prop = MakeRef<TRTTIProperty>(name, value ? value->GetInstanceType() : nullptr);
  if (varsClass) varsClass->AddMember(prop);
  FVMVars->SetPropertyByName(name, TRef<IRTTIClassInstance>(value.get()));
  if (Fdebug_timing) TimingReport(name);
}

void TGelloVM::TimingReport(const std::string& name) {
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - FTimerSnap).count();
  // The steady clock's ticks stand for the processor cycles.
  const auto ticks = static_cast<std::int64_t>((now - FTimerSnap).count());
  LogMessage(Format(kGelloVMTimingFormat, {name, seconds, ticks}), gello_debug_log_information);
  FTimerSnap = std::chrono::steady_clock::now();
}

bool TGelloVM::GetBreakPoint(std::int32_t address) {
  std::lock_guard<std::mutex> lock(FDebugLock);
  return std::find(breakpoints.begin(), breakpoints.end(), address) != breakpoints.end();
}

void TGelloVM::SetBreakPoint(std::int32_t address, bool Value) {
  std::lock_guard<std::mutex> lock(FDebugLock);
  auto found = std::find(breakpoints.begin(), breakpoints.end(), address);
  if (Value && found == breakpoints.end()) breakpoints.push_back(address);
  if (!Value && found != breakpoints.end()) breakpoints.erase(found);
}

void TGelloVM::StartDebug(const TRef<IOCLAny>& Context, const TRef<IRTTIClassInstance>& Vars) {
  if (!executable) throw EGelloVMException(kGelloVMNoProgram);
  DebugStop();
  FVMVars = Vars;
  Prepare(Context);
  FTimed = false;
  sp_min = sp;
  auto debug = std::make_unique<TDebugState>(*this);
  debug->failed_run = TRef<IOCLAny>(TOCLAny::CreateNull("debug run failed"));
  FDebug = std::move(debug);
  FDebug->thread.Start();
}

void TGelloVM::DebugRun() {
  FDebug->debug_continue.acquire();
  SignalDebugEvent(gello_debug_begin, nullptr);
  FTimerSnap = std::chrono::steady_clock::now();
  TRef<IOCLAny> result;
  // The top of the debugger's thread: Run answers memory that ran out itself.
  if (RunKeepingFailure([&] {
        if (Frunning) result = Run(true);
      }))
    result = FDebug->failed_run;
  FLastResult = result;
  SignalDebugEvent(gello_debug_finish, nullptr);
  finished = true;
}

TGelloVMDebugEventType TGelloVM::DebugContinue(bool Stepping) {
  if (!FDebug) return gello_debug_finish;
  FStepping = Stepping;
  // After a wait that timed out the machine thread still runs on its last release. Once let go,
  // the stack is the machine's again, even before its thread is next scheduled.
  if (FDebug->last_wait_signalled) {
    {
      std::lock_guard<std::mutex> lock(FDebugLock);
      FPaused = false;
    }
    FDebug->debug_continue.release();
  }
  FDebug->last_wait_signalled = FDebug->debug_ready.try_acquire_for(FDebugWait);
  if (!FDebug->last_wait_signalled) return gello_debug_timeout;
  const TGelloVMDebugEventType event = current_debug_event;
  if (event != gello_debug_finish) return event;
  Frunning = false;
  FDebug->debug_continue.release();
  // The machine thread still reads the hand-shake on its way out: free it after it ends.
  FDebug->thread.WaitFor();
  FDebug.reset();
  return gello_debug_finish;
}

void TGelloVM::DebugStop() {
  if (FDebug) {
    Frunning = false;
    while (FDebug) DebugContinue(false);
  }
  Reset();
}

}  // namespace halyard
