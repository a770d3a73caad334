// Rules over a patient's observations as a user picks a rule engine: the twelve common shapes of
// tests/gello/GelloRuleShapes.h (the bench rule, counts, sum, average and maximum of a code,
// exists with forAll, the latest by date, a let with two filters, an iterate sum of squares,
// string operations, string functions) and seven written one step beside them (kWrittenShapes)
// over 1,000, 10,000 and 100,000 observations, each run on the GELLO machine
// with fast forms on beside a precompiled Lua 5.4 function with plain loops that computes the
// same thing (the filtered tables built, as the rule builds its collections). Both answers are
// checked equal. Per shape and size: the median of 11 runs after 3 warm-ups of each, the two
// timed in turn, their ratio
// (GELLO time / Lua time) and the time per observation; then the geometric mean of the ratios per
// size. Only the runs are timed: the data and the compilations are made before.
// Two series: BM_GelloRuleShape over the bench model's tuples ("imports BenchModel", "context
// Patient", as a rule writer names a model) read from the patient's JSON by the OCL JSON reader,
// and BM_GelloRecordShape over the record the program
// reads from an ORU result for a rule run (TRecordHistory), each Lua loop reading tables nested
// as the record nests its values. `read_ms` is the time the series' patient took to load.
// Each history builds Lua's tables before it reads its patient. The headline ratio of each case
// (`ratio_alone`) is of each side run alone: GELLO's loop over its patient in a process that holds
// only that series' patient of that size, and Lua's loop in one that holds only Lua's tables of it
// (this program started again for each side, series, size and shape, so that no shape's run
// follows another's), since whatever the bench's process held before slows both sides; the
// in-turn times and their ratio (`ratio`) stay beside it. Beside each run alone, in the same
// process, the time to read as many bytes as that side's history takes, in order from a buffer of
// their own (`gello_walk_ms`, `lua_walk_ms`): the machine's memory as it was in that run, which
// moves the times at 100,000 (both histories past the last-level cache). After the two series,
// the first run of each shape over a freshly read record (BM_GelloRecordFirstRun), the read alone
// a result at a time with the compile after it (BM_GelloRecordRead) and two rules of native
// calls by the machine's general path (BM_GelloNativeCalls).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "VMRBenchFramework.h"
#include "core/Exception.h"
#include "gello/GelloRuleShapes.h"
#include "hl7/er7/HL7Decoder.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "json/JSONParser.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLRealGen.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/VMRHL7V2.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace halyard {
namespace {

using namespace gelloshapes;

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kWarmUps = 3;
constexpr int kRuns = 11;

// The Lua function of each shape, in the order of kRuleShapes.
constexpr const char* kLuaShapes[] = {
    R"(return function(obs)
  local selected, n = {}, 0
  for i = 1, #obs do local o = obs[i]; if o.value > 50 then n = n + 1; selected[n] = o end end
  local collected = {}
  for i = 1, n do collected[i] = selected[i].value end
  local sum = 0
  for i = 1, #collected do sum = sum + collected[i] end
  return sum > 1000
end)",
    R"(return function(obs)
  local selected, n = {}, 0
  for i = 1, #obs do local o = obs[i]; if o.code == 'C3' then n = n + 1; selected[n] = o end end
  return #selected
end)",
    R"(return function(obs)
  local selected, n = {}, 0
  for i = 1, #obs do local o = obs[i]; if o.value > 90 then n = n + 1; selected[n] = o end end
  return #selected
end)",
    R"(return function(obs)
  local selected, n = {}, 0
  for i = 1, #obs do local o = obs[i]; if o.code == 'C3' then n = n + 1; selected[n] = o end end
  local sum = 0
  for i = 1, n do sum = sum + selected[i].value end
  return sum
end)",
    R"(return function(obs)
  local selected, n = {}, 0
  for i = 1, #obs do local o = obs[i]; if o.code == 'C3' then n = n + 1; selected[n] = o end end
  local collected = {}
  for i = 1, n do collected[i] = selected[i].value end
  local sum = 0
  for i = 1, n do sum = sum + collected[i] end
  return sum / n
end)",
    R"(return function(obs)
  local selected, n = {}, 0
  for i = 1, #obs do local o = obs[i]; if o.code == 'C3' then n = n + 1; selected[n] = o end end
  local m = 0.0
  for i = 1, n do local v = selected[i].value; if v > m then m = v end end
  return m
end)",
    R"(return function(obs)
  local exists = false
  for i = 1, #obs do if obs[i].value > 99.5 then exists = true; break end end
  local all = true
  for i = 1, #obs do if not (obs[i].value >= 0) then all = false; break end end
  return exists and all
end)",
    R"(return function(obs)
  local sorted = {}
  for i = 1, #obs do sorted[i] = obs[i] end
  table.sort(sorted, function(a, b) return a.date < b.date end)
  return sorted[#sorted].value
end)",
    R"(return function(obs)
  local high, n = {}, 0
  for i = 1, #obs do local o = obs[i]; if o.value > 50 then n = n + 1; high[n] = o end end
  local pressure, m = {}, 0
  for i = 1, n do local o = high[i]; if o.unit == 'mmHg' then m = m + 1; pressure[m] = o end end
  return #pressure
end)",
    R"(return function(obs)
  local acc = 0.0
  for i = 1, #obs do local v = obs[i].value; acc = acc + v * v end
  return acc
end)",
    R"(return function(obs)
  local selected, n = {}, 0
  for i = 1, #obs do
    local o = obs[i]
    if #o.text > 6 and o.unit .. o.code == 'kgC4' then n = n + 1; selected[n] = o end
  end
  return #selected
end)",
    // Both tests made for every element, as the rule's and evaluates both operands.
    R"(return function(obs)
  local selected, n = {}, 0
  local upper, find, sub = string.upper, string.find, string.sub
  for i = 1, #obs do
    local o = obs[i]
    local serum = find(upper(o.text), 'SERUM', 1, true) ~= nil
    local glu = sub(o.text, 1, 3) == 'Glu'
    if serum and glu then n = n + 1; selected[n] = o end
  end
  return #selected
end)",
};
static_assert(std::size(kLuaShapes) == std::size(kRuleShapes));

