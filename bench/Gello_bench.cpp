// The hot case of rules: a patient's 10,000 observations filtered, collected and summed, run on
// the GELLO machine with fast forms on, beside the same computation as a precompiled Lua 5.4
// function with plain loops (the filtered and the collected tables built, as the rule builds its
// collections). Each iteration runs both once; the counters give both times per run and their
// ratio (GELLO time / Lua time; the goal is 3 or less). Only the runs are timed: the data and the
// compilations are made before.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/Exception.h"
#include "gello/GelloExceptions.h"
#include "gello/GelloVMInstructions.h"
#include "gello/ebGellov2Parser.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "rtti/RTTIClass.h"
#include "rtti/RTTIProperty.h"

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
    Observation = MakeRef<TRTTIClass>("Observation", system.Tuple);
    Observation->SetIsTuple(true);
    auto value = MakeRef<TRTTIProperty>("value", system.Integer);
    auto code = MakeRef<TRTTIProperty>("code", system.String);
    Observation->AddMember(value);
    Observation->AddMember(code);
    Observation->RebuildPropertyList();
    auto observations = MakeRef<TRTTIClass>("Set(Observation)", system.Set, Observation);
    Patient = MakeRef<TRTTIClass>("Patient", system.Tuple);
    Patient->SetIsTuple(true);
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

    Parser = CreateGelloParser();
    try {
      Parser->CompileGello(kGelloRule, Patient);
      Answer(Parser->RunGello(Context));  // builds the machine, outside the timing
    } catch (const Exception& error) {
      Failure = error.Message();
    }
  }
  ~TGelloRuleWorld() {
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
  bool Run() { return Answer(Parser->RunGello(Context)); }

  TRef<IRTTIClass> Observation, Patient;
  TRef<IOCLAny> Context;
  TRef<IGellov2Parser> Parser;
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
