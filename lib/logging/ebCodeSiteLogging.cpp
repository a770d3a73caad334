// The logging API object: message texts of every send family, packet building and the
// structured dumps (object properties, components as text, hex views, text files, memory).
#include "logging/ebCodeSiteLogging.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebKernelObjects.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"
#include "platform/WinComputerName.h"
#include "util/ebMD5.h"
#include "util/ebTimeZone.h"
#include "core/Exception.h"

namespace halyard {

namespace {

// Turns send and write calls into message texts and packets. Typed senders build one line of text,
// while the structured dumps build lists of lines that are joined into a packet's data. Every
// message ends in SendPacket, which fills a TCodeSitePacket from the object's fields and passes it
// to WritePacket; the one here discards it and returns 0. SendText and SendPacket do not test
// FEnabled, so a sender has to test it first or call one that does. Formatting failures are logged
// as errors instead of reaching the caller.
constexpr const char* kCrLf = "\r\n";
// A packet's texts stay below 2^30 UTF-16 units, so their byte counts fit 32 bits.
constexpr std::int64_t kMaxPacketTextUnits = std::int64_t{1} << 30;
// Nested object properties deeper than this are not followed (guards against cycles).
constexpr int kMaxPropertyDepth = 16;
constexpr std::size_t kExceptionDescriptionChars = 1024;

// Code points from U+10000 up need a surrogate pair: the letter a followed by U+1F600 counts 1 + 2
// = 3 units. SendPacket doubles this count to get byte sizes.
std::int64_t Utf16Units(std::string_view text) {
  std::int64_t units = 0;
  for (char32_t codePoint : TUtf8CodePoints(text)) units += codePoint >= 0x10000 ? 2 : 1;
  return units;
}

// The last line gets a line break too: "a" and "b" become six characters, and an empty list
// becomes empty data.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& line : lines) {
    data += line;
    data += kCrLf;
  }
  return data;
}

// SendPacket cuts the identifying fields but leaves the message text at full length, so senders of
// dumps shorten their caption here first.
std::string CutToBuffer(const std::string& msg) {
  return Utf8Truncate(msg, kMessageBufferChars);
}

struct TCursorName {
  int Value;
  const char* Name;
};

// The numbers -1 and -5 have no entry and are therefore shown as plain numbers.
constexpr TCursorName kCursorNames[] = {
    {0, "crDefault"},   {-2, "crArrow"},      {-3, "crCross"},      {-4, "crIBeam"},
    {-6, "crSizeNESW"}, {-7, "crSizeNS"},     {-8, "crSizeNWSE"},   {-9, "crSizeWE"},
    {-10, "crUpArrow"}, {-11, "crHourGlass"}, {-12, "crDrag"},      {-13, "crNoDrop"},
    {-14, "crHSplit"},  {-15, "crVSplit"},    {-16, "crMultiDrag"}, {-17, "crSQLWait"},
    {-18, "crNo"},      {-19, "crAppStart"},  {-20, "crHelp"},      {-21, "crHandPoint"},
    {-22, "crSizeAll"},
};

// -11 gives "crHourGlass", while a value without an entry, such as 5, gives "5".
std::string CursorToString(std::int64_t value) {
  for (const TCursorName& cursor : kCursorNames)
    if (cursor.Value == value) return cursor.Name;
  return IntToStr(value);
}

// Names are indexed from ordinal 0. The test for a negative value must come before the cast, which
// would turn it into a huge index. With three names, ordinal 2 gives the third name and ordinal 3
// gives the text "3"; a null type also gives the number.
std::string EnumName(const TEnumTypeInfo* type, std::int64_t value) {
  if (type && value >= 0 && value < static_cast<std::int64_t>(type->Names.size()))
    return type->Names[static_cast<std::size_t>(value)];
  return IntToStr(value);
}

// High digit first. The second call passes the whole byte and relies on HexDigit to use its low
// four bits: 0x35 gives "35".
std::string HexByte(unsigned char byte) {
  return {HexDigit(byte >> 4), HexDigit(byte)};
}

// Sorts a copy by name without regard to case. The stable sort keeps the source's order for names
// that compare equal, so repeated dumps of the same list come out alike.
std::vector<TPropertyInfo> SortedProperties(const IPublishedProperties& source) {
  std::vector<TPropertyInfo> properties = source.PublishedProperties();
  std::stable_sort(properties.begin(), properties.end(),
                   [](const TPropertyInfo& a, const TPropertyInfo& b) {
                     return CompareText(a.Name, b.Name) < 0;
                   });
  return properties;
}

// Adds "Name=Value" lines, indented two spaces per nesting level. Simple kinds set value and share
// the push at the end of the loop; sets and nested objects need several lines, push them
// themselves and go on to the next property.
void AddPropertyLines(const IPublishedProperties& source, int depth,
                      std::vector<std::string>& lines) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (const TPropertyInfo& property : SortedProperties(source)) {
    // These properties leave no line at all, unlike a readable kind without a case below, which
    // still gets a line with a fixed placeholder text.
    if (!property.Readable || property.Kind == TTypeKind::tkMethod ||
        property.Kind == TTypeKind::tkUnknown)
      continue;
    std::string value;
    switch (property.Kind) {
      case TTypeKind::tkInteger:
        // Colours and cursors arrive as ordinary integers; only the declared type name tells them
        // apart from a number.
        if (SameText(property.TypeName, "TColor"))
          value = ColorToString(static_cast<TColor>(property.Ordinal));
        else if (SameText(property.TypeName, "TCursor"))
          value = CursorToString(property.Ordinal);
        else
          value = IntToStr(property.Ordinal);
        break;
      case TTypeKind::tkEnumeration:
        value = EnumName(property.EnumType, property.Ordinal);
        break;
      case TTypeKind::tkFloat:
        value = FloatToStr(property.Float);
        break;
      case TTypeKind::tkString:
      case TTypeKind::tkLString:
      case TTypeKind::tkWString:
        // An empty string leaves value empty, so the line ends right after the equals sign,
        // without quotes.
        if (!property.Text.empty()) value = "'" + property.Text + "'";
        break;
      case TTypeKind::tkSet: {
        lines.push_back(indent + property.Name + "=[" + property.TypeName + "]");
        const std::size_t memberCount = property.EnumType ? property.EnumType->Names.size() : 0;
        // One line per possible member, set or not. Ordinal 5 is binary 101, so with members A, B
        // and C the lines are A=True, B=False and C=True. Without type information only the
        // heading line above is written.
        for (std::size_t member = 0; member < memberCount; ++member) {
          // The range test has to come first: shifting a 64-bit value by 64 or more is undefined.
          const bool isSet = member < 64 && ((property.Ordinal >> member) & 1) != 0;
          lines.push_back(indent + "  " + property.EnumType->Names[member] + "=" +
                          (isSet ? "True" : "False"));
        }
        // Moves on to the next property, not just out of the switch, so the shared push below does
        // not add a second line for the set.
        continue;
      }
      case TTypeKind::tkClass: {
        if (!property.Object) {
          value = "nil";
          break;
        }
        // A component is shown by name and not expanded; otherwise one property that refers to
        // another component would pull in its whole dump. This test must precede the nested one,
        // because a component can publish properties as well.
        if (const auto* component = dynamic_cast<const TComponent*>(property.Object)) {
          value = component->Name();
          break;
        }
        lines.push_back(indent + property.Name + "=(" + property.TypeName + ")");
        const auto* nested = dynamic_cast<const IPublishedProperties*>(property.Object);
        // Depth starts at 0, so levels 0 to 15 are expanded. An object found at level 15 still
        // gets its heading line, but nothing below it. The limit also ends the recursion when two
        // objects refer to each other.
        if (nested && depth + 1 < kMaxPropertyDepth) AddPropertyLines(*nested, depth + 1, lines);
        continue;
      }
      default:
        value = "<<Not Implemented Yet>>";
        break;
    }
    lines.push_back(indent + property.Name + "=" + value);
  }
}

