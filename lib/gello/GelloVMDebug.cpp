// The machine under a debugger: the debug thread, the rows of the stack view and the adapter
// that rebuilds them, and the machine's walk over its frames.
#include "gello/GelloVMDebug.h"

#include <mutex>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "gello/GelloVM.h"
#include "json/JSONValues.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RttiSupport.h"

namespace halyard {

// Turns a machine's stack into labelled rows that a debugger can read by index. The adapter's
// GetCount has BuildStackTrace walk the frames from the newest to the oldest and fill an inner
// sequence; GetItems and GetElements then read that snapshot. Each row pairs a label with a value
// and passes questions about text, class, JSON and properties on to the value. The walk and a
// debugger may be on different threads, so the controller side reads the stack under the debug
// lock and only while the machine is paused.
void TGelloVMDebugThread::Execute() { vm.DebugRun(); }

// ----------------------------------------------------------------------------------------------
// Stack detail

TRef<TGelloVMStackDetail> TGelloVMStackDetail::CreateValued(const std::string& name,
                                                            const TRef<IRTTIClassInstance>& value) {
  auto detail = MakeRef<TGelloVMStackDetail>();
  detail->FName = name;
  detail->FValue = value;
  return detail;
}

TRef<IJSONValue> TGelloVMStackDetail::GetasCompactJSON() {
  if (!FValue) return TRef<IJSONValue>(MakeRef<TJSONNull>().get());
  return FValue->GetasCompactJSON();
}

std::string TGelloVMStackDetail::GetasString() { return FValue ? FValue->GetasString() : "<null>"; }

TRef<IRTTIClass> TGelloVMStackDetail::DoGetInstanceType() {
  if (FValue) return FValue->GetInstanceType();
  return OCLSystemClass(&TOCLSystemClasses::Any);
}

// A null value has no properties: reads answer null, writes are dropped.
TRef<IRTTIClassInstance> TGelloVMStackDetail::GetPropertyByName(const std::string& name) {
  return FValue ? FValue->GetPropertyByName(name) : nullptr;
}

TRef<IRTTIClassInstance> TGelloVMStackDetail::GetPropertyValue(int index) {
  return FValue ? FValue->GetPropertyValue(index) : nullptr;
}

int TGelloVMStackDetail::GetPropertyCount() { return FValue ? FValue->GetPropertyCount() : 0; }

void TGelloVMStackDetail::SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) {
  if (FValue) FValue->SetPropertyByName(name, value);
}

void TGelloVMStackDetail::SetPropertyValue(int index, const TRef<IRTTIClassInstance>& value) {
  if (FValue) FValue->SetPropertyValue(index, value);
}

TRef<IJSONValue> TGelloVMStackDetail::impliedJSON(bool explicitType) {
  if (!FValue) return TRef<IJSONValue>(MakeRef<TJSONNull>().get());
  return FValue->impliedJSON(explicitType);
}

// The row is asked first, so an interface that both have is answered by the row. GetValue still
// reaches the value itself.
TRef<IInterface> TGelloVMStackDetail::QueryInterface(const TInterfaceID& guid) {
  TRef<IInterface> self(static_cast<IGelloVMStackDetail*>(this));
  if (guid.Supports(self.get())) return self;
  return QueryOCLInterface(TRef<IInterface>(FValue.get()), guid);
}

// ----------------------------------------------------------------------------------------------
// Stack frames adapter

namespace {

// Null while there is no class registry; the adapter is then constructed with a null class.
TRef<IRTTIClass> GelloStackViewClass() {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->SystemClasses.Collection : nullptr;
}

}  // namespace

TGelloVMStackFramesAdapter::TGelloVMStackFramesAdapter(TGelloVM& machine)
    : TOCLSequence(GelloStackViewClass()), FStackTrace(MakeRef<TOCLSequence>()), FGelloVM(&machine) {}

// Each call makes a new snapshot, so indexes from an earlier count may no longer fit. Clearing
// here matters once the machine has detached: nothing else would then remove the old rows.
int TGelloVMStackFramesAdapter::GetCount() {
  FStackTrace->Clear();
  if (FGelloVM) FGelloVM->BuildStackTrace(*FStackTrace);
  return FStackTrace->GetCount();
}

// Reads the last snapshot without a rebuild, so rows stay consistent while a reader steps through
// them. Before the first GetCount there are none.
TRef<IOCLAny> TGelloVMStackFramesAdapter::GetItems(int index) { return FStackTrace->GetItems(index); }

TRef<IRTTIClassInstance> TGelloVMStackFramesAdapter::GetElements(int index) {
  return TRef<IRTTIClassInstance>(GetItems(index).get());
}

// These refusals guard the adapter only. The walk adds its rows to the inner FStackTrace, whose
// own Add still works.
void TGelloVMStackFramesAdapter::SetCount(int) { throw EOCLException(kGelloVMStackNoSetCount); }
void TGelloVMStackFramesAdapter::Add(const TRef<IOCLAny>&) { throw EOCLException(kGelloVMStackNoAdd); }
void TGelloVMStackFramesAdapter::Add(const TRef<IRTTIClassInstance>&) {
  throw EOCLException(kGelloVMStackNoAdd);
}
void TGelloVMStackFramesAdapter::SetElements(int, const TRef<IRTTIClassInstance>&) {
  throw EOCLException(kGelloVMStackNoSetElements);
}
void TGelloVMStackFramesAdapter::SetItems(int, const TRef<IOCLAny>&) {
  throw EOCLException(kGelloVMStackNoSetElements);
}

