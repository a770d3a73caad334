// The call, member-access and construction instructions of the GELLO machine: native calls by
// slot, bound thunks, external method bodies, properties, constructors and the factory, frames,
// GELLO calls (tail calls included) and lambdas.
#pragma once

#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <string>

#include "gello/GelloFast.h"
#include "gello/GelloVMInstructionsBase.h"
#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

class IRTTIPragma;

// Exact texts of these instructions.
inline constexpr const char* kGelloNullNativeCall = "null instance call to native method. ";
inline constexpr const char* kGelloUnsupportedNative = "unsupported native method. ";
inline constexpr const char* kGelloNativeException = "Native method exception: ";
inline constexpr const char* kGelloNullPropertySet = "null instance property set. ";
inline constexpr const char* kGelloFactoryWithoutImpl = "factory class without implementation. ";
inline constexpr const char* kGelloNullLambdaCall = "null lambda call. ";

// "Native method exception: <class>.<method> [<message>]": a native method's failure as the
// undefined value of its call.
std::string NativeExceptionMessage(const TRef<IRTTIClass>& objectClass, const std::string& methodName,
                                   const std::exception& error);

// Calls interface method `vmtindex` of the receiver (non-null) through the slot table of
// `objectClass`, else of the receiver's class, else of IOCLAny; a plain result cell becomes a new
// value. Failures of the method pass out.
TRef<IOCLAny> CallNativeBySlot(const TRef<IRTTIClass>& objectClass, std::int32_t vmtindex,
                               const TRef<IOCLAny>& receiver,
                               std::span<const TRef<IOCLAny>> arguments);