// A value in the text form of form files; false for kinds that form files do not hold.
bool FormTextValue(const TPropertyInfo& property, std::string& value) {
  // On false, value is left unchanged and the caller drops the property; there is no placeholder
  // line as in AddPropertyLines.
  switch (property.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
      value = SameText(property.TypeName, "TColor")
                  ? ColorToString(static_cast<TColor>(property.Ordinal))
              : SameText(property.TypeName, "TCursor") ? CursorToString(property.Ordinal)
                                                       : IntToStr(property.Ordinal);
      return true;
    case TTypeKind::tkEnumeration:
      value = EnumName(property.EnumType, property.Ordinal);
      return true;
    case TTypeKind::tkFloat:
      value = FloatToStr(property.Float);
      return true;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
      // QuotedStr also doubles quotes inside the text, which the plain quoting in AddPropertyLines
      // does not do.
      value = QuotedStr(property.Text);
      return true;
    case TTypeKind::tkSet: {
      value = "[";
      const std::size_t memberCount = property.EnumType ? property.EnumType->Names.size() : 0;
      bool first = true;
      // Only members that are set are listed, on one line: ordinal 5 with members A, B and C gives
      // "[A, C]", and 0 gives "[]". The loop stops at 64 because the ordinal has no bits for later
      // members.
      for (std::size_t member = 0; member < memberCount && member < 64; ++member) {
        if (((property.Ordinal >> member) & 1) == 0) continue;
        if (!first) value += ", ";
        value += property.EnumType->Names[member];
        first = false;
      }
      value += "]";
      return true;
    }
    default:
      return false;
  }
}

// Nested objects are flattened into dotted names instead of being indented: property Name inside
// Font becomes "Font.Name = ...", at the same indent as its neighbours. The prefix therefore grows
// with each level while the indent stays.
void AddFormTextProperties(const IPublishedProperties& source, const std::string& prefix,
                           const std::string& indent, int depth, std::vector<std::string>& lines) {
  for (const TPropertyInfo& property : SortedProperties(source)) {
    if (!property.Readable) continue;
    if (property.Kind == TTypeKind::tkClass) {
      // A null reference gives no line here, whereas AddPropertyLines writes "nil" for it.
      if (!property.Object) continue;
      if (const auto* component = dynamic_cast<const TComponent*>(property.Object)) {
        lines.push_back(indent + prefix + property.Name + " = " + component->Name());
        continue;
      }
      const auto* nested = dynamic_cast<const IPublishedProperties*>(property.Object);
      // Same limit as in AddPropertyLines: an object at level 15 is not followed, and here it
      // leaves no line at all.
      if (nested && depth + 1 < kMaxPropertyDepth)
        AddFormTextProperties(*nested, prefix + property.Name + ".", indent, depth + 1, lines);
      continue;
    }
    std::string value;
    if (FormTextValue(property, value))
      lines.push_back(indent + prefix + property.Name + " = " + value);
  }
}

// Writes one "object ... end" block, with the properties first and the child components nested
// inside it, two spaces deeper. A component without a name is shown by its class alone, as in
// "object TPanel".
void AddComponentText(const TComponent& component, int depth, std::vector<std::string>& lines) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  const std::string className = component.ClassName();
  lines.push_back(indent + "object " +
                  (component.Name().empty() ? className : component.Name() + ": " + className));
  // Property nesting is counted from 0 again for each component, apart from the component depth. A
  // component that publishes nothing still gets its block and its children.
  if (const auto* source = dynamic_cast<const IPublishedProperties*>(&component))
    AddFormTextProperties(*source, "", indent + "  ", 0, lines);
  // Children below the depth limit are left out, but the closing "end" is written regardless, so
  // blocks stay balanced.
  if (depth + 1 < kMaxPropertyDepth)
    for (int index = 0; index < component.ComponentCount(); ++index)
      AddComponentText(*component.Components(index), depth + 1, lines);
  lines.push_back(indent + "end");
}