// ----------------------------------------------------------------------------------------------
// The walk over the frames

namespace {

// A missing detail or method gives an empty name, which leaves a text such as "+10".
std::string GelloStackMethodName(const TMethodDetail* detail) {
  return detail && detail->method ? detail->method->GetName() : std::string();
}

void GelloStackRow(TOCLSequence& trace, const std::string& name, const TRef<IOCLAny>& value) {
  trace.Add(TRef<IOCLAny>(static_cast<IOCLAny*>(
      TGelloVMStackDetail::CreateValued(name, TRef<IRTTIClassInstance>(value.get())).get())));
}

void GelloStackTextRow(TOCLSequence& trace, const std::string& name, const std::string& text) {
  GelloStackRow(trace, name, TRef<IOCLAny>(OCLNewString(text).get()));
}

// "<slot>: <local>" when the method has a local at that frame position, else "<slot>:".
std::string GelloStackSlotName(const TMethodDetail* detail, std::int32_t slot, std::int32_t frame) {
  // Locals are looked up by their distance from the frame slot: slot 12 in frame 10 asks for local
  // 2, and slot 8 asks for -2.
  TRef<IRTTIProperty> local = detail ? detail->find_local(slot - frame) : nullptr;
  if (local) return Format("%d: %s", {slot, local->GetName()});
  return Format("%d:", {slot});
}

}  // namespace

void TGelloVM::BuildStackTrace(TOCLSequence& trace) {
  trace.Clear();
  // The lock stays unlocked unless the caller is on the controller side; then it is held until the
  // walk returns. A machine that is not paused leaves the trace empty.
  std::unique_lock<std::mutex> lock(FDebugLock, std::defer_lock);
  if (ControllerSide()) {
    lock.lock();
    if (!FPaused) return;
  }
  IGelloVMExecutable* program = executable.get();
  auto methodOf = [program](std::int32_t address) -> TMethodDetail* {
    return program ? program->find_method(address) : nullptr;
  };
  // For the newest frame the method comes from pc; for older ones it comes from the return address
  // stored in the frame above.
  std::int32_t f = fp;
  std::int32_t a = sp;
  std::int32_t b = pc;
  TMethodDetail* m = methodOf(b);
  // A frame pointer outside the stack (a run that has not entered its block yet) ends the walk,
  // as do links that do not lead downwards.
  while (f > 0 && f <= sp) {
    // Slots above the frame slot, from the top down. A slot that is neither a local nor an object,
    // but has a non-zero control word, is shown as a return address.
    for (; a > f; --a) {
      TRef<IOCLAny> slot = _stack(a);
      const std::int32_t control = callstack[static_cast<std::size_t>(a)];
      if (m && m->find_local(a - f)) {
        GelloStackRow(trace, GelloStackSlotName(m, a, f), slot);
      } else if (slot || control == 0) {
        GelloStackRow(trace, Format("%d:", {a}), slot);
      } else {
        // A thunk's return address.
        TMethodDetail* holder = methodOf(control);
        const std::int32_t offset = holder ? b - holder->entry_addr : b;
        GelloStackTextRow(trace, Format("%d: [retThunk]", {a}),
                          Format("%s+%d", {GelloStackMethodName(m), offset}));
      }
    }
    // The frame slot holds the caller's frame and the slot below it the return address. With f =
    // 10 and callstack[10] = 4, the rows are "10: [frame]" with "--> stack[4]", then "9:
    // [return]".
    const std::int32_t savedFrame = callstack[static_cast<std::size_t>(f)];
    GelloStackTextRow(trace, Format("%d: [frame]", {f}), Format("--> stack[%d]", {savedFrame}));
    if (f < 1) break;
    b = callstack[static_cast<std::size_t>(f - 1)];
    TMethodDetail* r = methodOf(b);
    std::string returnText;
    if (r) {
      // An address of 130 in a method entered at 120 reads as the name followed by "+10".
      returnText = Format("%s+%d", {GelloStackMethodName(r), b - r->entry_addr});
    } else {
      TRef<IRTTIDebugInfo> entry;
      TRef<IRTTIDebugInfoList> table = program ? program->Getdebuginfo() : nullptr;
      // Outside any method, takes the first entry in table order at or above the address: for 42
      // and entries 30, 45, 60 that is 45. Without one the bare address is shown.
      for (int i = 0; table && i < table->Count() && !entry; ++i) {
        TRef<IRTTIDebugInfo> item = table->GetItems(i);
        if (item && item->GetAddress() >= b) entry = item;
      }
      returnText = entry ? Format("%d (%s:%d)", {b, entry->GetSourceURI(), entry->GetSourceY()})
                         : Format("%d", {b});
    }
    GelloStackTextRow(trace, Format("%d: [return]", {f - 1}), returnText);
    a = f - 2;
    if (m) {
      TRef<IRTTIElementList> params = m->method ? m->method->GetParams() : nullptr;
      // One slot more than the declared parameters. With f = 10 and two parameters, slots 8, 7 and
      // 6 are listed and a ends at 5, where the caller's slots begin. Without a method, a stays at
      // f - 2 and those slots are listed with the caller's.
      const std::int32_t count = (params ? params->GetCount() : 0) + 1;
      for (std::int32_t k = 0; k < count && a >= 0; ++k, --a)
        GelloStackRow(trace, GelloStackSlotName(m, a, f), _stack(a));
    }
    // Each step must go to a lower frame, otherwise a damaged or circular link would keep the walk
    // running forever.
    if (savedFrame >= f) break;
    f = savedFrame;
    m = r;
  }
}

}  // namespace halyard
