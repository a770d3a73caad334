// The system-log sink.
#include "logging/ebWinEventLog.h"

#include <cinttypes>
#include <cstdio>

#include "core/CharClass.h"
#include "core/DateUtils.h"
#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogBase.h"
#include "logging/ebFormatDeconstruction.h"
#include "logging/ebLogMethodAutoExit.h"
#include "platform/KeyStore.h"
#include "util/ebCmdLine.h"

namespace halyard {

namespace {

// Turns log calls into system events, each made of a descriptor, a readable message and a list of
// named data items. A typical method checks the level, formats its text, fills the items, adds the
// context through AppendContext, adds format items when it was given a format, and ends in
// WriteEvent, which sets the level and passes everything to WriteEventData. The id names the kind
// of event and the version tells apart the item layouts of one id, so items and version must stay
// in step. The threshold comes from the command line and is limited by a machine-wide cap.
constexpr const char* kProviderGuid = "{E596115A-FADE-494A-A1D3-E86CC89713A1}";
constexpr const char* kNotAFormatSpecifier = "'%s' Not a format specifier";
// Serves twice: as the threshold when the command line names none, and as the cap when the machine
// sets none.
constexpr int kDefaultSeverity = llError;

// Event ids and versions.
constexpr std::uint16_t kEventInteger = 1;
constexpr std::uint16_t kEventString = 3;
constexpr std::uint16_t kEventEnterMethod = 4;
constexpr std::uint16_t kEventExitMethod = 5;
constexpr std::uint16_t kEventException = 6;
constexpr std::uint16_t kEventStringList = 7;
constexpr std::uint16_t kEventMsg = 8;
constexpr std::uint16_t kEventBoolean = 9;
constexpr std::uint16_t kEventFloat = 11;
constexpr std::uint16_t kEventNumber = 12;
constexpr std::uint16_t kEventDateTime = 13;
constexpr std::uint16_t kEventFmtMsg = 14;
constexpr std::uint16_t kEventXMLData = 17;
constexpr std::uint16_t kEventCheckPoint = 18;
constexpr std::uint16_t kEventSeparator = 19;

constexpr std::uint8_t kExceptionPlainVersion = 2;
constexpr std::uint8_t kExceptionFmtVersion = 18;

// Insertion strings per format: most events carry ten, the formatted SendInteger forty, the
// location of an exception five.
constexpr std::size_t kArgItems = 10;
constexpr std::size_t kIntegerArgItems = 40;
constexpr std::size_t kLocationArgItems = 5;

TEventDescriptor Descriptor(std::uint16_t id, std::uint8_t version) {
  TEventDescriptor descriptor;
  descriptor.Id = id;
  descriptor.Version = version;
  return descriptor;
}

// A format that does not fit its arguments must not stop the logging, so the raw format stands in,
// followed by the error text in square brackets.
std::string SafeText(const TFormatParams& params) {
  try {
    return params.Text();
  } catch (const Exception& e) {
    return params.Fmt() + " [" + e.Message() + "]";
  }
}

// Numbers start at 1 and have at least two digits: index 0 gives "01", index 9 gives "10", index
// 39 gives "40".
std::string ItemNumber(std::size_t index) {
  char text[24];  // room for any size_t
  std::snprintf(text, sizeof text, "%02zu", index + 1);
  return text;
}

// The format item, its count and n argument items, named <prefix>_FORMAT, <prefix>_ARG_COUNT
// and <prefix>_ARG_01 ...
void AppendFormatItems(TEventData& data, const std::string& prefix, const std::string& fmt,
                       const TArgs& args, std::size_t n) {
  int count = 0;
  // Exactly n texts come back, blank where there is no argument, so the event keeps the same
  // number of items whatever the call passed. With n = 10 this adds 12 items: format, count and
  // ten arguments.
  std::vector<std::string> texts = ArgStrings(fmt, args, n, count);
  data.push_back({prefix + "_FORMAT", fmt});
  data.push_back({prefix + "_ARG_COUNT", std::to_string(count)});
  for (std::size_t i = 0; i < texts.size(); ++i)
    data.push_back({prefix + "_ARG_" + ItemNumber(i), texts[i]});
}

void AppendArgTexts(TEventData& data, const std::string& prefix,
                    const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    data.push_back({prefix + "_ARG_" + ItemNumber(i), texts[i]});
}

std::string ObjectClassName(const TObject* obj) {
  return obj ? obj->ClassName() : std::string();
}

std::string ObjectAddress(const TObject* obj) {
  char text[24];
  // "0x", sixteen digits and the terminator take 19 characters of the 24. Null prints as sixteen
  // zeros.
  std::snprintf(text, sizeof text, "0x%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(obj));
  return text;
}

std::string MethodMessage(std::uint16_t id, const TObject* obj, const std::string& methodName) {
  std::string text = id == kEventEnterMethod ? "Enter " : "Exit ";
  if (obj) text += obj->ClassName() + ".";
  return text + methodName;
}

std::string ValueMessage(const std::string& msg, const std::string& value) {
  return msg + " = " + value;
}

std::string ChainIdText(const TGUID& chainId, bool lowerCase) {
  if (chainId.IsEmpty()) return std::string();
  std::string text = GUIDToString(chainId);
  return lowerCase ? LowerCase(text) : text;
}

TGUID EventChainIdFor(const Exception& e) {
  // Only an exception with an inner one needs an id to tie the events of its chain together; a
  // single one gets the empty id, which ChainIdText turns into a blank item.
  return e.InnerException() ? NewGUID() : TGUID{};
}

// The exception's stack-trace text recorded where it was raised; the program's exceptions carry
// none.
std::string EventStackTrace(const Exception&) {
  return std::string();
}

// The exception message's format, its count and its argument texts: an exception made from a
// format gives its own; any other message is matched against the registered run-time formats.
void AppendMessageFormatItems(TEventData& data, const Exception& e) {
  const auto* formatted = dynamic_cast<const EFormattedException*>(&e);
  if (formatted && !formatted->FormatParams().Fmt().empty()) {
    AppendFormatItems(data, "MESSAGE", formatted->FormatParams().Fmt(),
                      formatted->FormatParams().Args(), kArgItems);
    return;
  }
  std::string fmt;
  std::vector<std::string> captured;
  if (!TFormatStringDeconstructor::TryDeconstructMessage(e.Message(), fmt, captured)) {
    // The failed attempt may have left something in these, so both are reset and the event shows a
    // blank format and a count of 0.
    fmt.clear();
    captured.clear();
  }
  data.push_back({"MESSAGE_FORMAT", fmt});
  // The count is taken before the resize: three captured texts give "3" and seven blank items,
  // twelve give "12" and ten items.
  data.push_back({"MESSAGE_ARG_COUNT", std::to_string(captured.size())});
  captured.resize(kArgItems);
  AppendArgTexts(data, "MESSAGE", captured);
}

// The value of the switch given as -name<value>, -name:<value>, -name=<value>, or -name followed
// by the value as the next parameter (also with "/"); the name compares without regard to case.
bool FindAppendedSwitchValue(const std::string& name, std::string& value) {
  const std::vector<std::string> params = CmdLineParams();
  // The first matching parameter wins. For the name "Level", the forms "-LevelDebug",
  // "/level:Debug", "-LEVEL=Debug" and "-level Debug" all give "Debug".
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string& param = params[i];
    if (param.size() < 2 || (param[0] != '-' && param[0] != '/')) continue;
    std::string_view rest = std::string_view(param).substr(1);
    if (rest.size() < name.size() || !SameText(rest.substr(0, name.size()), name)) continue;
    rest.remove_prefix(name.size());
    // With nothing after the name, the next parameter is the value unless it is missing, empty or
    // starts with a switch character. In those cases the switch counts as found with an empty
    // value.
    if (rest.empty()) {
      if (i + 1 < params.size() && !params[i + 1].empty() && params[i + 1][0] != '-' &&
          params[i + 1][0] != '/')
        value = params[i + 1];
      else
        value.clear();
      return true;
    }
    if (rest[0] == ':' || rest[0] == '=') rest.remove_prefix(1);
    value = std::string(rest);
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool LogLevelFromName(const std::string& text, int& level) {
  // Names compare without regard to case. When none matches, level keeps its old value, and both
  // callers here rely on that by setting a default first.
  for (int candidate = 0; candidate < kLogLevelCount; ++candidate) {
    if (SameText(text, LogLevelName(candidate))) {
      level = candidate;
      return true;
    }
  }
  return false;
}

std::vector<std::string> SplitFormatSpecifiers(const std::string& fmt) {
  std::vector<std::string> specifiers;
  std::size_t pos = 0;
  while (pos < fmt.size()) {
    if (fmt[pos] != '%') {
      ++pos;
      continue;
    }
    if (pos + 1 < fmt.size() && fmt[pos + 1] == '%') {
      pos += 2;
      continue;
    }
    // Index, flags, width and precision are non-letters, so the next letter ends the specifier:
    // "%d of %%: %-5.2f" gives "%d" and "%-5.2f". If the text ends first, the piece runs to the
    // end.
    std::size_t end = pos + 1;
    while (end < fmt.size() && !IsAsciiLetter(fmt[end])) ++end;
    if (end < fmt.size()) ++end;  // the letter belongs to the specifier
    specifiers.push_back(fmt.substr(pos, end - pos));
    pos = end;
  }
  return specifiers;
}

std::vector<std::string> ArgStrings(const std::string& fmt, const TArgs& args, std::size_t n,
                                    int& count) {
  std::vector<std::string> texts(n);
  count = 0;
  // Without arguments the format is taken as plain text: the count is 0 and all n texts are blank,
  // even when it holds percent signs.
  if (args.empty()) return texts;
  const std::vector<std::string> specifiers = SplitFormatSpecifiers(fmt);
  // Counts the specifiers in the format, not the texts filled in: twelve specifiers with n = 10
  // give a count of 12 and ten texts.
  count = static_cast<int>(specifiers.size());
  long lastUsed = -1;
  for (std::size_t i = 0; i < specifiers.size() && i < n; ++i) {
    std::string spec = specifiers[i];
    if (spec.empty() || spec[0] != '%') throw EFormattedException(kNotAFormatSpecifier, {spec});
    // A specifier without an index takes the argument after the last one used. "%1:s %0:s %s" with
    // the arguments a and b visits 1, 0 and 1, and gives "b", "a", "b".
    long index = lastUsed + 1;
    std::size_t digits = 1;
    while (digits < spec.size() && IsAsciiDigit(spec[digits])) ++digits;
    // Digits are an index just when a colon follows; in "%5d" they are a width and stay. "%1:s" is
    // cut to "%s", because Format below gets a single argument, which is number 0.
    if (digits > 1 && digits < spec.size() && spec[digits] == ':') {
      index = std::stol(spec.substr(1, digits - 1));
      spec.erase(1, digits);
    }
    // Set before the skips below, so an argument that is missing or left out still moves the index
    // on.
    lastUsed = index;
    if (index < 0 || static_cast<std::size_t>(index) >= args.size()) continue;
    const TVarRec& arg = args[static_cast<std::size_t>(index)];
    switch (arg.VType()) {
      case TVarType::vtBoolean:
      case TVarType::vtObject:
      case TVarType::vtClass:
      case TVarType::vtInterface:
        continue;
      default:
        break;
    }
    try {
      texts[i] = Format(spec, {arg});
    } catch (const Exception&) {
      // A specifier that does not fit its argument blanks this one text and leaves the others
      // alone.
      texts[i].clear();
    }
  }
  return texts;
}

// The lookup3 "hashlittle" function, reading byte by byte so that the result does not depend on
// the machine's byte order or on alignment. The order of the steps and the rotations define the
// hash: a change to them gives other values for the same text, and new events would no longer
// match recorded ones.
std::uint32_t HashLittle(const void* key, std::size_t length, std::uint32_t initval) {
  auto rot = [](std::uint32_t x, int bits) { return (x << bits) | (x >> (32 - bits)); };
  // Up to four bytes as a little-endian word.
  auto word = [](const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count && i < 4; ++i)
      value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
  };
  std::uint32_t a = 0xdeadbeef + static_cast<std::uint32_t>(length) + initval;
  std::uint32_t b = a;
  std::uint32_t c = a;
  const auto* k = static_cast<const std::uint8_t*>(key);
  // Strictly greater, so that the last 1 to 12 bytes are left for the final step: 24 bytes make
  // one round here and leave 12, 25 make two and leave 1.
  while (length > 12) {
    a += word(k, 4);
    b += word(k + 4, 4);
    c += word(k + 8, 4);
    // mix(a, b, c)
    a -= c, a ^= rot(c, 4), c += b;
    b -= a, b ^= rot(a, 6), a += c;
    c -= b, c ^= rot(b, 8), b += a;
    a -= c, a ^= rot(c, 16), c += b;
    b -= a, b ^= rot(a, 19), a += c;
    c -= b, c ^= rot(b, 4), b += a;
    length -= 12;
    k += 12;
  }
  if (length == 0) return c;
  // The last 1 to 12 bytes; missing bytes count as zero.
  a += word(k, length);
  if (length > 4) b += word(k + 4, length - 4);
  if (length > 8) c += word(k + 8, length - 8);
  // final(a, b, c)
  c ^= b, c -= rot(b, 14);
  a ^= c, a -= rot(c, 11);
  b ^= a, b -= rot(a, 25);
  c ^= b, c -= rot(b, 16);
  a ^= c, a -= rot(c, 4);
  b ^= a, b -= rot(a, 14);
  c ^= b, c -= rot(b, 24);
  return c;
}

std::string BackTraceHash(const std::string& backTrace) {
  if (backTrace.empty()) return std::string();
  std::string_view hashed = backTrace;
  // Leaves out the "date/time" line, so traces that differ only there hash alike. With no line
  // break after it nothing is left to hash, and the result is "DEADBEEF", the starting state for
  // length 0.
  if (hashed.rfind("date/time", 0) == 0) {
    std::size_t lineEnd = hashed.find("\r\n");
    hashed = lineEnd == std::string_view::npos ? std::string_view() : hashed.substr(lineEnd + 2);
  }
  std::u16string units = Utf8ToUtf16(hashed);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  // Each UTF-16 unit goes in low byte first, so "A" is hashed as the bytes 41 00 on any machine.
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08X", HashLittle(bytes.data(), bytes.size(), 0));
  return text;
}

// ---------------------------------------------------------------------------------------------

TebWinEventLog::TebWinEventLog() : TebWinEventLog(EventApi()) {}

TebWinEventLog::TebWinEventLog(TRef<IEventApi> api) : TebWinEventLogBase(std::move(api)) {
  // An unknown or absent name leaves kDefaultSeverity in place, and SetLogLevel applies the cap to
  // the default as well as to a given name.
  int level = kDefaultSeverity;
  std::string name;
  if (FindAppendedSwitchValue(kWinEventLogSeverityThresholdSwitch, name))
    LogLevelFromName(name, level);
  SetLogLevel(level);
}

TGUID TebWinEventLog::ProviderGuid() {
  return StringToGUID(kProviderGuid);
}

// Reads the machine's cap, first under the application's cluster id and then under the empty name;
// the first that gives a known level name wins. A missing key, a failed read or two unknown names
// end in kDefaultSeverity, so without a setting the threshold cannot go above llError.
int TebWinEventLog::EventSeverityCap() {
  try {
    TKeyStore machine(krLocalMachine);
    if (!machine.KeyExists(kWinLogMaxLogLevelKey)) return kDefaultSeverity;
    int level = kDefaultSeverity;
    // A value of another type counts as absent, like an unknown name.
    auto readName = [&](const std::string& valueName) {
      try {
        std::optional<std::string> text = machine.FindString(kWinLogMaxLogLevelKey, valueName);
        return text && LogLevelFromName(*text, level);
      } catch (const ERegistryException&) {
        return false;
      }
    };
    if (readName(QDApplicationClusterID()) || readName("")) return level;
  } catch (const Exception&) {
    // An unreadable key store gives the default cap.
  }
  return kDefaultSeverity;
}

void TebWinEventLog::SetLogLevel(int level) {
  // The cap is read anew at each call. The smaller number wins, as a larger one lets more through:
  // with the default cap, a request above llError is held at llError.
  int cap = EventSeverityCap();
  FLogSeverity = level < cap ? level : cap;
}

void TebWinEventLog::WriteEvent(TEventDescriptor descriptor, int level, const std::string& message,
                                const TEventData& data) {
  // Callers test earlier to save the formatting; this test also holds for method and exception
  // events, whose callers compare LogLevel() instead.
  if (!Passes(level)) return;
  // The event level is the log level plus 16, so level 3 goes out as 19, and filters on the event
  // level must use the shifted number. The descriptor is passed by value, so the change stays
  // here.
  descriptor.Level = static_cast<std::uint8_t>(16 + level);
  WriteEventData(descriptor, message, data);
}

void TebWinEventLog::AddCheckPoint() {
  if (!Passes(llNone)) return;
  TEventData data;
  AppendContext(data);
  WriteEvent(Descriptor(kEventCheckPoint, 2), llNone, "Check point", data);
}

void TebWinEventLog::AddSeparator() {
  if (!Passes(llNone)) return;
  TEventData data;
  AppendContext(data);
  WriteEvent(Descriptor(kEventSeparator, 2), llNone, "Separator", data);
}

void TebWinEventLog::SendInteger(int level, const std::string& msg, int value) {
  if (!Passes(level)) return;
  // Plain layout, version 3: message and value, then the context. The overload with a format uses
  // version 6 and appends the format, the count and forty arguments.
  TEventData data{{"MSG", msg}, {"VALUE", std::to_string(value)}};
  AppendContext(data);
  WriteEvent(Descriptor(kEventInteger, 3), level, ValueMessage(msg, std::to_string(value)), data);
}

void TebWinEventLog::SendInteger(int level, const std::string& msgFmt, const TArgs& msgArgs,
                                 int value) {
  if (!Passes(level)) return;
  std::string msg = SafeFormat(msgFmt, msgArgs);
  TEventData data{{"MSG", msg}, {"VALUE", std::to_string(value)}};
  AppendContext(data);
  AppendFormatItems(data, "MSG", msgFmt, msgArgs, kIntegerArgItems);
  WriteEvent(Descriptor(kEventInteger, 6), level, ValueMessage(msg, std::to_string(value)), data);
}

void TebWinEventLog::SendMemoryStatus(int) {}

// The SendString overloads share one id, and the version tells what follows the context: nothing
// for 2, the value's format items for 48, the message's for 32, both for 16.
void TebWinEventLog::SendString(int level, const std::string& msg, const std::string& value) {
  if (!Passes(level)) return;
  TEventData data{{"MSG", msg}, {"VALUE", value}};
  AppendContext(data);
  WriteEvent(Descriptor(kEventString, 2), level, ValueMessage(msg, value), data);
}

void TebWinEventLog::SendString(int level, const std::string& msg, const std::string& valueFmt,
                                const TArgs& valueArgs) {
  if (!Passes(level)) return;
  std::string value = SafeFormat(valueFmt, valueArgs);
  TEventData data{{"MSG", msg}, {"VALUE", value}};
  AppendContext(data);
  AppendFormatItems(data, "VALUE", valueFmt, valueArgs, kArgItems);
  WriteEvent(Descriptor(kEventString, 48), level, ValueMessage(msg, value), data);
}

void TebWinEventLog::SendString(int level, const std::string& msg, const TFormatParams& value) {
  if (!Passes(level)) return;
  // A record that holds only a finished message still shows it as the value.
  std::string text = SafeText(value);
  TEventData data{{"MSG", msg}, {"VALUE", text}};
  AppendContext(data);
  AppendFormatItems(data, "VALUE", value.Fmt(), value.Args(), kArgItems);
  WriteEvent(Descriptor(kEventString, 48), level, ValueMessage(msg, text), data);
}

void TebWinEventLog::SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                                const std::string& value) {
  if (!Passes(level)) return;
  std::string msg = SafeFormat(msgFmt, msgArgs);
  TEventData data{{"MSG", msg}, {"VALUE", value}};
  AppendContext(data);
  AppendFormatItems(data, "MSG", msgFmt, msgArgs, kArgItems);
  WriteEvent(Descriptor(kEventString, 32), level, ValueMessage(msg, value), data);
}

void TebWinEventLog::SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                                const std::string& valueFmt, const TArgs& valueArgs) {
  if (!Passes(level)) return;
  std::string msg = SafeFormat(msgFmt, msgArgs);
  std::string value = SafeFormat(valueFmt, valueArgs);
  int msgCount = 0;
  int valueCount = 0;
  // Both sets are worked out first because this layout interleaves them: the two formats, the two
  // counts, then the message's and the value's arguments. AppendFormatItems would keep each set
  // together, which is another order.
  std::vector<std::string> msgTexts = ArgStrings(msgFmt, msgArgs, kArgItems, msgCount);
  std::vector<std::string> valueTexts = ArgStrings(valueFmt, valueArgs, kArgItems, valueCount);
  TEventData data{{"MSG", msg}, {"VALUE", value}};
  AppendContext(data);
  data.push_back({"MSG_FORMAT", msgFmt});
  data.push_back({"VALUE_FORMAT", valueFmt});
  data.push_back({"MSG_ARG_COUNT", std::to_string(msgCount)});
  data.push_back({"VALUE_ARG_COUNT", std::to_string(valueCount)});
  AppendArgTexts(data, "MSG", msgTexts);
  AppendArgTexts(data, "VALUE", valueTexts);
  WriteEvent(Descriptor(kEventString, 16), level, ValueMessage(msg, value), data);
}

// Shared by enter and exit; the id picks the wording and the layout stays the same. A null obj
// gives an empty class, an address of zeros and a message without a class prefix.
void TebWinEventLog::WriteMethodEvent(std::uint16_t id, const TObject* obj,
                                      const std::string& methodName) {
  TEventData data{
      {"METHOD", methodName}, {"CLASS", ObjectClassName(obj)}, {"ADDRESS", ObjectAddress(obj)}};
  AppendContext(data);
  WriteEvent(Descriptor(id, 3), llDebug, MethodMessage(id, obj, methodName), data);
}

void TebWinEventLog::WriteMethodEventFmt(std::uint16_t id, const TObject* obj,
                                         const std::string& fmt, const TArgs& args) {
  std::string methodName = SafeFormat(fmt, args);
  TEventData data{
      {"METHOD", methodName}, {"CLASS", ObjectClassName(obj)}, {"ADDRESS", ObjectAddress(obj)}};
  AppendContext(data);
  AppendFormatItems(data, "METHOD", fmt, args, kArgItems);
  WriteEvent(Descriptor(id, 2), llDebug, MethodMessage(id, obj, methodName), data);
}

// Method events are written at llDebug, so the check against llInfo saves the work at lower
// thresholds.
void TebWinEventLog::EnterMethod(const TObject* obj, const std::string& methodName) {
  if (LogLevel() > llInfo) WriteMethodEvent(kEventEnterMethod, obj, methodName);
}

void TebWinEventLog::EnterMethod(const TObject* obj, const std::string& methodNameFmt,
                                 const TArgs& methodNameArgs) {
  if (LogLevel() > llInfo)
    WriteMethodEventFmt(kEventEnterMethod, obj, methodNameFmt, methodNameArgs);
}

TRef<IInterface> TebWinEventLog::EnterMethodAutoExit(const TObject* obj,
                                                     const std::string& methodName) {
  // The threshold is tested once, on entry. Null comes back when method events are off, so callers
  // must accept it.
  if (LogLevel() <= llInfo) return nullptr;
  WriteMethodEvent(kEventEnterMethod, obj, methodName);
  return MakeRef<TAutoExitLogEnterMethod>(obj, methodName, TRef<IebLog>(this));
}

TRef<IInterface> TebWinEventLog::EnterMethodAutoExit(const TObject* obj,
                                                     const std::string& methodNameFmt,
                                                     const TArgs& methodNameArgs) {
  if (LogLevel() <= llInfo) return nullptr;
  WriteMethodEventFmt(kEventEnterMethod, obj, methodNameFmt, methodNameArgs);
  return MakeRef<TAutoExitLogEnterMethodFmt>(obj, methodNameFmt, methodNameArgs,
                                             TRef<IebLog>(this));
}

void TebWinEventLog::ExitMethod(const TObject* obj, const std::string& methodName) {
  if (LogLevel() > llInfo) WriteMethodEvent(kEventExitMethod, obj, methodName);
}

void TebWinEventLog::ExitMethod(const TObject* obj, const std::string& methodNameFmt,
                                const TArgs& methodNameArgs) {
  if (LogLevel() > llInfo)
    WriteMethodEventFmt(kEventExitMethod, obj, methodNameFmt, methodNameArgs);
}

// Writes one exception of a chain; the callers supply depth and chain id. The formatted flag picks
// the version, adds the location's format items at the end and keeps the chain id as GUIDToString
// gives it, while the plain layout puts it in lower case. The back trace goes in as text and as a
// hash, by which equal traces can be grouped.
void TebWinEventLog::WriteExceptionEvent(const Exception& e, const std::string& location,
                                         bool formatted, const std::string& locationFmt,
                                         const TArgs& locationArgs, const std::string& backTrace,
                                         int depth, const TGUID& chainId) {
  TEventData data{{"EXCEPTION_CLASS", e.ClassName()},
                  {"EXCEPTION_MESSAGE", e.Message()},
                  {"LOCATION", location},
                  {"BACKTRACE", backTrace}};
  AppendContext(data);
  data.push_back({"MSG_TYPE", std::to_string(mtException)});
  data.push_back({"BACKTRACE_HASH", BackTraceHash(backTrace)});
  data.push_back({"DEPTH", std::to_string(depth)});
  data.push_back({"CHAIN_ID", ChainIdText(chainId, !formatted)});
  AppendMessageFormatItems(data, e);
  if (formatted) AppendFormatItems(data, "LOCATION", locationFmt, locationArgs, kLocationArgItems);
  std::string message = e.ClassName() + ": " + e.Message();
  // An empty location leaves the brackets out: "EAbort: Stopped" against "EAbort: Stopped (Load)".
  if (!location.empty()) message += " (" + location + ")";
  WriteEvent(Descriptor(kEventException, formatted ? kExceptionFmtVersion : kExceptionPlainVersion),
             llError, message, data);
}

void TebWinEventLog::SendException(const Exception& e, const std::string& location,
                                   bool includeBackTrace) {
  if (LogLevel() < llError) return;
  // One id serves the whole chain: an exception with two nested inner ones gives three events with
  // depths 0, 1 and 2 and the same CHAIN_ID, outermost first.
  const TGUID chainId = EventChainIdFor(e);
  int depth = 0;
  for (const Exception* x = &e; x; x = x->InnerException(), ++depth) {
    WriteExceptionEvent(*x, location, false, std::string(), TArgs(),
                        includeBackTrace ? EventStackTrace(*x) : std::string(), depth, chainId);
  }
}

void TebWinEventLog::SendException(const Exception& e, const std::string& locationFmt,
                                   const TArgs& locationArgs, bool includeBackTrace) {
  if (LogLevel() < llError) return;
  const TGUID chainId = EventChainIdFor(e);
  const std::string location = SafeFormat(locationFmt, locationArgs);
  int depth = 0;
  for (const Exception* x = &e; x; x = x->InnerException(), ++depth) {
    WriteExceptionEvent(*x, location, true, locationFmt, locationArgs,
                        includeBackTrace ? EventStackTrace(*x) : std::string(), depth, chainId);
  }
}

// Writes a single event and does not follow inner exceptions; a caller that logs a chain passes
// each depth and the shared id itself.
void TebWinEventLog::SendExceptionBacktrace(const Exception& e, const std::string& location,
                                            const std::string& backTrace, int depth,
                                            const TGUID& exceptionChainId) {
  if (LogLevel() < llError) return;
  WriteExceptionEvent(e, location, false, std::string(), TArgs(), backTrace, depth,
                      exceptionChainId);
}

void TebWinEventLog::SendExceptionBacktrace(const Exception& e, const std::string& locationFmt,
                                            const TArgs& locationArgs, const std::string& backTrace,
                                            int depth, const TGUID& exceptionChainId) {
  if (LogLevel() < llError) return;
  WriteExceptionEvent(e, SafeFormat(locationFmt, locationArgs), true, locationFmt, locationArgs,
                      backTrace, depth, exceptionChainId);
}

void TebWinEventLog::SendStringList(int level, const std::string& msg, const TStringList& list) {
  if (!Passes(level)) return;
  TEventData data{{"MSG", msg}, {"LIST", list.Text()}};
  AppendContext(data);
  WriteEvent(Descriptor(kEventStringList, 3), level, msg, data);
}

void TebWinEventLog::SendStringList(int level, const std::string& msgFmt, const TArgs& msgArgs,
                                    const TStringList& list) {
  if (!Passes(level)) return;
  std::string msg = SafeFormat(msgFmt, msgArgs);
  TEventData data{{"MSG", msg}, {"LIST", list.Text()}};
  AppendContext(data);
  AppendFormatItems(data, "MSG", msgFmt, msgArgs, kArgItems);
  WriteEvent(Descriptor(kEventStringList, 2), level, msg, data);
}

// AddCheckPoint writes no running number, so there is nothing to reset.
void TebWinEventLog::ResetCheckPoint() {}

void TebWinEventLog::Send(int level, int msgType, const std::string& msg) {
  SendMsg(level, msgType, msg);
}

void TebWinEventLog::SendMsg(int level, int msgType, const std::string& msg) {
  if (!Passes(level)) return;
  TEventData data{{"MSG_TYPE", std::to_string(msgType)}, {"MSG", msg}};
  AppendContext(data);
  WriteEvent(Descriptor(kEventMsg, 2), level, msg, data);
}

void TebWinEventLog::Send(int level, int msgType, const std::string& description, bool value) {
  if (!Passes(level)) return;
  // The item holds -1 for true and 0 for false, while the readable message says "True" or "False".
  TEventData data{{"MSG_TYPE", std::to_string(msgType)},
                  {"DESCRIPTION", description},
                  {"VALUE", value ? "-1" : "0"}};
  AppendContext(data);
  WriteEvent(Descriptor(kEventBoolean, 2), level,
             ValueMessage(description, value ? "True" : "False"), data);
}

void TebWinEventLog::Send(int level, int msgType, const std::string& description, double value) {
  if (!Passes(level)) return;
  std::string text = FloatToStr(value);
  TEventData data{{"MSG_TYPE", std::to_string(msgType)},
                  {"DESCRIPTION", description},
                  {"VALUE", text},
                  {"VALUE2", text}};
  AppendContext(data);
  WriteEvent(Descriptor(kEventFloat, 2), level, ValueMessage(description, text), data);
}

void TebWinEventLog::Send(int level, int msgType, const std::string& description, int value) {
  if (!Passes(level)) return;
  TEventData data{{"MSG_TYPE", std::to_string(msgType)},
                  {"DESCRIPTION", description},
                  {"VALUE", std::to_string(value)}};
  AppendContext(data);
  WriteEvent(Descriptor(kEventNumber, 2), level, ValueMessage(description, std::to_string(value)),
             data);
}

void TebWinEventLog::SendDateTime(int level, int msgType, const std::string& msg, TDateTime value) {
  if (!Passes(level)) return;
  std::string systemTime;
  std::string text;
  // The item gets a fixed year-first form, with nn for minutes because mm is the month, and the
  // message gets DateTimeToStr's text. If the first call raises, VALUE stays empty and the error
  // text takes the place of the date; if the second does, VALUE keeps its time.
  try {
    systemTime = FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value);
    text = DateTimeToStr(value);
  } catch (const Exception& e) {
    text = e.Message();
  }
  TEventData data{{"MSG_TYPE", std::to_string(msgType)}, {"MSG", msg}, {"VALUE", systemTime}};
  AppendContext(data);
  data.push_back({"VALUE_TEXT", text});
  WriteEvent(Descriptor(kEventDateTime, 2), level, ValueMessage(msg, text), data);
}