// Goes through double, which holds whole numbers exactly up to 2^53. The last place of the format
// is a 0, so zero is shown as "0" and not as nothing.
std::string ThousandsValue(std::uint64_t value) {
  return FormatFloat("#,#0", static_cast<double>(value));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Free functions

std::string LogSafeSessionID(const std::string& sessionId) {
  // Gives "#" and the first 16 of the 32 hex digits of the MD5 hash, 17 characters in all. The
  // same session yields the same mark, so its messages can be matched without the session id
  // itself being in the log. An absent id stays empty and is not hashed, so it cannot be mistaken
  // for a session.
  if (sessionId.empty()) return std::string();
  return "#" + MD5HexOfString(sessionId).substr(0, 16);
}

// ---------------------------------------------------------------------------------------------
// TebCodeSite: construction and packets

TebCodeSite::TebCodeSite(TComponent* owner) : TComponent(owner) {
  // Read once at construction; SendPacket copies the stored value into each packet and does not
  // ask for the zone again.
  FTimeBias = CurrentTimeZoneBias();
  if (FComputerName.empty()) FComputerName = TebCodeSite::DefaultComputerName();
  if (FAppName.empty()) FAppName = TebCodeSite::DefaultAppName();
}

TebCodeSite::~TebCodeSite() = default;

// Returns the stored stamp, not a reading of the clock; the thread id below is a stored value too,
// while the process id is asked for on each call.
TTimeStamp TebCodeSite::PacketTimeStamp() {
  return FTimeStamp;
}

std::uint32_t TebCodeSite::PacketProcessID() {
  return CurrentProcessId();
}

std::uint32_t TebCodeSite::PacketThreadID() {
  return FThreadID;
}

// Called by the constructor, so a failed lookup gives an empty name instead of preventing the log
// object from being made.
std::string TebCodeSite::DefaultComputerName() {
  try {
    return Utf8Truncate(GetWindowsComputerName(), 31);
  } catch (const Exception&) {
    return std::string();
  }
}

std::string TebCodeSite::DefaultAppName() {
  std::string name = ExecutableName();
  const std::size_t dot = name.rfind('.');
  // Only the last extension is removed: "tool.v2.exe" becomes "tool.v2". A name whose only dot
  // comes first is kept whole, since cutting there would leave nothing.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return Utf8Truncate(name, kPacketAppNameChars);
}

// Accepts any packet and reports 0, which SendPacket passes on as its own result.
int TebCodeSite::WritePacket(int, std::int64_t, const TCodeSitePacket&) {
  return 0;
}

// Counts the two variable texts in UTF-16 bytes on top of a fixed overhead: the text "abc" without
// data gives kPacketOverhead + 6.
std::int64_t TebCodeSite::PacketSize(const TCodeSitePacket& packet) {
  return kPacketOverhead + packet.MsgTextBytes + packet.DataBytes;
}

// Common end of all messages. The time stamp is taken first, before the texts are measured. The
// length check comes before any field is filled, so a text that is too long throws to the caller
// and nothing is written.
int TebCodeSite::SendPacket(int msgType, int msgContent, const std::string& msg,
                            const std::string& data, const std::string& typeName) {
  const TTimeStamp timeStamp = PacketTimeStamp();
  std::string_view text = msg;
  // Removes a single trailing line break from the message, before the units are counted, so that
  // the byte count agrees with the text stored below. Data keeps its final break.
  if (text.size() >= 2 && text.substr(text.size() - 2) == kCrLf) text.remove_suffix(2);
  // A UTF-16 unit takes at least one UTF-8 byte, so only long texts need counting.
  const std::int64_t textUnits = Utf16Units(text);
  const std::int64_t dataUnits = Utf16Units(data);
  // With 2^30 units the doubled count would be 2^31, one more than a signed 32-bit field holds.
  // The longest text allowed, 2^30 - 1 units, gives 2147483646 bytes.
  if (textUnits >= kMaxPacketTextUnits || dataUnits >= kMaxPacketTextUnits)
    throw ERangeError("Range check error");

  TCodeSitePacket packet;
  packet.MsgType = msgType;
  packet.MsgContent = msgContent;
  packet.DispatchID = Utf8Truncate(FDispatchID, kPacketDispatchIDChars);
  packet.TimeStamp = timeStamp;
  packet.TimeBias = FTimeBias;
  packet.MsgTextBytes = static_cast<std::int32_t>(textUnits * 2);
  packet.DataBytes = static_cast<std::int32_t>(dataUnits * 2);
  packet.ProcessID = PacketProcessID();
  packet.ThreadID = PacketThreadID();
  packet.ComputerName = Utf8Truncate(FComputerName, kPacketComputerNameChars);
  packet.AppName = Utf8Truncate(FAppName, kPacketAppNameChars);
  packet.TypeName = Utf8Truncate(typeName, kPacketTypeNameChars);
  packet.Category = Utf8Truncate(FCategory, kPacketCategoryChars);
  packet.CategoryColor = FCategoryColor;
  packet.RequestID = Utf8Truncate(FRequestId, kPacketIdChars);
  packet.CorrelationID = Utf8Truncate(FCorrelationId, kPacketIdChars);
  // Only the hashed form enters the packet; FSessionID itself must not be copied into any field.
  packet.SessionID = Utf8Truncate(LogSafeSessionID(FSessionID), kPacketIdChars);
  packet.Actor = Utf8Truncate(FActor, kPacketActorChars);
  packet.MsgText = std::string(text);
  packet.Data = data;
  return WritePacket(msgType, PacketSize(packet), packet);
}

// Sends a message without data and does not look at FEnabled; callers have done so by this point.
void TebCodeSite::SendText(int msgType, const std::string& msg, const std::string& typeName) {
  SendPacket(msgType, mtText, msg, std::string(), typeName);
}

// The content kind is a string list for every caller, colours, hex views and text files included;
// msgType is what tells them apart.
void TebCodeSite::SendLines(int msgType, const std::string& msg,
                            const std::vector<std::string>& lines, const std::string& typeName) {
  if (!FEnabled) return;
  SendPacket(msgType, mtStringList, CutToBuffer(msg), JoinLines(lines), typeName);
}

// A format text that does not fit its arguments must not make a logging call throw into the
// program, so the conversion error is logged and false returned. The caller then sends nothing
// more. Other exceptions still pass through.
bool TebCodeSite::TryFormat(const std::string& fmt, const TArgs& args, std::string& result) {
  try {
    result = Format(fmt, args);
    return true;
  } catch (const EConvertError&) {
    // Has to be called inside the handler, because SendException looks up the exception currently
    // being handled.
    SendException();
    return false;
  }
}

// An empty FDateTimeFormat selects the default date and time text; otherwise the format is
// applied, and a bad one is caught in TryFormatDateTime.
std::string TebCodeSite::FormatDateTimeValue(TDateTime value) const {
  return FDateTimeFormat.empty() ? DateTimeToStr(value) : FormatDateTime(FDateTimeFormat, value);
}

bool TebCodeSite::TryFormatDateTime(TDateTime value, std::string& result) {
  try {
    result = FormatDateTimeValue(value);
    return true;
  } catch (const EConvertError&) {
    SendException();
    return false;
  }
}

// Adds an equals sign unless the caption already ends in a separator: "Ready" gives "Ready = True"
// and "Ready:" gives "Ready: True". An empty caption leaves a leading space.
std::string TebCodeSite::BooleanText(const std::string& msg, bool value) const {
  std::string text = msg;
  if (!msg.empty() && msg.back() != ':' && msg.back() != '=') text += " =";
  text += value ? " True" : " False";
  return text;
}

std::string TebCodeSite::ColorText(TColor value) const {
  // Resolves symbolic colours to actual components first. Red is in the lowest byte, so 0x0000FF
  // reads as ( 255, 0, 0 ).
  const TColor rgb = ColorToRGB(value);
  return Format("%s( %d, %d, %d )",
                {ColorToString(value), rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF});
}

std::string TebCodeSite::QuotedName(const std::string& fileName) const {
  return std::string(1, FQuoteChar) + fileName + std::string(1, FQuoteChar);
}

// ---------------------------------------------------------------------------------------------
// Plain messages

void TebCodeSite::SendMsg(const std::string& msg) {
  SendMsg(mtInfo, msg);
}

void TebCodeSite::SendMsg(int msgType, const std::string& msg) {
  if (!FEnabled) return;
  SendText(msgType, msg);
}

void TebCodeSite::SendFmtMsg(const std::string& fmt, const TArgs& args) {
  SendFmtMsg(mtInfo, fmt, args);
}

void TebCodeSite::SendFmtMsg(int msgType, const std::string& fmt, const TArgs& args) {
  // Tested before formatting, so a disabled log neither spends time on the text nor reports a
  // format error.
  if (!FEnabled) return;
  std::string text;
  // The finished text goes to SendText and is not formatted again, so percent signs that came from
  // the arguments stay as they are.
  if (TryFormat(fmt, args, text)) SendText(msgType, text);
}

void TebCodeSite::SendError(const std::string& msg) {
  SendMsg(mtError, msg);
}

void TebCodeSite::SendFmtError(const std::string& fmt, const TArgs& args) {
  SendFmtMsg(mtError, fmt, args);
}

void TebCodeSite::SendWarning(const std::string& msg) {
  SendMsg(mtWarning, msg);
}

void TebCodeSite::SendFmtWarning(const std::string& fmt, const TArgs& args) {
  SendFmtMsg(mtWarning, fmt, args);
}

void TebCodeSite::SendNote(const std::string& msg) {
  SendMsg(mtNote, msg);
}

void TebCodeSite::SendFmtNote(const std::string& fmt, const TArgs& args) {
  SendFmtMsg(mtNote, fmt, args);
}

// ---------------------------------------------------------------------------------------------
// Send overloads

void TebCodeSite::Send(const std::string& msg) {
  SendMsg(mtInfo, msg);
}
void TebCodeSite::Send(int msgType, const std::string& msg) {
  SendMsg(msgType, msg);
}
void TebCodeSite::Send(const std::string& msg, bool value) {
  SendBoolean(mtInfo, msg, value);
}
void TebCodeSite::Send(int msgType, const std::string& msg, bool value) {
  SendBoolean(msgType, msg, value);
}
void TebCodeSite::Send(const std::string& msg, int value) {
  SendInteger(mtInfo, msg, value);
}
void TebCodeSite::Send(int msgType, const std::string& msg, int value) {
  SendInteger(msgType, msg, value);
}
void TebCodeSite::Send(const std::string& msg, double value) {
  SendFloat(mtInfo, msg, value);
}
void TebCodeSite::Send(int msgType, const std::string& msg, double value) {
  SendFloat(msgType, msg, value);
}
void TebCodeSite::Send(const std::string& msg, const std::string& value) {
  SendString(mtInfo, msg, value);
}
void TebCodeSite::Send(int msgType, const std::string& msg, const std::string& value) {
  SendString(msgType, msg, value);
}
// Needed as an overload of its own: without it a string literal would convert to bool in
// preference to std::string, and the log would show True instead of the text.
void TebCodeSite::Send(const std::string& msg, const char* value) {
  SendPChar(mtInfo, msg, value);
}
void TebCodeSite::Send(int msgType, const std::string& msg, const char* value) {
  SendPChar(msgType, msg, value);
}
// Leaves the type to SendStringList, whose default is mtStringList and not the mtInfo used by the
// other overloads without a type.
void TebCodeSite::Send(const std::string& msg, const TStringList& list) {
  SendStringList(msg, list);
}
void TebCodeSite::Send(int msgType, const std::string& msg, const TStringList& list) {
  SendStringList(msgType, msg, list);
}

// ---------------------------------------------------------------------------------------------
// Typed values

void TebCodeSite::SendAssigned(const std::string& msg, bool assigned) {
  SendAssigned(mtInfo, msg, assigned);
}

void TebCodeSite::SendAssigned(int msgType, const std::string& msg, bool assigned) {
  if (!FEnabled) return;
  SendText(msgType, msg + (assigned ? " is Assigned." : " is *NOT* Assigned."));
}

void TebCodeSite::SendBoolean(const std::string& msg, bool value) {
  SendBoolean(mtInfo, msg, value);
}

void TebCodeSite::SendBoolean(int msgType, const std::string& msg, bool value) {
  if (!FEnabled) return;
  SendText(msgType, BooleanText(msg, value));
}

void TebCodeSite::SendChar(const std::string& msg, char32_t value) {
  SendChar(mtInfo, msg, value);
}

void TebCodeSite::SendChar(int msgType, const std::string& msg, char32_t value) {
  // The trip through the ANSI encoding shows the character as ANSI text would hold it; one that
  // the code page lacks comes out as whatever the conversion puts in its place.
  const std::string ansi = DecodeText(EncodeText(Utf8Encode(value), teANSI), teANSI);
  SendString(msgType, msg, ansi);
}

void TebCodeSite::SendCurrency(const std::string& msg, double value) {
  SendCurrency(mtInfo, msg, value);
}

void TebCodeSite::SendCurrency(int msgType, const std::string& msg, double value) {
  // The value is tagged as currency because a bare double would be passed to Format as an ordinary
  // floating-point argument.
  SendFmtMsg(msgType, "%s = %m", {msg, TVarRec::Currency(value)});
}

void TebCodeSite::SendDateTime(const std::string& msg, TDateTime value) {
  SendDateTime(mtInfo, msg, value);
}

void TebCodeSite::SendDateTime(int msgType, const std::string& msg, TDateTime value) {
  if (!FEnabled) return;
  std::string valueText;
  if (TryFormatDateTime(value, valueText)) SendText(msgType, msg + " = " + valueText);
}

void TebCodeSite::SendDWord(const std::string& msg, std::uint32_t value) {
  SendDWord(mtInfo, msg, value);
}

void TebCodeSite::SendDWord(int msgType, const std::string& msg, std::uint32_t value) {
  // Unsigned format, so the highest value appears as 4294967295 and not as -1.
  SendFmtMsg(msgType, "%s = %u", {msg, value});
}

void TebCodeSite::SendEnum(const std::string& msg, const TEnumTypeInfo& type, int value) {
  SendEnum(mtInfo, msg, type, value);
}

void TebCodeSite::SendEnum(int msgType, const std::string& msg, const TEnumTypeInfo& type,
                           int value) {
  // An ordinal without a name is sent as its number, so a corrupt or newer value still shows up in
  // the log.
  SendFmtMsg(msgType, "%s = %s", {msg, EnumName(&type, value)});
}

void TebCodeSite::SendFloat(const std::string& msg, double value) {
  SendFloat(mtInfo, msg, value);
}

void TebCodeSite::SendFloat(int msgType, const std::string& msg, double value) {
  SendFmtMsg(msgType, "%s = %n", {msg, value});
}

void TebCodeSite::SendInteger(const std::string& msg, int value) {
  SendInteger(mtInfo, msg, value);
}

void TebCodeSite::SendInteger(int msgType, const std::string& msg, int value) {
  SendFmtMsg(msgType, "%s = %d", {msg, value});
}

void TebCodeSite::SendInt64(const std::string& msg, std::int64_t value) {
  SendInt64(mtInfo, msg, value);
}

void TebCodeSite::SendInt64(int msgType, const std::string& msg, std::int64_t value) {
  // std::int64_t is long on some platforms and long long on others; the cast gives the argument
  // list one fixed type.
  SendFmtMsg(msgType, "%s = %d", {msg, static_cast<long long>(value)});
}

void TebCodeSite::SendNumAsHex(const std::string& msg, std::uint32_t value) {
  SendNumAsHex(mtInfo, msg, value);
}

void TebCodeSite::SendNumAsHex(int msgType, const std::string& msg, std::uint32_t value) {
  // The prefix is a setting of the object: with "$", the value 16 is sent as "$10".
  SendFmtMsg(msgType, "%s = %s%x", {msg, FHexNumPrefix, value});
}

void TebCodeSite::SendPointer(const std::string& msg, const void* value) {
  SendPointer(mtInfo, msg, value);
}

void TebCodeSite::SendPointer(int msgType, const std::string& msg, const void* value) {
  // Null is reported in words, in the same form as SendAssigned. Any other address is shown by its
  // low 32 bits, at most eight hex digits.
  if (!value) {
    SendAssigned(msgType, msg, false);
    return;
  }
  SendNumAsHex(msgType, msg,
               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value) & 0xFFFFFFFFu));
}

