// The machine under a debugger: the hand-over driven event by event through a hook that holds
// the machine thread, the timeout route, the stack view with named slots, and the rows of the
// view with and without a value.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "GelloVMProgram.h"
#include "gello/GelloVM.h"
#include "gello/GelloVMDebug.h"
#include "gello/GelloVMInstructions.h"
#include "json/JSONValues.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Holds the machine thread at every debug event until the test lets it through, so the test
// knows where the machine stands without sleeping.
class TDebugGate {
 public:
  TGelloVMDebugHook Hook() {
    return [this](TGelloVMDebugEventType event) {
      std::unique_lock<std::mutex> lock(FLock);
      FArrived.push_back(event);
      const std::size_t mine = FArrived.size();
      FChanged.notify_all();
      FChanged.wait(lock, [&] { return FReleased >= mine; });
    };
  }
  // Waits (bounded) until the machine holds at its `count`-th event; answers that event.
  TGelloVMDebugEventType WaitHeld(std::size_t count) {
    std::unique_lock<std::mutex> lock(FLock);
    const bool arrived =
        FChanged.wait_for(lock, std::chrono::seconds(10), [&] { return FArrived.size() >= count; });
    EXPECT_TRUE(arrived) << "the machine did not reach event " << count;
    return arrived ? FArrived[count - 1] : gello_debug_timeout;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(FLock);
    ++FReleased;
    FChanged.notify_all();
  }
  std::size_t Arrived() {
    std::lock_guard<std::mutex> lock(FLock);
    return FArrived.size();
  }
  // Lets every held or later event through (for tear-down).
  void Open() {
    std::lock_guard<std::mutex> lock(FLock);
    FReleased = static_cast<std::size_t>(-1);
    FChanged.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<TGelloVMDebugEventType> FArrived;
  std::size_t FReleased = 0;
};

TRef<IOCLAny> DebugStr(const std::string& text) { return TRef<IOCLAny>(OCLNewString(text)); }

std::string DebugShow(const TRef<IRTTIClassInstance>& value) {
  return value ? value->GetasString() : std::string("<null>");
}

TRef<IRTTIProperty> DebugLocal(const std::string& name, std::int32_t address) {
  auto local = MakeRef<TRTTIProperty>(name, nullptr);
  local->SetPropertyAddress(address);
  return TRef<IRTTIProperty>(local.get());
}

class GelloVMDebug : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOCL();
    CreateOCLRegistry();
    VM = MakeRef<TGelloVM>();
  }
  void TearDown() override {
    Gate.Open();
    VM = nullptr;
    ReleaseOCLRegistry();
  }

  // One event through the hook: the first DebugContinue times out while the machine is held at
  // the event, the test looks at the machine, lets it go, and the second call answers the event.
  TGelloVMDebugEventType Drive(bool stepping, std::size_t eventNumber, std::int32_t* heldPc = nullptr) {
    VM->SetDebugWait(std::chrono::milliseconds(1));
    EXPECT_EQ(VM->DebugContinue(stepping), gello_debug_timeout);
    const TGelloVMDebugEventType held = Gate.WaitHeld(eventNumber);
    if (heldPc) *heldPc = VM->Get_pc();
    Gate.Release();
    VM->SetDebugWait(std::chrono::seconds(10));
    const TGelloVMDebugEventType answered = VM->DebugContinue(stepping);
    EXPECT_EQ(answered, held);
    // The machine stays at the answered event until the next call: it was released once.
    EXPECT_EQ(Gate.Arrived(), eventNumber);
    return answered;
  }

  TDebugGate Gate;
  TRef<TGelloVM> VM;
};

TEST_F(GelloVMDebug, BreakpointThreeStepsAndFinishThroughTheHook) {
  auto program = MakeRef<TGelloVMTestProgram>();
  program->Emit<T_ENTER>(0);
  program->Emit<T_SCONST>("a");  // 1
  program->Emit<T_SCONST>("b");  // 2
  program->Emit<T_STL>(-2);      // 3
  program->Emit<T_STL>(-2);      // 4
  program->Emit<T_LDL>(-2);      // 5
  program->Emit<T_EXIT>(1);
  VM->LoadExecutable(program);
  VM->SetBreakPoint(2, true);
  VM->SetDebugHook(Gate.Hook());
  VM->StartDebug(DebugStr("ctx"), nullptr);

  struct Expected {
    TGelloVMDebugEventType event;
    std::int32_t pc;
  } steps[] = {
      {gello_debug_begin, 0}, {gello_debug_breakpoint, 2}, {gello_debug_step, 3},
      {gello_debug_step, 4},  {gello_debug_step, 5},       {gello_debug_finish, -1},
  };
  std::size_t number = 0;
  for (const Expected& step : steps) {
    SCOPED_TRACE(number);
    std::int32_t pc = 0;
    // The flag of the call that releases the machine decides how it goes on: it runs to the
    // breakpoint, then single-steps three times, then runs to the end.
    const bool stepping = number >= 2 && number <= 4;
    EXPECT_EQ(Drive(stepping, ++number, &pc), step.event);
    if (step.event != gello_debug_finish) { EXPECT_EQ(pc, step.pc); }
  }
  EXPECT_EQ(DebugShow(TRef<IRTTIClassInstance>(VM->GetLastResult().get())), "a");
  EXPECT_FALSE(VM->Getrunning());
  // The thread is gone: no wait, no event.
  EXPECT_EQ(VM->DebugContinue(false), gello_debug_finish);
}

