// Test support for rules over a small observation model: a package "Model" in the OCL registry's
// globals with Observation (value, code) and Patient (name, a Set and a Sequence of observations,
// the latest one, a few GELLO methods), instances of both, and a compiler whose set-up puts a
// context class on the scope stack, as a context statement does.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "GelloProgramSupport.h"
#include "core/StringList.h"
#include "gello/GelloVM.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "ocl/ebOCLCollection.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "parsers/ParserBase.h"
#include "parsers/SSRegistry.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiPackage.h"

namespace halyard::gellotest {

inline constexpr const char* kContextYaccClass = "GelloObservationContextYacc";

// The compiler with a context class of the test's choosing pushed after every set-up.
class TContextYacc : public Gello_rev2a_norwYaccClass {
 public:
  using Gello_rev2a_norwYaccClass::Gello_rev2a_norwYaccClass;
  static TRef<IRTTIClass>& Context() {
    static TRef<IRTTIClass> context;
    return context;
  }
  // A bound on the parse stack other than the parser's own (0: the parser's own).
  static int& StackBound() {
    static int bound = 0;
    return bound;
  }
  // An element of an enclosing collection operation: its class as a scope, itself on the with
  // stack, as a collection operation's body sees them.
  static TRef<IRTTIProperty>& WithEntry() {
    static TRef<IRTTIProperty> entry;
    return entry;
  }
  void Initialize() override {
    Gello_rev2a_norwYaccClass::Initialize();
    if (StackBound() > 0) SetMaxStackDepth(StackBound());
    if (TRef<IRTTIClass> context = Context()) {
      SetContextClass(context);
      PushScope(Supports<IRTTIScope>(context));
    }
    if (TRef<IRTTIProperty> entry = WithEntry()) {
      PushScope(Supports<IRTTIScope>(entry->GetPropertyType()));
      push_withstack(entry);
    }
  }
};

// One compilation: its messages, its main block and the compiler that keeps the globals.
struct TObservationCompilation {
  TRef<TParserBase> parser;
  Gello_rev2a_norwYaccClass* yacc = nullptr;
  bool ok = false;
  std::vector<std::string> messages;
  TRef<IRTTIStatements> main;
  TRef<IRTTIValue> Result() const { return main ? main->GetReturnValue() : nullptr; }
  bool HasMessage(const std::string& text) const {
    for (const std::string& message : messages)
      if (message.find(text) != std::string::npos) return true;
    return false;
  }
};

class GelloObservationTest : public GelloRegistryTest {
 protected:
  void SetUp() override {
    GelloRegistryTest::SetUp();
    RegisterGello();
    RegisterYaccClassOf<TContextYacc>(kContextYaccClass);
    TRef<IRTTIGlobals> base = OCLRegistry().Globals();
    Model = MakeRef<TRTTIPackage>("Model");
    base->AddMember(Model);
    TRef<IRTTIClass> tuple = base->Get_Tuple();
    Observation = ModelClass("Observation", tuple);
    Observation->AddMember(MakeRef<TRTTIProperty>("value", IntegerClass()));
    Observation->AddMember(MakeRef<TRTTIProperty>("code", StringClass()));
    ObservationSet = MakeRef<TRTTIClass>("Model::Set(Observation)", base->Get_Set(), Observation);
    ObservationSet->SetInstanceIntf(base->Get_Set()->GetInstanceIntf());
    ObservationList = MakeRef<TRTTIClass>("Model::Sequence(Observation)", base->Get_Sequence(), Observation);
    ObservationList->SetInstanceIntf(base->Get_Sequence()->GetInstanceIntf());
    Model->AddMember(ObservationSet);
    Model->AddMember(ObservationList);
    Patient = ModelClass("Patient", tuple);
    Patient->AddMember(MakeRef<TRTTIProperty>("name", StringClass()));
    Patient->AddMember(MakeRef<TRTTIProperty>("observations", ObservationSet));
    Patient->AddMember(MakeRef<TRTTIProperty>("history", ObservationList));
    Patient->AddMember(MakeRef<TRTTIProperty>("latest", Observation));
    // age() = 42; describe(Integer) = n + 1 and describe(String) = s: overloads by type;
    // label(String) alone; pick(Integer) and pick(Any) both take an Integer.
    AddMethod("age", IntegerClass(), {}, Int(42));
    AddMethod("describe", IntegerClass(), {{"n", IntegerClass()}},
              Op("+", Name("n", IntegerClass()), Int(1)));
    AddMethod("describe", StringClass(), {{"s", StringClass()}}, Name("s", StringClass()));
    AddMethod("label", StringClass(), {{"s", StringClass()}}, Name("s", StringClass()));
    AddMethod("pick", IntegerClass(), {{"i", IntegerClass()}}, Int(1));
    AddMethod("pick", IntegerClass(), {{"a", base->Get_Any()}}, Int(2));
    // paint(Color): a parameter of an enumeration (red, green).
    auto color = MakeRef<TRTTIClass>("Model::Color", StringClass());
    TRef<IRTTIElementList> items = NewElementList();
    items->Add(MakeRef<TRTTIEnumLiteral>("red"));
    items->Add(MakeRef<TRTTIEnumLiteral>("green"));
    color->SetEnums(items);
    Model->AddMember(color);
    AddMethod("paint", StringClass(), {{"c", color}}, Str("done"));
    // A helper attribute of Observation defined outside the class.
    Model->AddMember(MakeRef<TRTTIProperty>("Model::Observation.flag", BooleanClass()));
    TContextYacc::Context() = nullptr;
    TContextYacc::WithEntry() = nullptr;
  }
  void TearDown() override {
    TContextYacc::Context() = nullptr;
    TContextYacc::WithEntry() = nullptr;
    Compilations.clear();
    GelloRegistryTest::TearDown();
  }