void TebCodeSite::SendPoint(const std::string& msg, const TPoint& value) {
  SendPoint(mtInfo, msg, value);
}

void TebCodeSite::SendPoint(int msgType, const std::string& msg, const TPoint& value) {
  SendFmtMsg(msgType, "%s = ( %d, %d )", {msg, value.X, value.Y});
}

void TebCodeSite::SendRect(const std::string& msg, const TRect& value) {
  SendRect(mtInfo, msg, value);
}

void TebCodeSite::SendRect(int msgType, const std::string& msg, const TRect& value) {
  SendFmtMsg(msgType, "%s = ( %d, %d, %d, %d )",
             {msg, value.Left, value.Top, value.Right, value.Bottom});
}

void TebCodeSite::SendString(const std::string& msg, const std::string& value) {
  SendString(mtInfo, msg, value);
}

void TebCodeSite::SendString(int msgType, const std::string& msg, const std::string& value) {
  if (!FEnabled) return;
  const std::string quote(1, FQuoteChar);
  // Quote characters inside the value are not doubled, so the text between the outer quotes is
  // exactly what was passed.
  SendText(msgType, msg + " = " + quote + value + quote);
}

void TebCodeSite::SendPChar(const std::string& msg, const char* value) {
  SendPChar(mtInfo, msg, value);
}