TEST_F(GelloVMDebug, ContinueWithoutADebugThreadAnswersFinish) {
  EXPECT_EQ(VM->DebugContinue(false), gello_debug_finish);
  EXPECT_EQ(VM->DebugContinue(true), gello_debug_finish);
}

TEST_F(GelloVMDebug, StopWhileTheMachineIsHeldEndsTheRun) {
  auto program = MakeRef<TGelloVMTestProgram>();
  program->Emit<T_ENTER>(0);
  program->Emit<T_BRUN>(1);  // endless
  VM->LoadExecutable(program);
  VM->SetDebugHook(Gate.Hook());
  VM->StartDebug(nullptr, nullptr);
  EXPECT_EQ(Drive(true, 1), gello_debug_begin);
  EXPECT_EQ(Drive(true, 2), gello_debug_step);
  // Held at the next step, with the controller's last wait timed out.
  VM->SetDebugWait(std::chrono::milliseconds(1));
  EXPECT_EQ(VM->DebugContinue(true), gello_debug_timeout);
  Gate.WaitHeld(3);
  Gate.Open();
  VM->SetDebugWait(std::chrono::seconds(10));
  VM->DebugStop();
  EXPECT_EQ(VM->Get_sp(), -1);
  EXPECT_EQ(VM->DebugContinue(false), gello_debug_finish);
}

TEST_F(GelloVMDebug, BreakpointsAndTheStackAreSafeToTouchDuringAFreeRun) {
  auto program = MakeRef<TGelloVMTestProgram>();
  program->Emit<T_ENTER>(1);
  program->Emit<T_SCONST>("a");  // 1
  program->Emit<T_STL>(1);       // 2
  program->Emit<T_BRUN>(1);      // 3: endless
  VM->LoadExecutable(program);
  VM->StartDebug(DebugStr("ctx"), nullptr);
  VM->SetDebugWait(std::chrono::seconds(10));
  ASSERT_EQ(VM->DebugContinue(false), gello_debug_begin);
  // Released without a wait: the machine runs free while the controller works.
  VM->SetDebugWait(std::chrono::milliseconds(1));
  ASSERT_EQ(VM->DebugContinue(false), gello_debug_timeout);
  for (int round = 0; round < 2000; ++round) {
    VM->SetBreakPoint(7, round % 2 == 0);
    EXPECT_EQ(VM->GetBreakPoint(7), round % 2 == 0);
    // The stack is the machine's while it runs: the view has no rows, a slot reads as nothing.
    EXPECT_EQ(VM->GetVMStack()->GetCount(), 0);
    EXPECT_FALSE(VM->Get_stack(0));
    VM->Get_pc();
    VM->Get_sp();
    VM->Get_sp_min();
  }
  // A breakpoint the machine then meets: it waits there and its stack can be read.
  VM->SetBreakPoint(2, true);
  VM->SetDebugWait(std::chrono::seconds(10));
  ASSERT_EQ(VM->DebugContinue(false), gello_debug_breakpoint);
  EXPECT_EQ(VM->Get_pc(), 2);
  EXPECT_GT(VM->GetVMStack()->GetCount(), 0);
  EXPECT_EQ(DebugShow(TRef<IRTTIClassInstance>(VM->Get_stack(0).get())), "ctx");
  VM->DebugStop();
  EXPECT_EQ(VM->DebugContinue(false), gello_debug_finish);
}