  TRef<TRTTIClass> ModelClass(const std::string& name, const TRef<IRTTIClass>& ancestor) {
    auto cls = MakeRef<TRTTIClass>("Model::" + name, ancestor);
    cls->SetIsTuple(true);
    cls->SetInstanceIntf(&InterfaceIdOf<IOCLTuple>());
    cls->SetResolved(true);
    Model->AddMember(cls);
    return cls;
  }
  void AddMethod(const std::string& name, const TRef<IRTTIClass>& result,
                 std::initializer_list<std::pair<std::string, TRef<IRTTIClass>>> params,
                 const TRef<IRTTIValue>& body) {
    TRef<IRTTIElementList> list = NewElementList();
    for (const auto& [paramName, type] : params) list->Add(MakeRef<TRTTIProperty>(paramName, type));
    auto method = MakeRef<TRTTIMethod>(name, result, list);
    method->SetResultValue(body);
    // Overloads share a name, which AddMember refuses.
    Patient->GetMembers()->Add(method);
  }

  // Compiles with Patient as the context (or none); the compilation stays alive for a run.
  const TObservationCompilation& Compile(const std::string& text, bool withContext = true,
                                         bool buildTree = false) {
    TContextYacc::Context() = withContext ? TRef<IRTTIClass>(Patient) : nullptr;
    Compilations.emplace_back();
    TObservationCompilation& c = Compilations.back();
    c.parser = TParserBase::CreateForParser(kGelloLexResource, kGelloYaccResource, kGelloLexClass,
                                            kContextYaccClass);
    c.yacc = dynamic_cast<Gello_rev2a_norwYaccClass*>(c.parser->GetParser());
    TStringList messages;
    c.yacc->SetMessages(&messages);
    c.yacc->SetBuildParseTree(buildTree);
    // A syntax error is a message here too, as the front end records it.
    Gello_rev2a_norwYaccClass* yacc = c.yacc;
    c.parser->SetOnError([yacc](const std::string& lexeme, int line, int offset, int) {
      yacc->AddErrorMessage(ekError, line, offset, "error at \"" + lexeme + "\"");
    });
    c.ok = c.parser->Parse(text) && c.yacc->ErrorCount() == 0;
    c.yacc->SetMessages(nullptr);
    for (int i = 0; i < messages.Count(); ++i) c.messages.push_back(messages[i]);
    c.main = Supports<IRTTIStatements>(c.yacc->MainValue());
    return c;
  }