void TebCodeSite::SendPChar(int msgType, const std::string& msg, const char* value) {
  // Building a std::string from a null pointer is undefined, so null is replaced by an empty
  // string. In the log the two look the same.
  SendString(msgType, msg, value ? std::string(value) : std::string());
}

void TebCodeSite::SendColor(const std::string& msg, TColor value) {
  SendColor(mtColor, msg, value);
}

void TebCodeSite::SendColor(int msgType, const std::string& msg, TColor value) {
  if (!FEnabled) return;
  const TColor rgb = ColorToRGB(value);
  // The components go along as three data lines in the order red, green, blue: 0x0000FF gives 255,
  // 0 and 0. The caption repeats them in readable form.
  const std::vector<std::string> parts = {IntToStr(rgb & 0xFF), IntToStr((rgb >> 8) & 0xFF),
                                          IntToStr((rgb >> 16) & 0xFF)};
  SendLines(msgType, msg + ": " + ColorText(value), parts, "TColor");
}

void TebCodeSite::SendStringList(const std::string& msg, const TStringList& list) {
  SendStringList(mtStringList, msg, list);
}

void TebCodeSite::SendStringList(int msgType, const std::string& msg, const TStringList& list) {
  if (!FEnabled) return;
  std::vector<std::string> lines(list.begin(), list.end());
  SendLines(msgType, msg, lines, "TStringList");
}

void TebCodeSite::SendXMLData(const std::string& msg, const std::string& xmlData) {
  SendXMLData(mtInfo, msg, xmlData);
}

void TebCodeSite::SendXMLData(int msgType, const std::string& msg, const std::string& xmlData) {
  if (!FEnabled) return;
  // The document is sent unchanged as one block of data, without being split into lines and
  // without cutting the caption.
  SendPacket(msgType, mtXmlData, msg, xmlData, "Xml Data");
}

void TebCodeSite::SendBitmap(const std::string& msg, TStream* bitmapImage) {
  if (!FEnabled) return;
  if (!bitmapImage) {
    SendError("Bitmap is Not Assigned");
    return;
  }
  // The whole image is sent wherever the caller had left the position, and the stream is left
  // where reading stopped.
  bitmapImage->SetPosition(0);
  std::string hex;
  char buffer[4096];
  for (;;) {
    const std::int64_t count = bitmapImage->Read(buffer, sizeof buffer);
    // The end is recognised by a read that returns nothing, so the stream's size is not needed.
    // Each byte becomes two hex digits: 300 bytes make 600 characters, counted as 1200 bytes in
    // the packet.
    if (count <= 0) break;
    for (std::int64_t index = 0; index < count; ++index)
      hex += HexByte(static_cast<unsigned char>(buffer[index]));
  }
  SendPacket(mtInfo, mtBitmap, msg, hex, "Bitmap");
}

// The code is passed in by the caller, who should fetch it right after the failed call, before
// another system call can replace it.
void TebCodeSite::SendWinError(const std::string& msg, std::uint32_t lastError) {
  if (!FEnabled) return;
  SendText(mtError, msg + ": " + SysErrorMessage(lastError));
}

void TebCodeSite::SendVariant(const std::string& msg, const TVariant& value) {
  SendVariant(mtInfo, msg, value);
}

void TebCodeSite::SendVariant(int msgType, const std::string& msg, const TVariant& value) {
  if (!FEnabled) return;
  // Simple values go to the typed senders, so they look the same as when sent directly. Currency
  // and date values are both held in Float and are told apart only by VType; booleans are held in
  // Int.
  switch (value.VType) {
    case varEmpty:
      SendText(msgType, msg + ": Variant is Not Assigned");
      break;
    case varNull:
      SendText(msgType, msg + ": Variant is Null");
      break;
    case varSmallint:
    case varInteger:
      SendInteger(msgType, msg, static_cast<int>(value.Int));
      break;
    case varSingle:
    case varDouble:
      SendFloat(msgType, msg, value.Float);
      break;
    case varCurrency:
      SendCurrency(msgType, msg, value.Float);
      break;
    case varDate:
      SendDateTime(msgType, msg, value.Float);
      break;
    case varOleStr:
    case varStrArg:
    case varString:
      SendString(msgType, msg, value.Text);
      break;
    case varDispatch:
      SendText(msgType, msg + ": Variant contains an IDispatch reference");
      break;
    case varError:
      SendText(msgType, msg + ": Variant is of type varError");
      break;
    case varBoolean:
      SendBoolean(msgType, msg, value.Int != 0);
      break;
    case varVariant:
      SendText(msgType, msg + ": Variant is of type varVariant");
      break;
    case varUnknown:
      SendText(msgType, msg + ": Variant contains an IUnknown reference");
      break;
    case varByte:
      // Masking keeps a single byte, so a sign-extended -1 is shown as 255 in hex and not as eight
      // digits.
      SendNumAsHex(msgType, msg, static_cast<std::uint32_t>(value.Int & 0xFF));
      break;
    case varAny:
      SendText(mtInfo, msg + ": Variant is of type varAny");
      break;
    default:
      break;  // UTF-16 strings, 64-bit and unsigned integers, decimals, arrays: nothing is sent
  }
}