// Calls interface method `vmtindex` (the slot in the receiver interface's slot table, the three
// root slots counted) of the receiver with `nparams` arguments: … o a1 … an → … r.
class T_NATIVE_METHOD : public TGelloInstruction {
 public:
  T_NATIVE_METHOD(std::string methodName, std::int32_t nparams, std::int32_t vmtindex,
                  TRef<IRTTIClass> objectClass, TRef<IRTTIClass> resultClass)
      : MethodName(std::move(methodName)), nparams(nparams), vmtindex(vmtindex),
        ObjectClass(std::move(objectClass)), ResultClass(std::move(resultClass)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::string MethodName;
  std::int32_t nparams;
  std::int32_t vmtindex;
  TRef<IRTTIClass> ObjectClass;
  TRef<IRTTIClass> ResultClass;
  // The class a collection built from the argument is made as, where the compiler widened its
  // element class (gello/GelloBuiltCopy.h); null: the class the method gives it.
  TRef<IRTTIClass> CopyClass;
};

class T_NATIVE_0 final : public T_NATIVE_METHOD {
 public:
  T_NATIVE_0(std::string methodName, std::int32_t vmtindex, TRef<IRTTIClass> objectClass,
             TRef<IRTTIClass> resultClass)
      : T_NATIVE_METHOD(std::move(methodName), 0, vmtindex, std::move(objectClass),
                        std::move(resultClass)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_NATIVE_1 final : public T_NATIVE_METHOD {
 public:
  T_NATIVE_1(std::string methodName, std::int32_t vmtindex, TRef<IRTTIClass> objectClass,
             TRef<IRTTIClass> resultClass)
      : T_NATIVE_METHOD(std::move(methodName), 1, vmtindex, std::move(objectClass),
                        std::move(resultClass)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_NATIVE_2 final : public T_NATIVE_METHOD {
 public:
  T_NATIVE_2(std::string methodName, std::int32_t vmtindex, TRef<IRTTIClass> objectClass,
             TRef<IRTTIClass> resultClass)
      : T_NATIVE_METHOD(std::move(methodName), 2, vmtindex, std::move(objectClass),
                        std::move(resultClass)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

// The whole body of a method declared external: returns null to the caller.
class T_EXTERNAL_METHOD final : public TGelloInstruction {
 public:
  T_EXTERNAL_METHOD(TRef<IRTTIMethod> method, TRef<IRTTIPragma> pragma);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IRTTIMethod> method;
  std::int32_t nparams = 0;
  TRef<IRTTIPragma> pragma;
};

class T_HOST_METHOD_0 final : public TGelloInstruction {
 public:
  explicit T_HOST_METHOD_0(IRTTIMethod::TThunk methodThunk) : FMethodThunk(methodThunk) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  IRTTIMethod::TThunk FMethodThunk;
};

class T_HOST_GETTER final : public TGelloInstruction {
 public:
  explicit T_HOST_GETTER(TRTTIThunk_Getter getter) : FGetter(getter) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRTTIThunk_Getter FGetter;
};

// ResultClass is the override given, else the property's type; PropIntf its interface.
class T_PROPERTY_GET final : public TGelloInstruction {
 public:
  explicit T_PROPERTY_GET(TRef<IRTTIProperty> prop, TRef<IRTTIClass> resultClass = nullptr);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IRTTIProperty> Prop;
  const TInterfaceID* PropIntf = nullptr;
  TRef<IRTTIClass> ResultClass;

 private:
  // Whether ResultClass has an interface a value read is checked against.
  bool checks_class = false;
  // Whether the read is a cast folded into it (ResultClass given at creation): a value of the
  // property's class that is not of ResultClass answers as the cast does.
  bool casts = false;
  TFastPassedClass FPassedClass;
  TFastFieldLender FLender;
  TFastPartPlace FPlace;
};

class T_PROPERTY_SET final : public TGelloInstruction {
 public:
  explicit T_PROPERTY_SET(TRef<IRTTIProperty> prop) : Prop(std::move(prop)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IRTTIProperty> Prop;
};

// A new instance of a class fixed at build time; OCLClass and intf are chosen at creation
// (EAssertionFailed "Assertion failure" when no interface can be found).
class T_CONSTRUCTOR final : public TGelloInstruction {
 public:
  explicit T_CONSTRUCTOR(TRef<IRTTIClass> instanceClass);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IRTTIClass> InstanceClass;
  const TInterfaceID* intf = nullptr;
  const TRTTIInstanceFactory* OCLClass = nullptr;
};

class T_FACTORY final : public TGelloInstruction {
 public:
  explicit T_FACTORY(TRef<IRTTIClass> factoryClass) : FactoryClass(std::move(factoryClass)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IRTTIClass> FactoryClass;
};

class T_CLASS_CLONE final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

// ----------------------------------------------------------------------------------------------
// Frames and calls

class T_ENTER final : public TGelloInstruction {
 public:
  explicit T_ENTER(std::int32_t size = 0) : size(size) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t size;
};

class T_EXIT final : public TGelloInstruction {
 public:
  explicit T_EXIT(std::int32_t nparams) : nparams(nparams) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t nparams;
};

class T_EXIT_THUNK final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_CALL : public T_RESOLVABLE {
 public:
  explicit T_CALL(std::int32_t offset = -1) : T_RESOLVABLE(offset) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

// Replaces the current frame by a call of `offset` with the top n_call values as arguments;
// n_drop is the current method's argument count.
class T_CALL_TAIL final : public T_CALL {
 public:
  T_CALL_TAIL(std::int32_t offset, std::int32_t nCall, std::int32_t nDrop)
      : T_CALL(offset), n_call(nCall), n_drop(nDrop) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t n_call;
  std::int32_t n_drop;
};

class T_CALL_LAMBDA final : public TGelloInstruction {
 public:
  explicit T_CALL_LAMBDA(std::int32_t nParams) : n_params(nParams) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t n_params;
};

// … ctx → … λ: a lambda of the method at `offset` over the context.
class T_METHODREF_SELF final : public T_RESOLVABLE {
 public:
  explicit T_METHODREF_SELF(std::int32_t offset = -1) : T_RESOLVABLE(offset) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  // The newest lambda made (shared by every machine running the program, hence the lock).
  TRef<IOCLAny> GetMethodRef() const;

 private:
  mutable std::mutex FLock;
  TRef<IOCLAny> MethodRef;
};

}  // namespace halyard
