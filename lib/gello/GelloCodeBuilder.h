// The GELLO code builder: turns the class-model tree of a compiled program into the flat
// instruction array the machine runs, with its method table and debug table.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "gello/GelloCompileLimits.h"
#include "gello/GelloVMIntf.h"
#include "rtti/model/RttiSupport.h"

namespace halyard {

class IRTTIMethodCall;
class IRTTIPropertyRef;
class T_COLLECT;
class T_RESOLVABLE;

// Exact texts of the builder.
inline constexpr const char* kBuildNilExpression = "build_expr expression cannot be nil.";
inline constexpr const char* kBuildUnresolvedMethod = "unresolved method - ";
inline constexpr const char* kBuildUnimplementedCall =
    "unimplemented method call (vmt = 0 and no method thunk)";
inline constexpr const char* kBuildUnimplementedProperty = "unimplemented property reference";
inline constexpr const char* kBuildUndefinedCollectionOp = "undefined collection operator ";
inline constexpr const char* kBuildUndefinedValue = "undefined value ";
inline constexpr const char* kBuildBadLiteral = "bad literal value: ";
inline constexpr const char* kBuildNestedTooDeeply =
    "expression nested too deeply (more than %d levels)";
// How deep expressions may nest (call arguments, bodies, parentheses, conditionals, tuples,
// literals): each level is a few native frames of the builder, so a thread with a 1 MB stack
// builds any program the bound lets through. Chains of one operator are built in a loop and do
// not count.
inline constexpr int kGelloMaxBuildDepth = 256;
// The name a rule reads its package by: the load of null, never a variable.
inline constexpr const char* kPackagePropertyName = "Package";
// The name of the main block's method, and of the local every frame has.
inline constexpr const char* kMainBlockName = "$MAINBLOCK$";
inline constexpr const char* kSelfName = "Self";

// A compiled program: the main block first, then every GELLO method it calls, each once, with
// calls to methods compiled later chained through their offsets and patched when the method is
// built. One builder serves one Load; afterwards nothing changes it, so machines share it.
class TGelloVMExecutable : public TebInterfacedObject, public virtual IGelloVMExecutable {
 public:
  TGelloVMExecutable();
  ~TGelloVMExecutable() override;

  // IGelloVMExecutable
  void DumpCode(TStringList& sl) override;
  TMethodDetail* find_method(std::int32_t addr) override;
  const TVMExecutableCode& Getcode() override { return Fcode; }
  std::int32_t Getcode_pc() override { return code_pc; }
  TRef<IRTTIDebugInfoList> Getdebuginfo() override { return Fdebuginfo; }
  // Raises EGelloVMBuildException for a tree it cannot compile; what was emitted stays.
  void Load(const TRef<IRTTIGlobals>& AGlobals, bool FastOptimizations) override;
  // The clock the next Load spends: that of the rule's compile when there is one, else the
  // thread's rule clock while a TGelloRuleClockScope holds one, else its own.
  void SetRuleDeadline(const TGelloDeadline& deadline) { FRuleDeadline = deadline; }

  // The value of a constant expression, built now. Null for a null literal or a kind without
  // value; EGelloVMBuildException "bad literal value: " for what is no constant form. While a
  // program loads, a constant let of a tuple, a collection or a conditional is built once and
  // that one value stands at every reference to it, as a let made at run time does.
  static TRef<IOCLAny> build_literal(const TRef<IRTTIValue>& value,
                                     const TRef<IRTTIClass>& formaltype) {
    return build_literal_at(value, formaltype, 0);
  }

  // The method table, the main block first.
  const std::vector<std::unique_ptr<TMethodDetail>>& Methods() const { return methods; }
  // The method of the first entry of the table with that name (case-sensitive), or null.
  TRef<IRTTIMethod> FindPropertyThunk(const std::string& Name);
  // Whether the bodies of select, collect and sortedBy get fast forms where they have one.
  bool FastOptimization() const { return fast_optimization; }