// ---------------------------------------------------------------------------------------------
// Check points, separators, methods and exceptions

void TebCodeSite::AddCheckPoint() {
  if (!FEnabled) return;
  // Counted only while logging is enabled, so messages suppressed in between leave no gaps in the
  // numbers. The increment comes before the text, so the first point is number 1.
  ++FCheckPoint;
  SendFmtMsg(mtCheckPoint, "%s: Check Point #%d",
             {FCategory.empty() ? FAppName : FCategory, FCheckPoint});
}

// Works while logging is disabled too; the next check point is number 1 again.
void TebCodeSite::ResetCheckPoint() {
  FCheckPoint = 0;
}

void TebCodeSite::AddSeparator() {
  if (!FEnabled) return;
  // The message type alone carries the meaning; the text stays empty, as it does in Clear.
  SendText(mtSeparator, std::string());
}

void TebCodeSite::Clear() {
  if (!FEnabled) return;
  SendText(mtClear, std::string());
}

// A failed check is only logged: execution goes on, and nothing is thrown. A true expression sends
// nothing.
void TebCodeSite::Assert(bool expression, const std::string& msg) {
  if (!FEnabled || expression) return;
  SendError(msg);
}

// No count of open methods is kept here, so each way out of the caller's method has to send its
// own ExitMethod to keep the pairs matched.
void TebCodeSite::EnterMethod(const std::string& methodName) {
  if (!FEnabled) return;
  SendText(mtEnter, methodName);
}

namespace {

// A component gives "TButton( Save ).Click", another object "TParser.Click", and a null object
// just the method name. The component test comes first because only components have a name to
// show.
std::string ObjectMethodName(const TObject* obj, const std::string& methodName) {
  if (!obj) return methodName;
  if (const auto* component = dynamic_cast<const TComponent*>(obj))
    return component->ClassName() + "( " + component->Name() + " )." + methodName;
  return obj->ClassName() + "." + methodName;
}

}  // namespace

// The name is built before FEnabled is tested, so obj must be null or a live object even when
// logging is off.
void TebCodeSite::EnterMethod(const TObject* obj, const std::string& methodName) {
  EnterMethod(ObjectMethodName(obj, methodName));
}

void TebCodeSite::EnterMethod(const std::string& methodName, const std::string& fmt,
                              const TArgs& args) {
  if (!FEnabled) return;
  std::string text;
  // If formatting fails, the log gets the conversion error and no enter message, even though the
  // method is entered.
  if (TryFormat(fmt, args, text)) EnterMethod(methodName + " - " + text);
}

void TebCodeSite::ExitMethod(const std::string& methodName) {
  if (!FEnabled) return;
  SendText(mtExit, methodName);
}

void TebCodeSite::ExitMethod(const TObject* obj, const std::string& methodName) {
  ExitMethod(ObjectMethodName(obj, methodName));
}

void TebCodeSite::ExitMethod(const std::string& methodName, const std::string& fmt,
                             const TArgs& args) {
  if (!FEnabled) return;
  std::string text;
  if (TryFormat(fmt, args, text)) ExitMethod(methodName + " - " + text);
}

namespace {

// The platform's standard description: "Exception <class> in module <program>.", a line break
// and the message with a full stop added when it has none.
std::string ExceptionDescription(const Exception& e) {
  const std::string& message = e.Message();
  std::string text =
      "Exception " + e.ClassName() + " in module " + ExecutableName() + "." + kCrLf + message;
  // "Disk full" becomes "Disk full." and an empty message becomes a lone full stop. The empty test
  // must come first, since back() is undefined on an empty string.
  if (message.empty() || message.back() != '.') text += ".";
  return Utf8Truncate(text, kExceptionDescriptionChars);
}

}  // namespace

void TebCodeSite::SendException() {
  if (!FEnabled) return;
  // Meaningful only while an exception is being handled; if there is none, nothing is sent.
  const std::shared_ptr<const Exception> current = CurrentException();
  if (current) SendError(ExceptionDescription(*current));
}

// Takes the exception as an argument, so unlike SendException it does not depend on being called
// inside a catch block. The sender is ignored.
void TebCodeSite::ExceptionHandler(TObject*, const Exception& e) {
  if (!FEnabled) return;
  SendError(ExceptionDescription(e));
}

// Writes no file and ignores the name; the caller only sees a warning in the log.
void TebCodeSite::SaveLogFile(const std::string&) {
  SendWarning(
      "The SaveLogFile method is no longer supported under CodeSite--use a log file destination "
      "instead.");
}

// ---------------------------------------------------------------------------------------------
// Scratch-pad lines

void TebCodeSite::ScratchPad(int lineIndex, const std::string& msg) {
  // The text has the form "line@message", for example "3@Total". The message is passed as an
  // argument and not as part of the format, so percent signs in it stay unchanged.
  SendFmtMsg(mtScratchPad, "%d@%s", {lineIndex, msg});
}

void TebCodeSite::FmtScratchPad(int lineIndex, const std::string& fmt, const TArgs& args) {
  if (!FEnabled) return;
  std::string text;
  if (TryFormat(fmt, args, text)) ScratchPad(lineIndex, text);
}

// Same form as ScratchPad, with a text before the @ instead of a number. Most of the writers below
// end here or send the same form directly.
void TebCodeSite::WriteMsg(const std::string& lineId, const std::string& msg) {
  SendFmtMsg(mtScratchPad, "%s@%s", {lineId, msg});
}

void TebCodeSite::WriteFmtMsg(const std::string& lineId, const std::string& fmt,
                              const TArgs& args) {
  if (!FEnabled) return;
  std::string text;
  if (TryFormat(fmt, args, text)) WriteMsg(lineId, text);
}

void TebCodeSite::WriteBoolean(const std::string& lineId, const std::string& msg, bool value) {
  WriteMsg(lineId, BooleanText(msg, value));
}

void TebCodeSite::WriteBoolean(const std::string& lineId, bool value) {
  // Uses the bare word, because BooleanText with an empty caption would put a space in front of
  // it.
  WriteMsg(lineId, value ? "True" : "False");
}