void TebWinEventLog::SendFmtMsg(int level, int msgType, const std::string& fmtMsg,
                                const TArgs& args) {
  if (!Passes(level)) return;
  std::string msg = SafeFormat(fmtMsg, args);
  TEventData data{{"MSG_TYPE", std::to_string(msgType)}, {"MSG", msg}};
  AppendContext(data);
  AppendFormatItems(data, "MSG", fmtMsg, args, kArgItems);
  WriteEvent(Descriptor(kEventFmtMsg, 2), level, msg, data);
}

// A stack trace on its own is not written by this sink; back traces reach the events through
// SendExceptionBacktrace.
void TebWinEventLog::SendStackTrace(int, const std::string&) {}

void TebWinEventLog::SendStackTrace(int, const std::string&, const TArgs&) {}

void TebWinEventLog::SendXMLData(int level, const std::string& msg, const std::string& xmlData) {
  if (!Passes(level)) return;
  TEventData data{{"MSG", msg}, {"XML_DATA", xmlData}};
  AppendContext(data);
  WriteEvent(Descriptor(kEventXMLData, 3), level, msg, data);
}

void TebWinEventLog::SendXMLData(int level, const std::string& msgFmt, const TArgs& msgArgs,
                                 const std::string& xmlData) {
  if (!Passes(level)) return;
  std::string msg = SafeFormat(msgFmt, msgArgs);
  TEventData data{{"MSG", msg}, {"XML_DATA", xmlData}};
  AppendContext(data);
  // These items come after the context, which keeps the leading items the same in both versions of
  // the event.
  AppendFormatItems(data, "MSG", msgFmt, msgArgs, kArgItems);
  WriteEvent(Descriptor(kEventXMLData, 2), level, msg, data);
}

}  // namespace halyard
