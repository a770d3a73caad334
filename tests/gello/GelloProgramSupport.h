// Test support for compiled GELLO: the OCL registry with the ISO 21090 package, compilation
// through the front end, programs whose main block is a tree built by hand (for constructs the
// front end does not compile yet), and the text of a run's result.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "gello/GelloCodeBuilder.h"
#include "gello/GelloVM.h"
#include "gello/ebGellov2Parser.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"

namespace halyard::gellotest {

// The OCL registry with the System classes and the ISO 21090 package, made for each test.
class GelloRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

inline TRef<IRTTIClass> SystemClass(TRef<IRTTIClass> TOCLSystemClasses::*member) {
  return OCLSystemClass(member);
}
inline TRef<IRTTIClass> IntegerClass() {
  return SystemClass(&TOCLSystemClasses::Integer);
}
inline TRef<IRTTIClass> RealClass() {
  return SystemClass(&TOCLSystemClasses::Real);
}
inline TRef<IRTTIClass> StringClass() {
  return SystemClass(&TOCLSystemClasses::String);
}
inline TRef<IRTTIClass> BooleanClass() {
  return SystemClass(&TOCLSystemClasses::Boolean);
}

// A class of the ISO 21090 package.
inline TRef<IRTTIClass> IsoClass(const std::string& name) {
  TRef<IRTTIPackage> package = OCLRegistry().GetPackage("iso_21090_datatypes");
  return package ? package->FindClass(name) : nullptr;
}

// The first method of that name and parameter count of the class or an ancestor.
inline TRef<IRTTIMethod> MethodOf(TRef<IRTTIClass> cls, const std::string& name, int paramCount) {
  for (; cls; cls = cls->GetAncestor()) {
    TRef<IRTTIElementList> members = cls->GetMembers();
    for (int i = 0; members && i < members->GetCount(); ++i) {
      TRef<IRTTIMethod> method = Supports<IRTTIMethod>(members->GetItems(i));
      if (method && method->GetName() == name && method->GetParams()->GetCount() == paramCount)
        return method;
    }
  }
  return nullptr;
}

inline TRef<IRTTIElementList> ListOf(std::initializer_list<TRef<IRTTIElement>> items) {
  TRef<IRTTIElementList> list = NewElementList();
  for (const auto& item : items) list->Add(item);
  return list;
}

inline TRef<IRTTIValue> Int(std::int64_t value) {
  return MakeRef<TRTTIIntegerLiteral>(IntegerClass(), value);
}
inline TRef<IRTTIValue> Str(const std::string& value) {
  return MakeRef<TRTTIStringLiteral>(StringClass(), value);
}
inline TRef<IRTTIValue> Null() {
  return MakeRef<TRTTINullLiteral>(SystemClass(&TOCLSystemClasses::T));
}

// A name without receiver: a local, a parameter or "Self".
inline TRef<IRTTIValue> Name(const std::string& name, const TRef<IRTTIClass>& type) {
  return MakeRef<TRTTIPropertyRef>(name, type);
}

// receiver.method(args) typed with the method's result (null receiver: on "Self").
inline TRef<IRTTIValue> Call(const TRef<IRTTIMethod>& method, const TRef<IRTTIValue>& receiver,
                             std::initializer_list<TRef<IRTTIElement>> args) {
  return MakeRef<TRTTIMethodCall>(method->GetName(), method->GetResultType(), receiver,
                                  ListOf(args), method);
}

// The operator method of the receiver's class with one parameter (zero when `arg` is null).
inline TRef<IRTTIValue> Op(const std::string& op, const TRef<IRTTIValue>& receiver,
                           const TRef<IRTTIValue>& arg) {
  TRef<IRTTIMethod> method = MethodOf(receiver->GetValueType(), op, arg ? 1 : 0);
  EXPECT_TRUE(method) << op;
  if (!method) return receiver;
  return arg ? Call(method, receiver, {arg}) : Call(method, receiver, {});
}

// A method defined in GELLO: parameters "name" of `paramType` each, and a body.
inline TRef<IRTTIMethod> GelloMethod(const std::string& name, const TRef<IRTTIClass>& resultType,
                                     std::initializer_list<std::string> params,
                                     const TRef<IRTTIClass>& paramType) {
  TRef<IRTTIElementList> list = NewElementList();
  for (const std::string& param : params) list->Add(MakeRef<TRTTIProperty>(param, paramType));
  return MakeRef<TRTTIMethod>(name, resultType, list);
}

// A let variable for a statement block.
inline TRef<IRTTIProperty> Let(const std::string& name, const TRef<IRTTIValue>& value) {
  auto variable = MakeRef<TRTTIProperty>(name, value->GetValueType());
  variable->SetPropertyValue(value);
  return variable;
}

inline TRef<IRTTIValue> Block(std::initializer_list<TRef<IRTTIElement>> declaratives,
                              const TRef<IRTTIValue>& result) {
  return MakeRef<TRTTIStatements>(result ? result->GetValueType() : nullptr, ListOf(declaratives),
                                  result);
}

// A compiled program: the front end that compiled it keeps its globals.
struct TProgram {
  TRef<IGellov2Parser> parser;
  TRef<IRTTIGlobals> Globals() const { return parser->GetGlobals(); }
};

inline TProgram CompileProgram(const std::string& source) {
  TProgram program{CreateGelloParser()};
  program.parser->CompileGello(source, nullptr);
  return program;
}

// A program whose main block is `mainBlock`, in the globals of a trivial compilation.
inline TProgram WithMainBlock(const TRef<IRTTIValue>& mainBlock) {
  TProgram program = CompileProgram("0");
  program.Globals()->Get_Main()->SetMainBlock(mainBlock);
  return program;
}

inline TRef<TGelloVMExecutable> BuildExecutable(const TProgram& program) {
  auto executable = MakeRef<TGelloVMExecutable>();
  executable->Load(program.Globals(), true);
  return executable;
}

inline std::vector<std::string> Listing(IGelloVMExecutable& executable) {
  TStringList lines;
  executable.DumpCode(lines);
  std::vector<std::string> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(lines[i]);
  return out;
}

// Compiler messages one a line, for a failure's explanation.
inline std::string JoinedMessages(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) text += message + "\n";
  return text;
}

// "null", "undefined: <message>" or "<class> <text>".
inline std::string Describe(const TRef<IOCLAny>& value) {
  if (!value) return "null";
  if (value->unDefined()) return "undefined: " + value->GetExceptionMessage();
  TRef<IRTTIClass> type = value->GetInstanceType();
  return (type ? type->GetName() : std::string("?")) + " " + value->GetasString();
}

// A machine that runs the program.
inline TRef<TGelloVM> Machine(const TProgram& program) {
  auto vm = MakeRef<TGelloVM>();
  vm->Load(program.Globals(), true);
  return vm;
}

inline std::string RunProgram(const TProgram& program, const TRef<IOCLAny>& context = nullptr) {
  return Describe(Machine(program)->Execute(context));
}

}  // namespace halyard::gellotest