void TebCodeSite::WriteColor(const std::string& lineId, const std::string& msg, TColor value) {
  // Sends only the readable text; the three component lines that SendColor adds as data are not
  // part of a scratch-pad line.
  WriteMsg(lineId, msg + ": " + ColorText(value));
}

void TebCodeSite::WriteColor(const std::string& lineId, TColor value) {
  WriteMsg(lineId, ColorText(value));
}

void TebCodeSite::WriteCurrency(const std::string& lineId, const std::string& msg, double value) {
  SendFmtMsg(mtScratchPad, "%s@%s = %m", {lineId, msg, TVarRec::Currency(value)});
}

void TebCodeSite::WriteCurrency(const std::string& lineId, double value) {
  SendFmtMsg(mtScratchPad, "%s@%m", {lineId, TVarRec::Currency(value)});
}

void TebCodeSite::WriteDateTime(const std::string& lineId, const std::string& msg,
                                TDateTime value) {
  if (!FEnabled) return;
  std::string valueText;
  // The date is turned into text first so that FDateTimeFormat applies; a failure is logged and
  // the line is not written.
  if (TryFormatDateTime(value, valueText)) WriteMsg(lineId, msg + " = " + valueText);
}

void TebCodeSite::WriteDateTime(const std::string& lineId, TDateTime value) {
  if (!FEnabled) return;
  std::string valueText;
  if (TryFormatDateTime(value, valueText)) WriteMsg(lineId, valueText);
}

void TebCodeSite::WriteDWord(const std::string& lineId, const std::string& msg,
                             std::uint32_t value) {
  SendFmtMsg(mtScratchPad, "%s@%s = %u", {lineId, msg, value});
}

void TebCodeSite::WriteDWord(const std::string& lineId, std::uint32_t value) {
  SendFmtMsg(mtScratchPad, "%s@%u", {lineId, value});
}

void TebCodeSite::WriteFloat(const std::string& lineId, const std::string& msg, double value) {
  SendFmtMsg(mtScratchPad, "%s@%s = %n", {lineId, msg, value});
}

void TebCodeSite::WriteFloat(const std::string& lineId, double value) {
  SendFmtMsg(mtScratchPad, "%s@%n", {lineId, value});
}

void TebCodeSite::WriteInteger(const std::string& lineId, const std::string& msg, int value) {
  SendFmtMsg(mtScratchPad, "%s@%s = %d", {lineId, msg, value});
}

void TebCodeSite::WriteInteger(const std::string& lineId, int value) {
  SendFmtMsg(mtScratchPad, "%s@%d", {lineId, value});
}

void TebCodeSite::WritePoint(const std::string& lineId, const std::string& msg,
                             const TPoint& value) {
  SendFmtMsg(mtScratchPad, "%s@%s = ( %d, %d )", {lineId, msg, value.X, value.Y});
}

void TebCodeSite::WritePoint(const std::string& lineId, const TPoint& value) {
  SendFmtMsg(mtScratchPad, "%s@( %d, %d )", {lineId, value.X, value.Y});
}

void TebCodeSite::WriteRect(const std::string& lineId, const std::string& msg, const TRect& value) {
  SendFmtMsg(mtScratchPad, "%s@%s = ( %d, %d, %d, %d )",
             {lineId, msg, value.Left, value.Top, value.Right, value.Bottom});
}

void TebCodeSite::WriteRect(const std::string& lineId, const TRect& value) {
  SendFmtMsg(mtScratchPad, "%s@( %d, %d, %d, %d )",
             {lineId, value.Left, value.Top, value.Right, value.Bottom});
}

void TebCodeSite::WriteString(const std::string& lineId, const std::string& msg,
                              const std::string& value) {
  // The value is written without the quotes that SendString puts around it.
  WriteMsg(lineId, msg + " = " + value);
}

void TebCodeSite::WriteString(const std::string& lineId, const std::string& value) {
  WriteMsg(lineId, value);
}

// ---------------------------------------------------------------------------------------------
// Structured dumps

std::vector<std::string> TebCodeSite::PropertyLines(const IPublishedProperties& source) {
  std::vector<std::string> lines;
  AddPropertyLines(source, 0, lines);
  return lines;
}

std::vector<std::string> TebCodeSite::ComponentTextLines(const TComponent& component) {
  std::vector<std::string> lines;
  AddComponentText(component, 0, lines);
  return lines;
}

void TebCodeSite::SendObject(const std::string& msg, const TObject* obj) {
  if (!FEnabled) return;
  // Cut once here, so the error texts below and the packet share the same shortened caption.
  const std::string text = CutToBuffer(msg);
  if (!obj) {
    SendError(text + ": Call to SendObject with nil object");
    return;
  }
  // Only objects that implement IPublishedProperties can be listed; others are reported as an
  // error, because there is nothing to read their values from.
  const auto* source = dynamic_cast<const IPublishedProperties*>(obj);
  if (!source) {
    SendError(text + ": Object has no RTTI");
    return;
  }
  SendPacket(mtInfo, mtObject, text, JoinLines(PropertyLines(*source)), obj->ClassName());
}

void TebCodeSite::SendStream(const std::string& msg, const TComponent* obj) {
  if (!FEnabled) return;
  const std::string text = CutToBuffer(msg);
  if (!obj) {
    SendError(text + ": Call to SendStream with nil component");
    return;
  }
  // Sends the nested "object ... end" text including child components, whereas SendObject lists
  // the properties of a single object.
  SendPacket(mtInfo, mtCompAsText, text, JoinLines(ComponentTextLines(*obj)), "ComponentAsText");
}