 private:
  // Appends the instruction and answers it, still owned by the code.
  template <class TInstruction>
  TInstruction* emit_instruction(std::unique_ptr<TInstruction> instruction);
  void add_debuginfo(const TRef<IRTTIElement>& element);
  // Every local is kept (for the debugger) and found by name at once: the latest of a name wins.
  void add_local(const TRef<IRTTIProperty>& p) {
    locals.push_back(p);
    latest_locals[p->GetName()] = p;
  }
  void clear_locals() {
    locals.clear();
    latest_locals.clear();
  }
  void alloc_local(const TRef<IRTTIProperty>& p);
  TRef<IRTTIProperty> find_local_by_name(const std::string& name) const;
  void clear_code();

  // `detail` is given only in tail position of a method body.
  static TRef<IOCLAny> build_literal_at(const TRef<IRTTIValue>& value,
                                        const TRef<IRTTIClass>& formaltype, int depth);
  // Each nested expression passes here: the depth bound, then build_node.
  void build_expr(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected,
                  TMethodDetail* detail);
  void build_node(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected,
                  TMethodDetail* detail);
  void build_statements(const TRef<IRTTIValue>& x, TMethodDetail* detail);
  void build_method_call(const TRef<IRTTIValue>& x, TMethodDetail* detail);
  // One call of a chain; `targetBuilt`: its receiver's value is on the stack already.
  void build_call(const TRef<IRTTIMethodCall>& mc, TMethodDetail* detail, bool targetBuilt);
  bool build_cast_property(const TRef<IRTTIValue>& x);
  void build_property_ref(const TRef<IRTTIValue>& x);
  TRef<IRTTIProperty> ReferencedProperty(const TRef<IRTTIPropertyRef>& P,
                                         const TRef<IRTTIClass>& objectClass);
  void build_property_read(const TRef<IRTTIProperty>& prop, const TRef<IRTTIClass>& objectClass,
                           const TRef<IRTTIClass>& resultClass);
  void build_conditional(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected, TMethodDetail* detail);
  void build_tuple(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected);
  void build_collection_method(const TRef<IRTTIValue>& x);
  void build_native_call(const std::string& name, std::int32_t vmtindex, int n,
                         const TRef<IRTTIClass>& objclass, const TRef<IRTTIClass>& resultclass);
  // After a call without arguments: lets a select or collect right before it answer the call.
  void ask_of_result(const std::string& name);
  // After a collect: lets a select that ends its source (at `sourceEnd`) hand it its elements.
  void collect_from_select(std::int32_t sourceEnd, T_COLLECT* collect);
  // Emits `instruction` as a call of `method`, linked to its entry or to the chain waiting for it.
  void link_call(const TRef<IRTTIMethod>& method, const TRef<IRTTIClass>& objclass,
                 std::unique_ptr<T_RESOLVABLE> instruction);
  void build_pending_methods();

  TVMExecutableCode Fcode;
  std::int32_t code_pc = 0;
  TRef<IRTTIDebugInfoList> Fdebuginfo;
  bool fast_optimization = false;
  TRef<IRTTIGlobals> globals;
  std::int32_t frame_max = 0;
  std::int32_t frame_size = 0;
  int build_depth = 0;  // build_expr levels open
  // The build's clock: its deadline, and expressions until the next reading.
  std::chrono::steady_clock::time_point build_deadline;
  std::int32_t build_countdown = 0;
  TGelloDeadline FRuleDeadline;
  std::vector<TRef<IRTTIProperty>> locals;
  std::unordered_map<std::string, TRef<IRTTIProperty>> latest_locals;
  // "Self" of the method being built: the target of a call without one.
  TRef<IRTTIProperty> self_local;
  std::vector<std::unique_ptr<TMethodDetail>> methods;
  std::vector<TMethodDetail*> unresolved_methods;
  std::int32_t scope_id = 0;
};

}  // namespace halyard