// Rules a practice writes one step beside the common shapes, each with the Lua loop that does
// the same work: calls, conversions, groupings, nested loops and Strings made per element,
// beyond the common shapes' reads and comparisons.
struct TWrittenShape {
  TRuleShape shape;
  const char* lua;
};
constexpr TWrittenShape kWrittenShapes[] = {
    {{"date part as a number",
      "obs->collect(o | o.date.substring(1, 4).toInteger() + o.date.substring(13, 14).toInteger())->sum()"},
     R"(return function(obs)
  local sub, collected = string.sub, {}
  for i = 1, #obs do
    local d = obs[i].date
    collected[i] = math.tointeger(tonumber(sub(d, 1, 4))) + math.tointeger(tonumber(sub(d, 13, 14)))
  end
  local sum = 0
  for i = 1, #collected do sum = sum + collected[i] end
  return sum
end)"},
    {{"average per code",
      "obs->collect(o | o.code)->asSet()->collect(c | obs->select(o | o.code = c)->collect(o | o.value)->average())->sum()"},
     R"(return function(obs)
  local seen, codes = {}, {}
  for i = 1, #obs do local c = obs[i].code; if not seen[c] then seen[c] = true; codes[#codes + 1] = c end end
  local averages = {}
  for k = 1, #codes do
    local c, selected, n = codes[k], {}, 0
    for i = 1, #obs do local o = obs[i]; if o.code == c then n = n + 1; selected[n] = o end end
    local collected = {}
    for i = 1, n do collected[i] = selected[i].value end
    local sum = 0
    for i = 1, n do sum = sum + collected[i] end
    averages[k] = sum / n
  end
  local sum = 0
  for k = 1, #averages do sum = sum + averages[k] end
  return sum
end)"},
    {{"report per observation",
      "obs->collect(o | o.code.concat(' ').concat(o.unit).concat(' ').concat(o.date))"
      "->iterate(l; n : Integer = 0 | n + l.size())"},
     R"(return function(obs)
  local lines = {}
  for i = 1, #obs do local o = obs[i]; lines[i] = o.code .. ' ' .. o.unit .. ' ' .. o.date end
  local n = 0
  for i = 1, #lines do n = n + #lines[i] end
  return n
end)"},
    {{"selected report",
      "obs->select(o | o.value > 90)->collect(o | o.code.concat(': ').concat(o.text))"
      "->iterate(l; n : Integer = 0 | n + l.size())"},
     R"(return function(obs)
  local selected, m = {}, 0
  for i = 1, #obs do local o = obs[i]; if o.value > 90 then m = m + 1; selected[m] = o end end
  local lines = {}
  for i = 1, m do local o = selected[i]; lines[i] = o.code .. ': ' .. o.text end
  local n = 0
  for i = 1, #lines do n = n + #lines[i] end
  return n
end)"},
    {{"binary max in an iterate", "obs->iterate(o; m : Real = 0.0 | m max o.value)"},
     R"(return function(obs)
  local m = 0.0
  for i = 1, #obs do local v = obs[i].value; if v > m then m = v end end
  return m
end)"},
    {{"distinct texts", "obs->collect(o | o.text)->asSet()->size()"},
     R"(return function(obs)
  local collected = {}
  for i = 1, #obs do collected[i] = obs[i].text end
  local seen, n = {}, 0
  for i = 1, #collected do local t = collected[i]; if not seen[t] then seen[t] = true; n = n + 1 end end
  return n
end)"},
    {{"rounded values of a unit", "obs->reject(o | o.unit = 'kg')->collect(o | o.value.round())->sum()"},
     R"(return function(obs)
  local kept, n = {}, 0
  for i = 1, #obs do local o = obs[i]; if o.unit ~= 'kg' then n = n + 1; kept[n] = o end end
  local collected = {}
  for i = 1, n do
    -- OCL's round: to the nearest integer, ties to even
    local v = kept[i].value
    local r = math.floor(v + 0.5)
    if r - v == 0.5 and r % 2 == 1 then r = r - 1 end
    collected[i] = r
  end
  local sum = 0
  for i = 1, n do sum = sum + collected[i] end
  return sum
end)"},
};

constexpr std::size_t kShapeCount = std::size(kRuleShapes) + std::size(kWrittenShapes);
const TRuleShape& ShapeAt(std::size_t shape) {
  return shape < std::size(kRuleShapes) ? kRuleShapes[shape]
                                        : kWrittenShapes[shape - std::size(kRuleShapes)].shape;
}
const char* LuaShapeAt(std::size_t shape) {
  return shape < std::size(kRuleShapes) ? kLuaShapes[shape]
                                        : kWrittenShapes[shape - std::size(kRuleShapes)].lua;
}

// An answer as a number (true 1, false 0); NaN for anything else.
double GelloAnswer(const TRef<IOCLAny>& value, std::string& text) {
  text = !value ? "null" : value->unDefined() ? "undefined: " + value->GetExceptionMessage()
                                              : value->GetasString();
  if (!value || value->unDefined()) return NAN;
  if (TRef<IOCLBoolean> truth = Supports<IOCLBoolean>(value)) return truth->GetasBoolean() ? 1 : 0;
  if (TRef<IOCLInteger> integer = Supports<IOCLInteger>(value))
    return static_cast<double>(integer->GetasInt64());
  if (TRef<IOCLReal> real = Supports<IOCLReal>(value)) return real->GetasExtended();
  return NAN;
}