// Makes rows of an offset, hex bytes and characters. Rows are aligned to multiples of width and
// not to the start: from position 10 with width 8, the first row is labelled 00000008, leaves two
// columns blank and reads six bytes, up to offset 15. Reading moves the stream and does not
// restore its position.
std::vector<std::string> TebCodeSite::HexRows(TStream& stream, bool seekFromZero,
                                              std::int64_t sizeLimit, int width) {
  // Also keeps the remainder below from dividing by zero.
  if (width < 1) width = 8;
  if (seekFromZero) stream.SetPosition(0);
  std::int64_t position = stream.Position();
  const std::int64_t size = stream.Size();
  std::int64_t end = size;
  // A limit of 0 or less means no limit. Comparing with the remaining size, and adding only
  // afterwards, keeps a huge limit from overflowing the sum. From position 10 in a stream of 100
  // bytes, a limit of 20 gives end 30.
  if (sizeLimit > 0 && size - position >= sizeLimit) end = position + sizeLimit;

  std::vector<std::string> rows;
  std::vector<char> buffer(static_cast<std::size_t>(width));
  // With width 8, a start at 0 and a limit of 20, rows begin at 0, 8 and 16, so up to 24 bytes are
  // shown.
  while (position < end) {
    const int skipped = static_cast<int>(position % width);
    // The end is not applied inside a row: the last row may run past the limit.
    const std::int64_t count = stream.Read(buffer.data(), width - skipped);
    if (count <= 0) break;
    std::string row = IntToHex(static_cast<std::uint32_t>(position - skipped), 8) + ": ";
    // Three blanks stand for each skipped byte, the width of two hex digits and a space, so the
    // columns line up with those of full rows.
    row.append(static_cast<std::size_t>(skipped) * 3, ' ');
    for (std::int64_t index = 0; index < count; ++index)
      row += HexByte(static_cast<unsigned char>(buffer[static_cast<std::size_t>(index)])) + " ";
    // Fills up a short row in the same way, so that the character column starts at the same place.
    // The read is limited to width - skipped, so the difference cannot be negative.
    row.append(static_cast<std::size_t>(width - skipped - count) * 3, ' ');
    row += " | ";
    row.append(static_cast<std::size_t>(skipped), ' ');
    for (std::int64_t index = 0; index < count; ++index) {
      const auto byte = static_cast<unsigned char>(buffer[static_cast<std::size_t>(index)]);
      // Control characters would break the row apart, so each is shown as a dot.
      if (byte < 32)
        row += '.';
      else
        Utf8Append(row, byte);  // the character with that code
    }
    rows.push_back(std::move(row));
    // A read may return less than asked. If 5 of 8 bytes arrive at offset 0, the next row is
    // labelled 00000000 again, with five blank columns before the remaining bytes.
    position += count;
  }
  return rows;
}

void TebCodeSite::SendStreamAsHex(const std::string& msg, TStream& stream, bool seekFromZero,
                                  std::int64_t sizeLimit) {
  // Returns before the stream is touched, so with logging off its position does not change.
  if (!FEnabled) return;
  SendLines(mtMemory, msg, HexRows(stream, seekFromZero, sizeLimit, FHexViewWidth), "Memory");
}

void TebCodeSite::SendMemoryAsHex(const std::string& msg, const void* buffer, std::int64_t size) {
  if (!FEnabled) return;
  // A null buffer or a negative size is treated as empty and gives a dump without rows. Otherwise
  // the caller must provide at least size readable bytes.
  TMemStream stream(buffer, buffer ? std::max<std::int64_t>(size, 0) : 0);
  SendStreamAsHex(msg, stream, false, 0);
}

void TebCodeSite::SendFileAsHex(const std::string& msg, const std::string& fileName,
                                std::int64_t sizeLimit) {
  if (!FEnabled) return;
  // Tested separately so that a missing file and an unreadable one get different messages.
  if (!FileExists(fileName)) {
    SendError(QuotedName(fileName) + " does not exist");
    return;
  }
  try {
    // Sharing is left fully open, so that a file another program is still using can be dumped and
    // that program is not hindered.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    SendStreamAsHex(msg, stream, false, sizeLimit);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    SendError("CodeSite is unable to read " + QuotedName(fileName));
  }
}

void TebCodeSite::SendTextFile(const std::string& msg, const std::string& fileName) {
  if (!FEnabled) return;
  if (!FileExists(fileName)) {
    SendError(QuotedName(fileName) + " does not exist");
    return;
  }
  try {
    TStringList list;
    // The bytes are decoded first and then split into lines. SendLines joins them again with CR
    // LF, so the data sent may have other line breaks than the file.
    list.SetText(DecodeBufferText(ReadFileToString(fileName), teANSI));
    SendLines(mtTextFile, msg, std::vector<std::string>(list.begin(), list.end()), "Text File");
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    SendError("CodeSite is unable to read " + QuotedName(fileName));
  }
}

std::vector<std::string> TebCodeSite::MemoryStatusLines() {
  const TSystemMemoryStatus system = SystemMemoryStatus();
  const THeapMemoryStatus heap = HeapMemoryStatus();
  const std::uint64_t committed = heap.Arena + heap.Mapped;
  // The values are unsigned, so each subtraction is guarded; a negative result would wrap to a
  // huge number. With 1000 committed, 700 allocated and 200 free, this overhead is 100, while
  // managerOverhead below counts the free part too and is 300.
  const std::uint64_t overhead =
      committed > heap.Allocated + heap.Free ? committed - heap.Allocated - heap.Free : 0;
  const std::uint64_t managerOverhead = committed > heap.Allocated ? committed - heap.Allocated : 0;
  // Multiplying first matters in integer arithmetic: 700 * 100 / 1000 is 70, whereas 700 / 1000
  // would already be 0. The test avoids a division by zero before any heap is committed.
  const std::uint64_t efficiency = committed > 0 ? heap.Allocated * 100 / committed : 0;

  // Lines must keep the form "name=value". Uncommitted memory and the heap error code are fixed
  // zeros, not measurements.
  std::vector<std::string> lines = {
      "Global Memory Status",
      "--------------------",
      "Memory Load=" + IntToStr(system.MemoryLoad) + "%",
      "Total Physical Memory=" + ThousandsValue(system.TotalPhys),
      "Avail Physical Memory=" + ThousandsValue(system.AvailPhys),
      "Total Page File=" + ThousandsValue(system.TotalPageFile),
      "Avail Page File=" + ThousandsValue(system.AvailPageFile),
      "Total Virtual Memory=" + ThousandsValue(system.TotalVirtual),
      "Avail Virtual Memory=" + ThousandsValue(system.AvailVirtual),
      "",
      "Heap Status",
      "-----------",
      "Total Address Space=" + ThousandsValue(committed),
      "Total Uncommitted=" + ThousandsValue(0),
      "Total Committed=" + ThousandsValue(committed),
      "Total Allocated=" + ThousandsValue(heap.Allocated),
      "TotalFree=" + ThousandsValue(heap.Free),
      "FreeSmall=" + ThousandsValue(heap.FreeSmall),
      "FreeBig=" + ThousandsValue(heap.Free > heap.FreeSmall ? heap.Free - heap.FreeSmall : 0),
      "Unused=" + ThousandsValue(heap.Releasable),
      "Overhead=" + ThousandsValue(overhead),
      "Heap Error Code=" + ThousandsValue(0),
      "",
      "FastMM Memory Manager Usage Summary",
      "-----------------------------------",
      "AllocatedBytes=" + ThousandsValue(heap.Allocated),
      "OverheadBytes=" + ThousandsValue(managerOverhead),
      "EfficiencyPercentage=" + ThousandsValue(efficiency),
      "",
  };
  // Gives headings, rules and blank lines an equals sign too, so every line of the data splits
  // into a name and a value: "Heap Status" becomes "Heap Status=" and a blank line becomes "=".
  for (std::string& line : lines)
    if (line.find('=') == std::string::npos) line += "=";
  return lines;
}

void TebCodeSite::SendMemoryStatus() {
  if (!FEnabled) return;
  SendPacket(mtInfo, mtMemStatus, "Memory Status", JoinLines(MemoryStatusLines()), std::string());
}

}  // namespace halyard