// main (locals: x at 1, Self at -2): x := 'xv'; f('self', 'argv')
// f (locals: y at 1, a at -2, Self at -3): y := 'yv'; Self
TEST_F(GelloVMDebug, StackViewNamesSlotsFramesAndReturns) {
  auto program = MakeRef<TGelloVMTestProgram>();
  program->Emit<T_ENTER>(1);
  program->Emit<T_SCONST>("xv");
  program->Emit<T_STL>(1);
  program->Emit<T_SCONST>("self");
  program->Emit<T_SCONST>("argv");
  program->Emit<T_CALL>(7);  // 5
  program->Emit<T_EXIT>(1);
  program->Emit<T_ENTER>(1);  // 7
  program->Emit<T_SCONST>("yv");
  program->Emit<T_STL>(1);
  program->Emit<T_LDL>(-3);  // 10
  program->Emit<T_EXIT>(2);
  TMethodDetail& mainDetail = program->AddMethod(0, 7);
  mainDetail.method = MakeRef<TRTTIMethod>("main");
  mainDetail.add_locals({DebugLocal("x", 1), DebugLocal("Self", -2)});
  auto params = MakeRef<TRTTIElementList>();
  params->Add(MakeRef<TRTTIElement>("a"));
  TMethodDetail& f = program->AddMethod(7, 12);
  f.method = MakeRef<TRTTIMethod>("f", nullptr, params);
  f.add_locals({DebugLocal("y", 1), DebugLocal("a", -2), DebugLocal("Self", -3)});
  VM->LoadExecutable(program);
  VM->SetBreakPoint(10, true);
  VM->SetDebugHook(Gate.Hook());
  VM->StartDebug(DebugStr("ctx"), nullptr);
  EXPECT_EQ(Drive(false, 1), gello_debug_begin);
  EXPECT_EQ(Drive(false, 2), gello_debug_breakpoint);

  TRef<IRTTICollectionInstance> view = VM->GetVMStack();
  ASSERT_TRUE(view);
  std::vector<std::string> rows;
  const int count = view->GetCount();
  for (int i = 0; i < count; ++i) {
    TRef<IGelloVMStackDetail> row = Supports<IGelloVMStackDetail>(view->GetElements(i));
    ASSERT_TRUE(row);
    rows.push_back(row->GetName() + " = " + DebugShow(row->GetValue()));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"8: y = yv", "7: [frame] = --> stack[2]",
                                            "6: [return] = main+6", "5: a = argv", "4: Self = self",
                                            "3: x = xv", "2: [frame] = --> stack[0]",
                                            "1: [return] = -1", "0: Self = ctx"}));

  Gate.Open();
  for (int call = 0; call < 100 && VM->DebugContinue(false) != gello_debug_finish; ++call) {
  }
  EXPECT_EQ(DebugShow(TRef<IRTTIClassInstance>(VM->GetLastResult().get())), "self");
  // Idle: no frames, no rows.
  EXPECT_EQ(view->GetCount(), 0);
}

TEST_F(GelloVMDebug, StackViewRefusesChangesAndHoldsNoRowsBeforeItsFirstCount) {
  auto view = MakeRef<TGelloVMStackFramesAdapter>(*VM);
  // Rows come only from a count: reading one before raises the list's index error.
  ExpectRaises<EListError>([&] { view->GetElements(0); }, "List index out of bounds (0)");
  ExpectRaises<EOCLException>([&] { view->Add(DebugStr("x")); }, kGelloVMStackNoAdd);
  ExpectRaises<EOCLException>([&] { view->SetCount(1); }, kGelloVMStackNoSetCount);
  ExpectRaises<EOCLException>([&] { view->SetElements(0, nullptr); }, kGelloVMStackNoSetElements);
  EXPECT_EQ(view->GetInstanceType().get(), OCLSystemClass(&TOCLSystemClasses::Collection).get());

  // A view kept past its machine shows nothing instead of reading a machine that is gone.
  TRef<IRTTICollectionInstance> kept = VM->GetVMStack();
  VM = nullptr;
  EXPECT_EQ(kept->GetCount(), 0);
}

TEST_F(GelloVMDebug, StackDetailAnswersForItsValueOrForNothing) {
  TRef<TGelloVMStackDetail> empty = TGelloVMStackDetail::CreateValued("0:", nullptr);
  EXPECT_EQ(empty->GetasString(), "<null>");
  EXPECT_EQ(empty->GetInstanceType().get(), OCLSystemClass(&TOCLSystemClasses::Any).get());
  EXPECT_EQ(empty->GetasCompactJSON()->GetJSONType(), jt_null);
  EXPECT_EQ(empty->impliedJSON(true)->GetJSONType(), jt_null);
  // No properties, and writes go nowhere instead of reaching a null value.
  EXPECT_FALSE(empty->GetPropertyByName("size"));
  EXPECT_FALSE(empty->GetPropertyValue(0));
  EXPECT_EQ(empty->GetPropertyCount(), 0);
  empty->SetPropertyByName("size", nullptr);
  empty->SetPropertyValue(0, nullptr);
  EXPECT_FALSE(empty->QueryInterface(InterfaceIdOf<IOCLString>()));
  EXPECT_TRUE(empty->QueryInterface(InterfaceIdOf<IGelloVMStackDetail>()));

  TRef<IOCLAny> text = DebugStr("abc");
  TRef<TGelloVMStackDetail> shown =
      TGelloVMStackDetail::CreateValued("3: x", TRef<IRTTIClassInstance>(text.get()));
  EXPECT_EQ(shown->GetName(), "3: x");
  EXPECT_EQ(shown->GetasString(), "abc");
  EXPECT_EQ(shown->GetInstanceType().get(), text->GetInstanceType().get());
  TRef<IInterface> asString = shown->QueryInterface(InterfaceIdOf<IOCLString>());
  ASSERT_TRUE(asString);
  EXPECT_EQ(InterfaceToObject(asString.get()), InterfaceToObject(text.get()));
}

}  // namespace
}  // namespace halyard