bool SameAnswer(double a, double b) {
  return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// The process's OCL registry with the model package, made once.
TShapeModel& BenchModel() {
  static std::unique_ptr<TShapeModel> model = [] {
    StartVMRBenchFramework();
    return std::make_unique<TShapeModel>();
  }();
  return *model;
}

// A JSON string of `text` (the generated texts need no escapes).
std::string JSONString(const std::string& text) { return "\"" + text + "\""; }

// The patient's record as JSON, each number in its shortest form, as a JSON writer writes it.
std::string PatientJSON(const std::vector<TShapeObservation>& history) {
  std::string json = R"({"obs":[)";
  for (std::size_t i = 0; i < history.size(); ++i) {
    const TShapeObservation& o = history[i];
    char number[32];
    const auto written = std::to_chars(number, number + sizeof number, *o.value);
    json += (i ? ",{" : "{") + std::string(R"("value":)") + std::string(number, written.ptr) +
            R"(,"code":)" + JSONString(*o.code) + R"(,"unit":)" + JSONString(*o.unit) +
            R"(,"date":)" + JSONString(*o.date) + R"(,"text":)" + JSONString(*o.text) + "}";
  }
  return json + "]}";
}

// A Lua loop's source run once to give its function, kept in the registry: its reference.
int LoadLuaRule(lua_State* L, const char* loop) {
  if (luaL_loadstring(L, loop) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
    throw std::runtime_error(lua_tostring(L, -1));
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// One Lua loop's answer over its observations: a Boolean as 1 or 0, a number as it is.
double RunLuaRule(lua_State* L, int rule, int observations) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, rule);
  lua_rawgeti(L, LUA_REGISTRYINDEX, observations);
  if (lua_pcall(L, 1, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
  const double answer = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? 1 : 0) : lua_tonumber(L, -1);
  lua_pop(L, 1);
  return answer;
}

// One history of each kind per size, made on first use and kept for the process.
template <class THistory>
THistory& HistoryOfSize(int n) {
  static std::map<int, std::unique_ptr<THistory>> histories;
  std::unique_ptr<THistory>& history = histories[n];
  if (!history) history = std::make_unique<THistory>(n);
  return *history;
}

double LuaBytes(lua_State* state) {
  return 1024.0 * lua_gc(state, LUA_GCCOUNT, 0) + lua_gc(state, LUA_GCCOUNTB, 0);
}

// The observations as one Lua table of flat tables, left on the stack.
void PushTupleTable(lua_State* L, const std::vector<TShapeObservation>& history) {
  lua_createtable(L, static_cast<int>(history.size()), 0);
  for (std::size_t i = 0; i < history.size(); ++i) {
    const TShapeObservation& o = history[i];
    lua_createtable(L, 0, 5);
    lua_pushnumber(L, *o.value);
    lua_setfield(L, -2, "value");
    for (const auto& [name, text] : {std::pair<const char*, const std::string*>{"code", &*o.code},
                                     {"unit", &*o.unit}, {"date", &*o.date}, {"text", &*o.text}}) {
      lua_pushstring(L, text->c_str());
      lua_setfield(L, -2, name);
    }
    lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
  }
}

std::vector<TShapeObservation> GeneratedHistory(int n) {
  std::vector<TShapeObservation> history;
  for (int i = 0; i < n; ++i) history.push_back(GeneratedObservation(i, n));
  return history;
}

// Lua's side of a history, made before GELLO's: the libraries, the observations' table that
// `push` leaves on the stack, kept in the registry, and each shape's loop (`loop`), loaded; the
// table's bytes by Lua's own count.
double BuildLuaSide(lua_State* L, const std::function<void()>& push,
                    const std::function<std::string(std::size_t)>& loop, int& observations,
                    std::vector<int>& rules) {
  luaL_openlibs(L);
  const double before = LuaBytes(L);
  push();
  observations = luaL_ref(L, LUA_REGISTRYINDEX);
  const double bytes = LuaBytes(L) - before;
  for (std::size_t shape = 0; shape < kShapeCount; ++shape)
    rules.push_back(LoadLuaRule(L, loop(shape).c_str()));
  return bytes;
}

// The patient as the program reads a model's record: its JSON text through the OCL JSON reader,
// which keeps the texts and the numbers it can in the tuples; the read's seconds and the heap's
// bytes it took.
TRef<IOCLAny> ReadTuplePatient(const std::vector<TShapeObservation>& history, double& seconds, double& bytes) {
  BenchModel();
  const std::string json = PatientJSON(history);
  const std::size_t heapBefore = mallinfo2().uordblks;
  const auto start = std::chrono::steady_clock::now();
  TRef<IOCLAny> patient = Supports<IOCLAny>(OCLCreateFromJSON(
      ParseJSONText(json), TRef<IRTTIClass>(BenchModel().Patient.get()), nullptr, nullptr));
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bytes = static_cast<double>(mallinfo2().uordblks - heapBefore);
  if (!patient) throw std::runtime_error("the patient's JSON gave no patient");
  return patient;
}

// One size: the patient for GELLO and the same observations as a Lua table. Lua's table is
// built first, from the generated values, and the patient read after it: built after the read,
// Lua's tables would lie in the holes the read's temporaries leave in the heap, and its loops
// would pay for that layout, not for their own work.
struct TBenchHistory {
  explicit TBenchHistory(int n) : L(luaL_newstate()) {
    const std::vector<TShapeObservation> history = GeneratedHistory(n);
    // The memory each side's history takes, from the heap's own count and Lua's.
    LuaHistoryBytes = BuildLuaSide(
        L, [&] { PushTupleTable(L, history); }, [](std::size_t shape) { return std::string(LuaShapeAt(shape)); },
        Observations, Rules);
    Patient = ReadTuplePatient(history, ReadSeconds, GelloBytes);
  }
  ~TBenchHistory() { lua_close(L); }

  double RunLua(std::size_t shape) { return RunLuaRule(L, Rules[shape], Observations); }

  TRef<IOCLAny> Patient;
  double ReadSeconds = 0;
  double GelloBytes = 0;
  double LuaHistoryBytes = 0;
  lua_State* L;
  int Observations = LUA_NOREF;
  std::vector<int> Rules;
};

// ---------------------------------------------------------------------------------------------
// The same shapes over the record the program loads for a rule run: an ORU result (one PID, one
// OBR, an OBX per observation with the generated value, code, unit, text and date) written to a
// file and read by TVMRV2_HL7v2ToVMR::ConvertHL7File, as the IDE reads a VMR. Rules read the
// order's results, `observations->first().components`, through the record's own classes:
// `o.value.oclAsType(PQ).value`, `o.observationCode.code`, `o.dateTime.value`. Each Lua loop
// reads tables nested as the record nests those values, filled from the record itself.

// The unit as the record holds it (UCUM, as the result sends it).
constexpr const char* kRecordPressureUnit = "mm[Hg]";

// A rule or Lua loop of the tuple series rewritten to read the record's classes.
std::string ForRecord(std::string text, bool lua) {
  struct TRead {
    const char* tuple;
    const char* gello;
    const char* lua;
  };
  static const TRead kReads[] = {
      {R"(\.value\b)", ".value.oclAsType(PQ).value", ".value.value"},
      {R"(\.code\b)", ".observationCode.code", ".observationCode.code"},
      {R"(\.unit\b)", ".value.oclAsType(PQ).unit", ".value.unit"},
      {R"(\.date\b)", ".dateTime.value", ".dateTime.value"},
      {R"(\.text\b)", ".observationCode.displayName.value", ".observationCode.displayName.value"},
      {"'mmHg'", "'mm[Hg]'", "'mm[Hg]'"},
  };
  for (const TRead& read : kReads)
    text = std::regex_replace(text, std::regex(read.tuple), lua ? read.lua : read.gello);
  return text;
}

// The rule's whole text over the record.
std::string RecordSource(const TRuleShape& shape) {
  return "imports HL7_v2_VMR_V1\ncontext SinglePatient\n"
         "let obs : Sequence(Observation) = observations->first().components\n" +
         ForRecord(shape.rule, false);
}

// The HL7 date of the observation whose generated date is "2020-<k>": minutes from a start,
// so that no two observations share one and their order is the generated dates' order.
std::string ResultDate(int i, int n) {
  const long long k = (static_cast<long long>(i) * 7919) % n;
  char date[24];
  std::snprintf(date, sizeof date, "2020%02lld%02lld%02lld%02lld%02lld", 1 + k / (1440 * 28),
                1 + k / 1440 % 28, k / 60 % 24, k % 60, k * 13 % 60);
  return date;
}

// One observation in the forms the record holds after its read: the value the OBX's text gives,
// the unit as sent (UCUM), the code and display text of OBX-3, the date of OBX-14.
struct TRecordForms {
  std::string valueText;
  double value;
  std::string unit, code, text, date;
};

TRecordForms RecordFormsOf(int i, int n) {
  const TShapeObservation o = GeneratedObservation(i, n);
  TRecordForms forms;
  char value[32];
  std::snprintf(value, sizeof value, "%.1f", *o.value);
  forms.valueText = value;
  forms.value = std::strtod(value, nullptr);
  forms.unit = *o.unit == "mmHg" ? kRecordPressureUnit : *o.unit;
  forms.code = *o.code;
  forms.text = *o.text;
  forms.date = ResultDate(i, n);
  return forms;
}

std::string ResultMessage(int n) {
  std::string text =
      "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|B1|P|2.3.1\r"
      "PID|1||PT2002^^^HALYARD^MR||Other^Olive^^^^^L||19700101|F\r"
      // OBR-24 names the physical section: each OBX keeps its own date (OBX-14).
      "OBR|1||F1^LAB|PANEL^Bench panel^L|||20250301080000|||||||||||||||||PHY\r";
  for (int i = 0; i < n; ++i) {
    const TRecordForms o = RecordFormsOf(i, n);
    text += "OBX|" + std::to_string(i + 1) + "|NM|" + o.code + "^" + o.text + "^L||" + o.valueText +
            "|" + o.unit + "|||||F|||" + o.date + "\r";
  }
  return text;
}

std::string TextOf(const TRef<IOCLString>& text) { return text ? text->GetasString() : std::string(); }

// The record's observations as Lua tables nested as the record nests their values, left on the
// stack: value (a PQ: value, unit), observationCode (a CD: code, displayName an ST), dateTime (a
// TS).
void PushRecordTable(lua_State* L, int n) {
  lua_createtable(L, n, 0);
  for (int i = 0; i < n; ++i) {
    const TRecordForms o = RecordFormsOf(i, n);
    lua_createtable(L, 0, 3);
    lua_createtable(L, 0, 2);  // value: a PQ
    lua_pushnumber(L, o.value);
    lua_setfield(L, -2, "value");
    lua_pushstring(L, o.unit.c_str());
    lua_setfield(L, -2, "unit");
    lua_setfield(L, -2, "value");
    lua_createtable(L, 0, 2);  // observationCode: a CD, its displayName an ST
    lua_pushstring(L, o.code.c_str());
    lua_setfield(L, -2, "code");
    lua_createtable(L, 0, 1);
    lua_pushstring(L, o.text.c_str());
    lua_setfield(L, -2, "value");
    lua_setfield(L, -2, "displayName");
    lua_setfield(L, -2, "observationCode");
    lua_createtable(L, 0, 1);  // dateTime: a TS
    lua_pushstring(L, o.date.c_str());
    lua_setfield(L, -2, "value");
    lua_setfield(L, -2, "dateTime");
    lua_rawseti(L, -2, i + 1);
  }
}

// The ORU of `n` results written to a file of its own: its path.
std::string WriteResultFile(int n, const char* tag) {
  const std::string file = std::filesystem::temp_directory_path().string() + "/halyard_gello_bench_" +
                           tag + "_" + std::to_string(n) + ".hl7";
  FILE* out = std::fopen(file.c_str(), "wb");
  const std::string text = ResultMessage(n);
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out))
    throw std::runtime_error("cannot write " + file);
  return file;
}

