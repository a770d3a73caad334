// The machine under a debugger: the thread that runs a debug run, one named row of the stack
// view (TGelloVMStackDetail) and the read-only sequence through which a debugger reads the
// stack (TGelloVMStackFramesAdapter, the machine's VMStack).
#pragma once

#include <string>

#include "core/Thread.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLCollections.h"

namespace halyard {

class TGelloVM;

// Exact texts of the stack view.
inline constexpr const char* kGelloVMStackNoAdd = "can't Add to VM stack stack adapter";
inline constexpr const char* kGelloVMStackNoSetCount = "can't SetCount on VM stack stack adapter";
inline constexpr const char* kGelloVMStackNoSetElements = "can't SetElements on VM stack stack adapter";

// Runs the machine's debug run and ends when it returns.
class TGelloVMDebugThread final : public TThread {
 public:
  explicit TGelloVMDebugThread(TGelloVM& machine) : TThread(true), vm(machine) {}
  ~TGelloVMDebugThread() override { TerminateAndWait(); }

 protected:
  void Execute() override;

 private:
  TGelloVM& vm;
};

class IGelloVMStackDetail : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("3E1B7C52-8A6D-4F0E-B2C9-5D47A1E6F083");
  static constexpr std::string_view kInterfaceName = "IGelloVMStackDetail";
  virtual std::string GetName() = 0;
  virtual TRef<IRTTIClassInstance> GetValue() = 0;
};

// A row of the stack view: a label and the value shown, which may be null. It answers for its
// value: text, class, JSON, properties and the value's interfaces. With a null value it prints
// "<null>", is of class "System::Any", gives a JSON null and has no properties.
class TGelloVMStackDetail final : public TOCLAny, public virtual IGelloVMStackDetail {
 public:
  static TRef<TGelloVMStackDetail> CreateValued(const std::string& name,
                                                const TRef<IRTTIClassInstance>& value);

  std::string GetName() override { return FName; }
  TRef<IRTTIClassInstance> GetValue() override { return FValue; }

  TRef<IJSONValue> GetasCompactJSON() override;
  std::string GetasString() override;
  TRef<IRTTIClassInstance> GetPropertyByName(const std::string& name) override;
  TRef<IRTTIClassInstance> GetPropertyValue(int index) override;
  int GetPropertyCount() override;
  void SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) override;
  void SetPropertyValue(int index, const TRef<IRTTIClassInstance>& value) override;
  TRef<IJSONValue> impliedJSON(bool explicitType) override;
  // The detail's own interfaces first, then those of its value; null when neither has it.
  TRef<IInterface> QueryInterface(const TInterfaceID& guid);

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;

 private:
  std::string FName;
  TRef<IRTTIClassInstance> FValue;
};

// The stack view of a machine: every GetCount rebuilds the rows from the machine's stack, newest
// frame first; GetElements reads the rows of the last rebuild. A reader asks for the count first.
class TGelloVMStackFramesAdapter final : public TOCLSequence {
 public:
  // The machine owns the adapter; the reference back is not counted, and the machine detaches
  // it when it goes, so a view kept longer shows no rows.
  explicit TGelloVMStackFramesAdapter(TGelloVM& machine);
  void Detach() { FGelloVM = nullptr; }

  int GetCount() override;
  void SetCount(int value) override;
  using TOCLSequence::Add;
  void Add(const TRef<IOCLAny>& value) override;
  void Add(const TRef<IRTTIClassInstance>& value) override;
  TRef<IOCLAny> GetItems(int index) override;
  TRef<IRTTIClassInstance> GetElements(int index) override;
  void SetElements(int index, const TRef<IRTTIClassInstance>& value) override;
  void SetItems(int index, const TRef<IOCLAny>& value) override;

 private:
  TRef<TOCLSequence> FStackTrace;
  TGelloVM* FGelloVM;
};

}  // namespace halyard
