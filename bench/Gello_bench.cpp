// The hot case of rules: a patient's 10,000 observations filtered, collected and summed, run on
// the GELLO machine with fast forms on, beside the same computation as a precompiled Lua 5.4
// function with plain loops (the filtered and the collected tables built, as the rule builds its
// collections). Each iteration runs both once; the counters give both times per run and their
// ratio (GELLO time / Lua time; the goal is 3 or less, in a Release build). Only the runs are
// timed: the data and the compilations are made before. The rule is compiled with Patient as its
// context, as a context statement gives it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/Exception.h"
#include "gello/GelloExceptions.h"
#include "gello/GelloVMInstructions.h"
#include "core/StringList.h"
#include "gello/GelloVM.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "parsers/ParserBase.h"
#include "parsers/SSRegistry.h"
#include "rtti/RTTIClass.h"
#include "rtti/RTTIProperty.h"
#include "rtti/RttiPackage.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace halyard {
namespace {

constexpr int kObservationCount = 10000;
constexpr const char* kGelloRule =
    "obs->select(o | o.value > 50)->collect(o | o.value)->sum() > 1000";
constexpr const char* kLuaRule = R"(
return function(obs)
  local selected, n = {}, 0
  for i = 1, #obs do
    local o = obs[i]
    if o.value > 50 then n = n + 1; selected[n] = o end
  end
  local collected = {}
  for i = 1, n do collected[i] = selected[i].value end
  local sum = 0
  for i = 1, #collected do sum = sum + collected[i] end
  return sum > 1000
end
)";

constexpr const char* kBenchYaccClass = "GelloBenchContextYacc";

// The compiler with the Patient class as the rule's context, as a context statement gives it.
class TBenchContextYacc : public Gello_rev2a_norwYaccClass {
 public:
  using Gello_rev2a_norwYaccClass::Gello_rev2a_norwYaccClass;
  static TRef<IRTTIClass>& Context() {
    static TRef<IRTTIClass> context;
    return context;
  }
  void Initialize() override {
    Gello_rev2a_norwYaccClass::Initialize();
    if (TRef<IRTTIClass> context = Context()) {
      SetContextClass(context);
      PushScope(Supports<IRTTIScope>(context));
    }
  }
};

int BenchValue(int index) { return index % 100; }
std::string BenchCode(int index) { return "C" + std::to_string(index % 10); }

TRef<IOCLAny> BenchInstance(const TRef<IRTTIClass>& cls) {
  T_CONSTRUCTOR constructor(cls);
  if (!constructor.OCLClass) throw std::runtime_error("no implementation for " + cls->GetName());
  return Supports<IOCLAny>(constructor.OCLClass->CreateFromClass(cls));
}

// A Patient with a Set of Observations (value: Integer, code: String), and the rule compiled
// against it.
class TGelloRuleWorld {
 public:
  TGelloRuleWorld() {
    RegisterISO21090();
    CreateOCLRegistry();
    TOCLSystemClasses& system = OCLRegistry().SystemClasses;
    TRef<IRTTIGlobals> base = OCLRegistry().Globals();
    auto model = MakeRef<TRTTIPackage>("BenchModel");
    base->AddMember(model);
    auto modelClass = [&](const std::string& name) {
      auto cls = MakeRef<TRTTIClass>("BenchModel::" + name, system.Tuple);
      cls->SetIsTuple(true);
      cls->SetInstanceIntf(&InterfaceIdOf<IOCLTuple>());
      cls->SetResolved(true);
      model->AddMember(cls);
      return cls;
    };
    Observation = modelClass("Observation");
    auto value = MakeRef<TRTTIProperty>("value", system.Integer);
    auto code = MakeRef<TRTTIProperty>("code", system.String);
    Observation->AddMember(value);
    Observation->AddMember(code);
    Observation->RebuildPropertyList();
    auto observations =
        MakeRef<TRTTIClass>("BenchModel::Set(Observation)", system.Set, Observation);
    observations->SetInstanceIntf(system.Set->GetInstanceIntf());
    model->AddMember(observations);
    Patient = modelClass("Patient");
    auto obs = MakeRef<TRTTIProperty>("obs", observations);
    Patient->AddMember(obs);
    Patient->RebuildPropertyList();

    TRef<IOCLAny> set = BenchInstance(observations);
    TRef<IOCLCollection> items = Supports<IOCLCollection>(set);
    if (!items) throw std::runtime_error("the observation set is no collection");
    for (int i = 0; i < kObservationCount; ++i) {
      TRef<IOCLAny> o = BenchInstance(Observation);
      o->SetProperty(value, TRef<IInterface>(static_cast<IOCLAny*>(MakeRef<TOCLInteger>(
                                                                       std::int64_t{BenchValue(i)})
                                                                       .get())));
      o->SetProperty(code, TRef<IInterface>(TOCLString::CreateValued(BenchCode(i)).get()));
      items->Add(o);
    }
    Context = BenchInstance(Patient);
    Context->SetProperty(obs, TRef<IInterface>(set.get()));

    RegisterGello();
    RegisterYaccClassOf<TBenchContextYacc>(kBenchYaccClass);
    TBenchContextYacc::Context() = Patient;
    Parser = TParserBase::CreateForParser(kGelloLexResource, kGelloYaccResource, kGelloLexClass,
                                          kBenchYaccClass);
    auto* yacc = dynamic_cast<Gello_rev2a_norwYaccClass*>(Parser->GetParser());
    TStringList messages;
    yacc->SetMessages(&messages);
    const bool compiled = Parser->Parse(kGelloRule) && yacc->ErrorCount() == 0;
    yacc->SetMessages(nullptr);
    TBenchContextYacc::Context() = nullptr;
    if (!compiled) {
      Failure = "the rule does not compile:";
      for (int i = 0; i < messages.Count(); ++i) Failure += " " + messages[i];
      return;
    }
    Machine = MakeRef<TGelloVM>();
    try {
      Machine->Load(yacc->Globals(), true);
      Run();  // the first run, outside the timing
    } catch (const Exception& error) {
      Failure = error.Message();
    }
  }
  ~TGelloRuleWorld() {
    Machine = nullptr;
    Parser = nullptr;
    Context = nullptr;
    ReleaseOCLRegistry();
  }