// The record read from `file` as a rule run reads it, with the results of its one order checked
// to be all there (counts only: no value of it is read).
TRef<IOCLAny> ReadRecord(const std::string& file, int n) {
  TRef<HL7_v2_VMR_V1::ISinglePatient> record = HL7_v2_VMR_V1::TVMRV2_HL7v2ToVMR::ConvertHL7File(file);
  TRef<HL7_v2_VMR_V1::ISequence_Observation_> orders = record->Getobservations();
  if (!orders || orders->GetCount() != n + 1) throw std::runtime_error("the record lost observations");
  TRef<HL7_v2_VMR_V1::ISequence_Observation_> results = orders->GetItemsTyped(0)->Getcomponents();
  if (!results || results->GetCount() != n) throw std::runtime_error("the order lost its results");
  return Supports<IOCLAny>(record);
}

// Whether the record holds every result in the forms Lua's tables were built from; the first
// difference named in `why`. Reads every value through the record's getters.
bool RecordHoldsForms(const TRef<IOCLAny>& value, int n, std::string& why) {
  TRef<HL7_v2_VMR_V1::ISinglePatient> record = Supports<HL7_v2_VMR_V1::ISinglePatient>(value);
  TRef<HL7_v2_VMR_V1::ISequence_Observation_> results =
      record->Getobservations()->GetItemsTyped(0)->Getcomponents();
  for (int i = 0; i < n; ++i) {
    const TRecordForms forms = RecordFormsOf(i, n);
    TRef<HL7_v2_VMR_V1::IObservation> o = results->GetItemsTyped(i);
    TRef<IPQ> pq = Supports<IPQ>(o->Getvalue());
    TRef<ICD> code = o->GetobservationCode();
    if (!pq || !pq->Getvalue() || !code || !code->GetdisplayName() || !o->GetdateTime()) {
      why = "result " + std::to_string(i) + " lost its value, code or date";
      return false;
    }
    const std::string held[] = {TextOf(pq->Get_unit_()), TextOf(code->Getcode()),
                                TextOf(code->GetdisplayName()->Getvalue()),
                                TextOf(o->GetdateTime()->Getvalue())};
    const std::string* sent[] = {&forms.unit, &forms.code, &forms.text, &forms.date};
    for (std::size_t k = 0; k < std::size(held); ++k)
      if (held[k] != *sent[k]) {
        why = "result " + std::to_string(i) + " holds \"" + held[k] + "\" for \"" + *sent[k] + "\"";
        return false;
      }
    if (pq->Getvalue()->GetasExtended() != forms.value) {
      why = "result " + std::to_string(i) + " holds another value than " + forms.valueText;
      return false;
    }
  }
  return true;
}

// The record read once from `file`, with the read's seconds and the heap's bytes it took.
TRef<IOCLAny> ReadRecordOnce(const std::string& file, int n, double& seconds, double& bytes) {
  BenchModel();
  const std::size_t heapBefore = mallinfo2().uordblks;
  const auto start = std::chrono::steady_clock::now();
  TRef<IOCLAny> record = ReadRecord(file, n);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bytes = static_cast<double>(mallinfo2().uordblks - heapBefore);
  return record;
}