  std::string Run(const TObservationCompilation& c, const TRef<IOCLAny>& context) {
    auto vm = MakeRef<TGelloVM>();
    vm->Load(c.yacc->Globals(), true);
    return Describe(vm->Execute(context));
  }

  // The compiled rule's outcome by every route: fast forms on, fast forms off, and a stepped
  // debug run (which builds every result the plain run passes over); they must agree.
  std::string RunEveryRoute(const TObservationCompilation& c, const TRef<IOCLAny>& context,
                            std::string (*outcome)(const TRef<IOCLAny>&) = Describe) {
    auto fast = MakeRef<TGelloVM>();
    fast->Load(c.yacc->Globals(), true);
    const std::string answer = outcome(fast->Execute(context));
    auto plain = MakeRef<TGelloVM>();
    plain->Load(c.yacc->Globals(), false);
    EXPECT_EQ(outcome(plain->Execute(context)), answer) << "without fast forms";
    auto stepped = MakeRef<TGelloVM>();
    stepped->Load(c.yacc->Globals(), true);
    stepped->SetDebugWait(std::chrono::seconds(30));
    stepped->StartDebug(context, nullptr);
    for (TGelloVMDebugEventType event = gello_debug_begin; event != gello_debug_finish;)
      event = stepped->DebugContinue(true);
    EXPECT_EQ(outcome(stepped->GetLastResult()), answer) << "stepped under the debugger";
    return answer;
  }

  TRef<TOCLTuple> NewObservation(std::int64_t value, const std::string& code) {
    auto obs = MakeRef<TOCLTuple>(TRef<IRTTIClass>(Observation));
    obs->SetPropertyByName("value", TRef<IRTTIClassInstance>(MakeRef<TOCLInteger>(value).get()));
    obs->SetPropertyByName("code", TRef<IRTTIClassInstance>(TOCLString::CreateValued(code).get()));
    return obs;
  }
  // A patient "Ann" whose latest observation is (7, "bp"); no observations, no history.
  TRef<IOCLAny> NewPatient() {
    auto patient = MakeRef<TOCLTuple>(TRef<IRTTIClass>(Patient));
    patient->SetPropertyByName("name", TRef<IRTTIClassInstance>(TOCLString::CreateValued("Ann").get()));
    patient->SetPropertyByName("latest", TRef<IRTTIClassInstance>(
                                             static_cast<IOCLTuple*>(NewObservation(7, "bp").get())));
    return TRef<IOCLAny>(static_cast<IOCLTuple*>(patient.get()));
  }
  // The same patient with a history of (3, "hr"), (9, "bp") and observations {(7, "bp")}.
  TRef<IOCLAny> NewPatientWithHistory() {
    TRef<IOCLAny> patient = NewPatient();
    auto history = MakeRef<TOCLSequence>();
    history->SetInstanceType(TRef<IRTTIClass>(ObservationList));
    for (const auto& [value, code] : {std::pair<int, const char*>{3, "hr"}, {9, "bp"}})
      history->Add(TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(value, code).get())));
    patient->SetPropertyByName("history", TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(history.get())));
    auto observations = MakeRef<TOCLSet>();
    observations->SetInstanceType(TRef<IRTTIClass>(ObservationSet));
    observations->Add(TRef<IOCLAny>(static_cast<IOCLTuple*>(NewObservation(7, "bp").get())));
    patient->SetPropertyByName("observations",
                               TRef<IRTTIClassInstance>(static_cast<IOCLSet*>(observations.get())));
    return patient;
  }

  TRef<TRTTIPackage> Model;
  TRef<TRTTIClass> Observation;
  TRef<TRTTIClass> ObservationSet;
  TRef<TRTTIClass> ObservationList;
  TRef<TRTTIClass> Patient;
  std::deque<TObservationCompilation> Compilations;
};

}  // namespace halyard::gellotest