  // The run's Boolean; a run that gives anything else fails the bench with its text.
  bool Answer(const TRef<IOCLAny>& result) {
    TRef<IOCLBoolean> answer = Supports<IOCLBoolean>(result);
    if (!answer || result->unDefined())
      throw EGelloVMException("the rule gave " +
                            (result ? result->GetExceptionMessage() + result->GetasString()
                                    : std::string("null")));
    return answer->GetasBoolean();
  }
  bool Run() { return Answer(Machine->Execute(Context)); }

  TRef<IRTTIClass> Observation, Patient;
  TRef<IOCLAny> Context;
  TRef<TParserBase> Parser;
  TRef<TGelloVM> Machine;
  std::string Failure;
};

// The observations as a Lua table of tables and the rule as a precompiled function.
class TLuaRuleWorld {
 public:
  TLuaRuleWorld() : L(luaL_newstate()) {
    luaL_openlibs(L);
    lua_createtable(L, kObservationCount, 0);
    for (int i = 0; i < kObservationCount; ++i) {
      lua_createtable(L, 0, 2);
      lua_pushinteger(L, BenchValue(i));
      lua_setfield(L, -2, "value");
      lua_pushstring(L, BenchCode(i).c_str());
      lua_setfield(L, -2, "code");
      lua_rawseti(L, -2, i + 1);
    }
    Observations = luaL_ref(L, LUA_REGISTRYINDEX);
    if (luaL_loadstring(L, kLuaRule) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
      throw std::runtime_error(lua_tostring(L, -1));
    Rule = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~TLuaRuleWorld() { lua_close(L); }

  bool Run() {
    lua_rawgeti(L, LUA_REGISTRYINDEX, Rule);
    lua_rawgeti(L, LUA_REGISTRYINDEX, Observations);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    const bool answer = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return answer;
  }

  lua_State* L;
  int Observations = LUA_NOREF;
  int Rule = LUA_NOREF;
};

double BenchSecondsOf(const std::function<bool()>& run, bool& answer) {
  const auto start = std::chrono::steady_clock::now();
  answer = run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GelloObservationRuleAgainstLua(benchmark::State& state) {
  TGelloRuleWorld gello;
  TLuaRuleWorld lua;
  double gelloSeconds = 0;
  double luaSeconds = 0;
  bool luaAnswer = false;
  bool gelloAnswer = false;
  static bool reported = false;
  if (!gello.Failure.empty() && !reported) {
    reported = true;
    std::fprintf(stderr, "GELLO side not run: %s\n", gello.Failure.c_str());
  }
  for (auto _ : state) {
    luaSeconds += BenchSecondsOf([&] { return lua.Run(); }, luaAnswer);
    if (gello.Failure.empty()) {
      gelloSeconds += BenchSecondsOf([&] { return gello.Run(); }, gelloAnswer);
      if (gelloAnswer != luaAnswer) {
        state.SkipWithError("GELLO and Lua disagree");
        break;
      }
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["lua_us"] = 1e6 * luaSeconds / runs;
  if (gello.Failure.empty()) {
    state.counters["gello_us"] = 1e6 * gelloSeconds / runs;
    state.counters["ratio"] = luaSeconds > 0 ? gelloSeconds / luaSeconds : 0;
  }
}
BENCHMARK(BM_GelloObservationRuleAgainstLua)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