// One size of the record: Lua's tables built first from the results' forms, then the ORU read.
struct TRecordHistory {
  explicit TRecordHistory(int n) : L(luaL_newstate()) {
    const std::string file = WriteResultFile(n, "steady");
    LuaTableBytes = BuildLuaSide(
        L, [&] { PushRecordTable(L, n); }, [](std::size_t shape) { return ForRecord(LuaShapeAt(shape), true); },
        Observations, Rules);
    Record = ReadRecordOnce(file, n, ReadSeconds, RecordBytes);
    std::remove(file.c_str());
  }
  ~TRecordHistory() { lua_close(L); }

  double RunLua(std::size_t shape) { return RunLuaRule(L, Rules[shape], Observations); }

  TRef<IOCLAny> Record;
  double ReadSeconds = 0;
  double RecordBytes = 0;
  double LuaTableBytes = 0;
  lua_State* L;
  int Observations = LUA_NOREF;
  std::vector<int> Rules;
};

// The median times of two runs timed in turn, one of each after the other, so that a change of
// the machine's load in the middle weighs on both alike.
std::pair<double, double> MedianSecondsInTurn(const std::function<void()>& first,
                                              const std::function<void()>& second) {
  for (int i = 0; i < kWarmUps; ++i) {
    first();
    second();
  }
  auto timed = [](const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> firstTimes, secondTimes;
  for (int i = 0; i < kRuns; ++i) {
    firstTimes.push_back(timed(first));
    secondTimes.push_back(timed(second));
  }
  std::sort(firstTimes.begin(), firstTimes.end());
  std::sort(secondTimes.begin(), secondTimes.end());
  return {firstTimes[firstTimes.size() / 2], secondTimes[secondTimes.size() / 2]};
}

// The two series: the bench model's tuples and the record read from the ORU.
enum TSeries { kTuples, kRecord };
constexpr const char* kSeriesNames[] = {"tuples", "record"};

// Ratios by series and size, for the geometric means; seconds per observation by series, shape
// and size.
struct TSeriesFigures {
  std::map<TSeries, std::map<int, std::vector<double>>> Ratios;
  std::map<TSeries, std::map<std::size_t, std::map<int, double>>> PerObservation;
};
// Those of the bench's own process, and those of the runs alone (GELLO alone over Lua alone,
// GELLO alone's seconds per observation).
TSeriesFigures& InProcess() {
  static TSeriesFigures figures;
  return figures;
}
TSeriesFigures& Alone() {
  static TSeriesFigures figures;
  return figures;
}

// The rule compiled and loaded on a machine, with the seconds that took.
TCompiledShape CompileSource(const std::string& source, bool fastForms, double& seconds) {
  TCompiledShape compiled{CreateGelloParser(), nullptr, {}};
  const auto start = std::chrono::steady_clock::now();
  try {
    compiled.parser->CompileGello(source, nullptr);
    compiled.machine = MakeRef<TGelloVM>();
    compiled.machine->Load(compiled.parser->GetGlobals(), fastForms);
  } catch (const Exception& error) {
    compiled.failure = error.Message();
    compiled.machine = nullptr;
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return compiled;
}

// The rule compiled for a case; false, with the case skipped naming why, where it does not compile.
bool CompiledForCase(benchmark::State& state, const std::string& source, bool fastForms,
                     TCompiledShape& compiled, double& seconds) {
  compiled = CompileSource(source, fastForms, seconds);
  if (compiled.machine) return true;
  state.SkipWithError(("the rule does not compile: " + compiled.failure).c_str());
  return false;
}

// Whether GELLO's answer (shown as `text`) is Lua's; the case skipped with both where not.
bool SameAnswerForCase(benchmark::State& state, double gello, const std::string& text, double lua) {
  if (SameAnswer(gello, lua)) return true;
  state.SkipWithError(("GELLO gave " + text + ", Lua " + std::to_string(lua)).c_str());
  return false;
}

// The runs alone: each side's loop of one shape over its own history of one series and size, in
// a process that holds nothing else (this program started again with kLuaOnlySwitch or
// kGelloOnlySwitch and "<series>:<size>:<shape>"; without the shape, every shape in turn), so
// that neither side's time carries what the bench's own process holds (the other side's history,
// the sizes, series and shapes run before). The headline ratio is GELLO alone over Lua alone. One
// line a shape: the shape's index, its median seconds (timed as the bench times it) and its
// answer; then the walk over the history's bytes (WriteWalk).
constexpr const char* kLuaOnlySwitch = "--lua-only=";
constexpr const char* kGelloOnlySwitch = "--gello-only=";

double MedianSeconds(const std::function<void()>& run) {
  for (int i = 0; i < kWarmUps; ++i) run();
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The same-run memory reference of a run alone: the median seconds (timed as the rules are) to
// read `bytes` bytes in order, a word at a time, from a buffer of their own made while the side's
// history is held; written as its line of the run's answer ("walk <seconds> <bytes>").
void WriteWalk(double bytes) {
  std::vector<std::uint64_t> words(static_cast<std::size_t>(bytes) / sizeof(std::uint64_t) + 1);
  std::iota(words.begin(), words.end(), std::uint64_t{0});
  const double seconds = MedianSeconds([&] {
    std::uint64_t sum = 0;
    for (std::uint64_t word : words) sum += word;
    benchmark::DoNotOptimize(sum);
  });
  std::printf("walk %.9g %.17g\n", seconds, bytes);
}

// The one shape of "<series>:<size>:<shape>"; -1 (every shape) without it.
long OnlyShape(const std::string& what) {
  const std::size_t second = what.find(':', what.find(':') + 1);
  return second == std::string::npos ? -1 : std::atol(what.c_str() + second + 1);
}

// The series and size of a run alone, from "<series>:<size>"; false (with the reason written)
// for anything else.
bool AloneArgument(const char* option, const std::string& what, TSeries& series, int& n) {
  const std::size_t colon = what.find(':');
  const std::string name = what.substr(0, colon);
  n = colon == std::string::npos ? 0 : std::atoi(what.c_str() + colon + 1);
  if ((name != kSeriesNames[kTuples] && name != kSeriesNames[kRecord]) || n <= 0) {
    std::fprintf(stderr, "%s wants tuples:<size> or record:<size>\n", option);
    return false;
  }
  series = name == kSeriesNames[kTuples] ? kTuples : kRecord;
  return true;
}

int RunLuaOnly(const std::string& what) {
  TSeries series = kTuples;
  int n = 0;
  if (!AloneArgument(kLuaOnlySwitch, what, series, n)) return 2;
  lua_State* L = luaL_newstate();
  int observations = LUA_NOREF;
  std::vector<int> rules;
  const double bytes =
      series == kTuples
          ? BuildLuaSide(
                L, [&] { PushTupleTable(L, GeneratedHistory(n)); },
                [](std::size_t shape) { return std::string(LuaShapeAt(shape)); }, observations, rules)
          : BuildLuaSide(
                L, [&] { PushRecordTable(L, n); },
                [](std::size_t shape) { return ForRecord(LuaShapeAt(shape), true); }, observations, rules);
  const long only = OnlyShape(what);
  for (std::size_t shape = 0; shape < kShapeCount; ++shape) {
    if (only >= 0 && shape != static_cast<std::size_t>(only)) continue;
    const int rule = rules[shape];
    const double answer = RunLuaRule(L, rule, observations);
    const double seconds = MedianSeconds([&] { benchmark::DoNotOptimize(RunLuaRule(L, rule, observations)); });
    std::printf("%zu %.9g %.17g\n", shape, seconds, answer);
  }
  WriteWalk(bytes);
  lua_close(L);
  return 0;
}

// GELLO's side alone: the series' patient read as the bench reads it, without Lua, and each
// shape compiled with fast forms and timed over it. A shape that does not compile answers NaN.
int RunGelloOnly(const std::string& what) {
  TSeries series = kTuples;
  int n = 0;
  if (!AloneArgument(kGelloOnlySwitch, what, series, n)) return 2;
  double readSeconds = 0, bytes = 0;
  TRef<IOCLAny> patient;
  if (series == kTuples) {
    patient = ReadTuplePatient(GeneratedHistory(n), readSeconds, bytes);
  } else {
    const std::string file = WriteResultFile(n, "alone");
    patient = ReadRecordOnce(file, n, readSeconds, bytes);
    std::remove(file.c_str());
  }
  // "<series>:<size>:<shape>" runs that shape only: the bench's runs alone, and the subject of a
  // profile.
  const long only = OnlyShape(what);
  for (std::size_t shape = 0; shape < kShapeCount; ++shape) {
    if (only >= 0 && shape != static_cast<std::size_t>(only)) continue;
    const TRuleShape& rule = ShapeAt(shape);
    double compileSeconds = 0;
    TCompiledShape compiled =
        CompileSource(series == kTuples ? ShapeSource(rule) : RecordSource(rule), true, compileSeconds);
    double seconds = 0, answer = NAN;
    if (compiled.machine) {
      std::string text;
      answer = GelloAnswer(compiled.machine->Execute(patient), text);
      seconds = MedianSeconds([&] { benchmark::DoNotOptimize(compiled.machine->Execute(patient)); });
    }
    std::printf("%zu %.9g %.17g\n", shape, seconds, answer);
  }
  WriteWalk(bytes);
  return 0;
}

// One shape's run alone on one side: its median seconds and answer, and the walk over as many
// bytes as that side's history took in the same process.
struct TAloneRun {
  double seconds = 0, answer = NAN, walkSeconds = 0, walkBytes = 0;
  // The seconds where the run gave its answer and that answer is `expected`; else 0.
  double SecondsAnswering(double expected) const { return SameAnswer(answer, expected) ? seconds : 0; }
};

// The run alone of one side (`option`), series, size and shape, in a child process of its own.
TAloneRun AloneRun(const char* option, TSeries series, int n, std::size_t shape) {
  TAloneRun run;
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  const std::string command = "'" + self + "' " + option + kSeriesNames[series] + ":" + std::to_string(n) +
                              ":" + std::to_string(shape);
  if (FILE* child = error ? nullptr : popen(command.c_str(), "r")) {
    char line[128];
    std::size_t got = 0;
    double seconds = 0, answer = 0;
    while (std::fgets(line, sizeof line, child)) {
      if (std::sscanf(line, "walk %lf %lf", &run.walkSeconds, &run.walkBytes) == 2) continue;
      if (std::sscanf(line, "%zu %lf %lf", &got, &seconds, &answer) == 3 && got == shape) {
        run.seconds = seconds;
        run.answer = answer;
      }
    }
    pclose(child);
  }
  return run;
}

// Where the bench's Lua time and the Lua-only run's differ by more than this, the case says so.
constexpr double kLuaLayoutBound = 1.5;

// One shape over one series' history: both answers checked equal, then both timed in turn.
template <class THistory>
void RunShape(benchmark::State& state, TSeries series, const std::string& source, THistory& history,
              const TRef<IOCLAny>& patient, double gelloBytes, double luaBytes, double readSeconds) {
  const auto shape = static_cast<std::size_t>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  double compileSeconds = 0;
  TCompiledShape compiled;
  if (!CompiledForCase(state, source, true, compiled, compileSeconds)) return;
  std::string text;
  const double gello = GelloAnswer(compiled.machine->Execute(patient), text);
  const double lua = history.RunLua(shape);
  if (!SameAnswerForCase(state, gello, text, lua)) return;
  double gelloSeconds = 0, luaSeconds = 0;
  for (auto _ : state) {
    std::tie(gelloSeconds, luaSeconds) =
        MedianSecondsInTurn([&] { benchmark::DoNotOptimize(compiled.machine->Execute(patient)); },
                            [&] { benchmark::DoNotOptimize(history.RunLua(shape)); });
  }
  const double ratio = luaSeconds > 0 ? gelloSeconds / luaSeconds : 0;
  const TAloneRun luaAlone = AloneRun(kLuaOnlySwitch, series, n, shape);
  const double aloneSeconds = luaAlone.SecondsAnswering(lua);
  if (aloneSeconds <= 0) {
    state.SkipWithError("the Lua-only run gave no answer or another one");
    return;
  }
  const TAloneRun gelloAlone = AloneRun(kGelloOnlySwitch, series, n, shape);
  const double gelloAloneSeconds = gelloAlone.SecondsAnswering(lua);
  if (gelloAloneSeconds <= 0) {
    state.SkipWithError("the GELLO-only run gave no answer or another one");
    return;
  }
  const double overAlone = luaSeconds / aloneSeconds;
  const bool apart = overAlone > kLuaLayoutBound || overAlone < 1 / kLuaLayoutBound;
  if (apart)
    std::fprintf(stderr, "%s: %-24s at %d: Lua here %.3g ms, in a Lua-only run %.3g ms (%.2fx)\n",
                 kSeriesNames[series], ShapeAt(shape).name, n, 1e3 * luaSeconds, 1e3 * aloneSeconds,
                 overAlone);
  state.counters["gello_ms"] = 1e3 * gelloSeconds;
  state.counters["lua_ms"] = 1e3 * luaSeconds;
  state.counters["ratio"] = ratio;
  state.counters["lua_only_ms"] = 1e3 * aloneSeconds;
  state.counters["lua_over_lua_only"] = overAlone;
  state.counters["lua_apart"] = apart ? 1 : 0;
  state.counters["ratio_lua_only"] = gelloSeconds / aloneSeconds;
  // The headline: each side alone in a process of its own.
  state.counters["gello_only_ms"] = 1e3 * gelloAloneSeconds;
  state.counters["gello_over_gello_only"] = gelloSeconds / gelloAloneSeconds;
  state.counters["ratio_alone"] = gelloAloneSeconds / aloneSeconds;
  // Each run alone beside the walk over its side's bytes in the same process.
  state.counters["gello_walk_ms"] = 1e3 * gelloAlone.walkSeconds;
  state.counters["gello_walk_mb"] = gelloAlone.walkBytes / 1e6;
  state.counters["lua_walk_ms"] = 1e3 * luaAlone.walkSeconds;
  state.counters["lua_walk_mb"] = luaAlone.walkBytes / 1e6;
  state.counters["compile_ms"] = 1e3 * compileSeconds;
  state.counters["gello_ns_per_obs"] = 1e9 * gelloSeconds / n;
  state.counters["gello_bytes_per_obs"] = gelloBytes / n;
  state.counters["lua_bytes_per_obs"] = luaBytes / n;
  state.counters["read_ms"] = 1e3 * readSeconds;
  InProcess().Ratios[series][n].push_back(ratio);
  Alone().Ratios[series][n].push_back(gelloAloneSeconds / aloneSeconds);
  InProcess().PerObservation[series][shape][n] = gelloSeconds / n;
  Alone().PerObservation[series][shape][n] = gelloAloneSeconds / n;
}

void BM_GelloRuleShape(benchmark::State& state) {
  TBenchHistory& history = HistoryOfSize<TBenchHistory>(static_cast<int>(state.range(1)));
  RunShape(state, kTuples, ShapeSource(ShapeAt(static_cast<std::size_t>(state.range(0)))), history,
           history.Patient, history.GelloBytes, history.LuaHistoryBytes, history.ReadSeconds);
}

void BM_GelloRecordShape(benchmark::State& state) {
  TRecordHistory& history = HistoryOfSize<TRecordHistory>(static_cast<int>(state.range(1)));
  RunShape(state, kRecord, RecordSource(ShapeAt(static_cast<std::size_t>(state.range(0)))), history, history.Record, history.RecordBytes,
           history.LuaTableBytes, history.ReadSeconds);
}

void RuleShapeArguments(benchmark::internal::Benchmark* b) {
  for (int n : kSizes)
    for (std::size_t shape = 0; shape < kShapeCount; ++shape)
      b->Args({static_cast<std::int64_t>(shape), n});
}
BENCHMARK(BM_GelloRuleShape)->Apply(RuleShapeArguments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GelloRecordShape)->Apply(RuleShapeArguments)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a person waits for after opening a result file: per shape and size, the record read
// afresh from its file (`read_ms`), the rule's first run over it (`first_run_ms`, beside the
// steady figure of the record series, `steady_ms`, and their ratio), the record's bytes an
// observation untouched and after that run (the heap's count, beside the nested Lua tables'),
// and the record freed. Beside the read, per size: the file's bytes read alone and the message
// store's own parse of the same message text (`THL7_Message`, as the message store's bench
// times it). The compile of each rule is in the steady cases (`compile_ms`), where the records of
// the sizes run so far are in the heap. Run after the steady series, so that the records read
// and freed here leave nothing in the heap the steady figures see.
struct TReadFloor {
  double fileSeconds = 0;
  double parseSeconds = 0;
};

const TReadFloor& ReadFloorOfSize(const std::string& file, int n) {
  static std::map<int, TReadFloor> floors;
  auto found = floors.find(n);
  if (found != floors.end()) return found->second;
  TReadFloor& floor = floors[n];
  std::string text;
  floor.fileSeconds = MedianSeconds([&] {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) throw std::runtime_error("cannot read " + file);
    text.assign(static_cast<std::size_t>(std::filesystem::file_size(file)), '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), in);
    std::fclose(in);
    if (got != text.size()) throw std::runtime_error("short read of " + file);
  });
  floor.parseSeconds = MedianSeconds([&] {
    auto message = MakeRef<THL7_Message>();
    message->SetHL7MessageString(text);
    benchmark::DoNotOptimize(message->GetSegmentCount());
  });
  return floor;
}

void BM_GelloRecordFirstRun(benchmark::State& state) {
  const auto shape = static_cast<std::size_t>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  TRecordHistory& history = HistoryOfSize<TRecordHistory>(n);
  double compileSeconds = 0;
  TCompiledShape compiled;
  if (!CompiledForCase(state, RecordSource(ShapeAt(shape)), true, compiled, compileSeconds)) return;
  const std::string file = WriteResultFile(n, "first");
  const TReadFloor& floor = ReadFloorOfSize(file, n);
  double readSeconds = 0, firstSeconds = 0, freeSeconds = 0, gello = NAN;
  double untouchedBytes = 0, afterRunBytes = 0;
  std::string text, why;
  bool holds = true;
  for (auto _ : state) {
    const std::size_t heapBefore = mallinfo2().uordblks;
    auto start = std::chrono::steady_clock::now();
    TRef<IOCLAny> record = ReadRecord(file, n);
    readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    untouchedBytes = static_cast<double>(mallinfo2().uordblks - heapBefore);
    start = std::chrono::steady_clock::now();
    TRef<IOCLAny> answer = compiled.machine->Execute(record);
    firstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gello = GelloAnswer(answer, text);
    answer = nullptr;
    afterRunBytes = static_cast<double>(mallinfo2().uordblks - heapBefore);
    // Once a size, that the record holds the forms Lua's tables were built from.
    if (shape == 0) holds = RecordHoldsForms(record, n, why);
    start = std::chrono::steady_clock::now();
    record = nullptr;
    freeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::remove(file.c_str());
  if (!holds) {
    state.SkipWithError(("the record does not hold Lua's forms: " + why).c_str());
    return;
  }
  const double lua = history.RunLua(shape);
  if (!SameAnswerForCase(state, gello, text, lua)) return;
  const auto& steady = InProcess().PerObservation[kRecord][shape];
  const double steadySeconds = steady.count(n) ? steady.at(n) * n : 0;
  state.counters["read_ms"] = 1e3 * readSeconds;
  state.counters["file_read_ms"] = 1e3 * floor.fileSeconds;
  state.counters["er7_parse_ms"] = 1e3 * floor.parseSeconds;
  state.counters["first_run_ms"] = 1e3 * firstSeconds;
  state.counters["steady_ms"] = 1e3 * steadySeconds;
  state.counters["first_over_steady"] = steadySeconds > 0 ? firstSeconds / steadySeconds : 0;
  state.counters["compile_ms"] = 1e3 * compileSeconds;
  state.counters["free_ms"] = 1e3 * freeSeconds;
  state.counters["record_bytes_per_obs"] = untouchedBytes / n;
  state.counters["record_after_run_bytes_per_obs"] = afterRunBytes / n;
  state.counters["lua_bytes_per_obs"] = history.LuaTableBytes / n;
}
BENCHMARK(BM_GelloRecordFirstRun)->Apply(RuleShapeArguments)->Iterations(1)->Unit(benchmark::kMillisecond);

// The record's read alone (`ConvertHL7File`, as a rule run and the environment read a result
// file), a result at a time, at 1,000, 100,000 and 300,000 results, beside the message store's own
// parse of the same text and the file's bytes alone (the work the read cannot avoid); then, with
// the record held as the environment holds its test data, the first compile of a rule after the
// read and a second one: what the first allocations after a large read pay for the heap the read
// leaves. Medians of five reads (three at 300,000).
void BM_GelloRecordRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchModel();
  const std::string file = WriteResultFile(n, "read");
  const TReadFloor& floor = ReadFloorOfSize(file, n);
  const std::string source = RecordSource(ShapeAt(1));
  const int runs = n >= 300000 ? 3 : 5;
  std::vector<double> reads, firstCompiles, laterCompiles;
  for (auto _ : state) {
    for (int i = 0; i < runs; ++i) {
      const auto start = std::chrono::steady_clock::now();
      TRef<IOCLAny> record = ReadRecord(file, n);
      reads.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      double first = 0, later = 0;
      const bool compiled = CompileSource(source, true, first).machine && CompileSource(source, true, later).machine;
      if (!compiled) {
        state.SkipWithError("the rule does not compile");
        std::remove(file.c_str());
        return;
      }
      firstCompiles.push_back(first);
      laterCompiles.push_back(later);
      record = nullptr;
    }
  }
  std::remove(file.c_str());
  for (std::vector<double>* series : {&reads, &firstCompiles, &laterCompiles})
    std::sort(series->begin(), series->end());
  const double read = reads[reads.size() / 2];
  state.counters["read_ms"] = 1e3 * read;
  state.counters["read_us_per_result"] = 1e6 * read / n;
  state.counters["er7_parse_ms"] = 1e3 * floor.parseSeconds;
  state.counters["file_read_ms"] = 1e3 * floor.fileSeconds;
  state.counters["read_over_parse"] = floor.parseSeconds > 0 ? read / floor.parseSeconds : 0;
  state.counters["first_compile_ms"] = 1e3 * firstCompiles[firstCompiles.size() / 2];
  state.counters["later_compile_ms"] = 1e3 * laterCompiles[laterCompiles.size() / 2];
}
BENCHMARK(BM_GelloRecordRead)->Arg(1000)->Arg(100000)->Arg(300000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Rules made of native calls, run by the machine's general path (fast forms off) over the
// record: every call a native call by slot on a receiver already of the class the call was
// resolved on. The profile subject for what a native call costs beside its own work.
void BM_GelloNativeCalls(benchmark::State& state) {
  const auto shape = static_cast<std::size_t>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  TRecordHistory& history = HistoryOfSize<TRecordHistory>(n);
  double compileSeconds = 0;
  TCompiledShape compiled;
  if (!CompiledForCase(state, RecordSource(ShapeAt(shape)), false, compiled, compileSeconds)) return;
  std::string text;
  const double gello = GelloAnswer(compiled.machine->Execute(history.Record), text);
  const double lua = history.RunLua(shape);
  if (!SameAnswerForCase(state, gello, text, lua)) return;
  double seconds = 0;
  for (auto _ : state)
    seconds = MedianSeconds([&] { benchmark::DoNotOptimize(compiled.machine->Execute(history.Record)); });
  state.counters["gello_ms"] = 1e3 * seconds;
  state.counters["gello_ns_per_obs"] = 1e9 * seconds / n;
}
// The string functions (toUpper, pos, substring, =, and) and the date part as a number
// (substring, toInteger, +, sum).
BENCHMARK(BM_GelloNativeCalls)->Args({11, 10000})->Args({12, 10000})->Iterations(1)->Unit(benchmark::kMillisecond);

// Per series, the geometric mean of the ratios per size, and per shape the growth of the time
// per observation from the smallest size to the largest (1.0: linear). Written to the error
// stream and without counters of its own: the JSON and CSV reports on standard output stay whole
// (the CSV report takes the same counters from every case).
void BM_GelloRuleShapesSummary(benchmark::State& state) {
  for (auto _ : state) {
  }
  auto means = [](const std::map<TSeries, std::map<int, std::vector<double>>>& all, const char* what) {
    for (const auto& [series, bySize] : all) {
      for (const auto& [n, ratios] : bySize) {
        double logSum = 0;
        for (double ratio : ratios) logSum += std::log(ratio);
        const double mean = ratios.empty() ? 0 : std::exp(logSum / static_cast<double>(ratios.size()));
        std::fprintf(stderr, "%s: geometric mean of %s at %d observations: %.2fx\n", kSeriesNames[series], what,
                     n, mean);
      }
    }
  };
  auto growth = [](const std::map<TSeries, std::map<std::size_t, std::map<int, double>>>& all, const char* what) {
    for (const auto& [series, byShape] : all) {
      for (const auto& [shape, bySize] : byShape) {
        if (bySize.count(kSizes[0]) == 0 || bySize.count(kSizes[2]) == 0) continue;
        std::fprintf(stderr, "%s: %-24s %s per observation at %d / at %d: %.2f\n", kSeriesNames[series],
                     ShapeAt(shape).name, what, kSizes[2], kSizes[0], bySize.at(kSizes[2]) / bySize.at(kSizes[0]));
      }
    }
  };
  means(Alone().Ratios, "GELLO alone / Lua alone");
  means(InProcess().Ratios, "GELLO/Lua in the bench's process");
  growth(Alone().PerObservation, "GELLO alone's time");
  growth(InProcess().PerObservation, "time");
}
BENCHMARK(BM_GelloRuleShapesSummary)->Iterations(1);

}  // namespace
}  // namespace halyard

// The bench, or with --lua-only=<series>:<size>[:<shape>] or --gello-only=<series>:<size>[:<shape>]
// the run alone of that side, series, size and shape (every shape without it).
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], halyard::kLuaOnlySwitch, std::strlen(halyard::kLuaOnlySwitch)) == 0)
      return halyard::RunLuaOnly(argv[i] + std::strlen(halyard::kLuaOnlySwitch));
    if (std::strncmp(argv[i], halyard::kGelloOnlySwitch, std::strlen(halyard::kGelloOnlySwitch)) == 0)
      return halyard::RunGelloOnly(argv[i] + std::strlen(halyard::kGelloOnlySwitch));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
