// Tests of the logging API object: message texts of the send families, packet fields and limits,
// check points, method entry, and the structured dumps (properties, component text, hex rows,
// text files, memory status).
#include "logging/ebCodeSiteLogging.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "util/ebMD5.h"

namespace halyard {

// Test classes live outside the anonymous namespace so their class names read plainly.
class TPlainThing : public TObject {};

// A component whose published properties are whatever the test puts in Properties, so one class
// serves as named sender, owner, form and child control.
class TWidget : public TComponent, public IPublishedProperties {
 public:
  using TComponent::TComponent;
  // Returns a copy of the list, so a dump sees the properties as they stand at the moment of the
  // call.
  std::vector<TPropertyInfo> PublishedProperties() const override { return Properties; }
  std::vector<TPropertyInfo> Properties;
};

// Publishes properties without being a component. The dumps therefore have to expand it in place,
// whereas a component such as the Parent value below is shown by its name.
class TFontLike : public TObject, public IPublishedProperties {
 public:
  // Size is deliberately listed before Name: the expected dumps show Name first, so they pass only
  // if the dump code sorts the properties itself.
  std::vector<TPropertyInfo> PublishedProperties() const override {
    TPropertyInfo size;
    size.Name = "Size";
    size.Kind = TTypeKind::tkInteger;
    size.Ordinal = 10;
    TPropertyInfo name;
    name.Name = "Name";
    name.Kind = TTypeKind::tkString;
    name.Text = "Arial";
    return {size, name};
  }
};

namespace {

// Keeps every packet instead of writing it.
class TRecordingCodeSite : public TebCodeSite {
 public:
  // Fixed names keep the expected texts independent of the process and the machine. The check
  // point test reads "halyard" back as its prefix, and the packet test reads both fields.
  TRecordingCodeSite() {
    SetAppName("halyard");
    SetComputerName("HOST");
  }
  // Stands at the end of the send path, so a recorded packet has already been through all cutting
  // and formatting. The check on the message type runs for each packet of each test that uses this
  // class.
  int WritePacket(int msgType, std::int64_t size, const TCodeSitePacket& packet) override {
    EXPECT_EQ(msgType, packet.MsgType);
    Sizes.push_back(size);
    Packets.push_back(packet);
    return 0;
  }
  using TebCodeSite::SetAppName;
  using TebCodeSite::SetComputerName;

  // Needs at least one recorded packet, because back() on an empty vector is undefined. That is
  // why most tests assert the packet count first.
  const TCodeSitePacket& Last() const { return Packets.back(); }
  std::vector<TCodeSitePacket> Packets;
  // Runs parallel to Packets: the size at an index belongs to the packet at the same index.
  std::vector<std::int64_t> Sizes;
};

// Fills in just the name and kind. The caller sets the value field that fits the kind, such as
// Ordinal, Float, Text or Object, on the element it has just pushed.
TPropertyInfo Property(const std::string& name, TTypeKind kind) {
  TPropertyInfo property;
  property.Name = name;
  property.Kind = kind;
  return property;
}

// Runs one call per row and compares the whole result: message type, content code, text, data and
// type name. Rows marked "typed" pass the message type as an extra first argument, while the
// others check the default of their family.
TEST(TebCodeSite, SendsTheTextOfEachFamily) {
  // Static storage lets the lambdas below name this object without capturing it.
  static const TEnumTypeInfo alignType{"TAlign", {"alNone", "alTop", "alClient"}};
  struct Case {
    const char* name;
    std::function<void(TebCodeSite&)> send;
    int msgType;
    int content;
    // Expected text after formatting. A date-time counts days, with the time as the fraction:
    // 45000.5 is noon on 15/03/2023 and shows the time, while 45000.0 shows the date alone. An
    // enum ordinal without a name, such as 9 here, appears as the number.
    std::string text;
    // Stays empty for plain text rows. For colors it holds red, green and blue on separate lines,
    // taken from the lowest byte upwards: 0x123456 gives 0x56, 0x34 and 0x12, which is 86, 52 and
    // 18.
    std::string data;
    std::string typeName;
  };
  // The same call can differ by its type argument: SendColor without one sends type 31, and with
  // an explicit 0 it sends 0. A character that the ANSI code page lacks is replaced by a question
  // mark, and a null PChar is sent as an empty quoted string.
  const std::vector<Case> cases = {
      {"msg", [](TebCodeSite& cs) { cs.SendMsg("hi"); }, 0, 7, "hi", "", ""},
      {"msg typed", [](TebCodeSite& cs) { cs.SendMsg(8, "hi"); }, 8, 7, "hi", "", ""},
      {"fmt",
       [](TebCodeSite& cs) {
         cs.SendFmtMsg("%d-%s", {4, "x"});
       },
       0, 7, "4-x", "", ""},
      {"error", [](TebCodeSite& cs) { cs.SendError("bad"); }, 2, 7, "bad", "", ""},
      {"warning", [](TebCodeSite& cs) { cs.SendFmtWarning("w%d", {1}); }, 1, 7, "w1", "", ""},
      {"note", [](TebCodeSite& cs) { cs.SendNote("n"); }, 8, 7, "n", "", ""},
      {"assigned", [](TebCodeSite& cs) { cs.SendAssigned("Obj", true); }, 0, 7, "Obj is Assigned.",
       "", ""},
      {"not assigned", [](TebCodeSite& cs) { cs.SendAssigned(4, "Obj", false); }, 4, 7,
       "Obj is *NOT* Assigned.", "", ""},
      {"integer", [](TebCodeSite& cs) { cs.SendInteger("Count", -5); }, 0, 7, "Count = -5", "", ""},
      {"integer typed", [](TebCodeSite& cs) { cs.SendInteger(27, "Count", 5); }, 27, 7, "Count = 5",
       "", ""},
      {"int64", [](TebCodeSite& cs) { cs.SendInt64("Big", 5000000000LL); }, 0, 7,
       "Big = 5000000000", "", ""},
      {"dword", [](TebCodeSite& cs) { cs.SendDWord("D", 4294967295u); }, 0, 7, "D = 4294967295", "",
       ""},
      {"hex", [](TebCodeSite& cs) { cs.SendNumAsHex("H", 0xBEEFu); }, 0, 7, "H = $BEEF", "", ""},
      {"float", [](TebCodeSite& cs) { cs.SendFloat("F", 1234.5); }, 0, 7, "F = 1,234.50", "", ""},
      {"currency", [](TebCodeSite& cs) { cs.SendCurrency("C", 1234.5); }, 0, 7, "C = $1,234.50", "",
       ""},
      {"point",
       [](TebCodeSite& cs) {
         // The negative coordinate checks that the sign is kept.
         cs.SendPoint("P", {3, -4});
       },
       0, 7, "P = ( 3, -4 )", "", ""},
      {"rect",
       [](TebCodeSite& cs) {
         cs.SendRect("R", {1, 2, 3, 4});
       },
       0, 7, "R = ( 1, 2, 3, 4 )", "", ""},
      {"string", [](TebCodeSite& cs) { cs.SendString("S", "v w"); }, 0, 7, "S = 'v w'", "", ""},
      {"string typed", [](TebCodeSite& cs) { cs.SendString(37, "Exception", "here:E:m"); }, 37, 7,
       "Exception = 'here:E:m'", "", ""},
      {"pchar null", [](TebCodeSite& cs) { cs.SendPChar("P", nullptr); }, 0, 7, "P = ''", "", ""},
      {"char in ANSI", [](TebCodeSite& cs) { cs.SendChar("C", U'\u00E9'); }, 0, 7, "C = '\xC3\xA9'",
       "", ""},
      {"char outside ANSI", [](TebCodeSite& cs) { cs.SendChar("C", U'\u4E2D'); }, 0, 7, "C = '?'",
       "", ""},
      {"enum", [](TebCodeSite& cs) { cs.SendEnum("A", alignType, 2); }, 0, 7, "A = alClient", "",
       ""},
      {"enum out of range", [](TebCodeSite& cs) { cs.SendEnum("A", alignType, 9); }, 0, 7, "A = 9",
       "", ""},
      {"pointer null", [](TebCodeSite& cs) { cs.SendPointer("Ptr", nullptr); }, 0, 7,
       "Ptr is *NOT* Assigned.", "", ""},
      {"date time", [](TebCodeSite& cs) { cs.SendDateTime("When", 45000.5); }, 0, 7,
       "When = 15/03/2023 12:00:00", "", ""},
      {"date only", [](TebCodeSite& cs) { cs.SendDateTime(3, "When", 45000.0); }, 3, 7,
       "When = 15/03/2023", "", ""},
      {"color", [](TebCodeSite& cs) { cs.SendColor("Col", 0x0000FF); }, 31, 6,
       "Col: clRed( 255, 0, 0 )", "255\r\n0\r\n0\r\n", "TColor"},
      {"system color", [](TebCodeSite& cs) { cs.SendColor(0, "Bk", clWindow); }, 0, 6,
       "Bk: clWindow( 255, 255, 255 )", "255\r\n255\r\n255\r\n", "TColor"},
      {"unnamed color", [](TebCodeSite& cs) { cs.SendColor("Col", 0x123456); }, 31, 6,
       "Col: $00123456( 86, 52, 18 )", "86\r\n52\r\n18\r\n", "TColor"},
      {"xml", [](TebCodeSite& cs) { cs.SendXMLData("Doc", "<a/>"); }, 0, 35, "Doc", "<a/>",
       "Xml Data"},
      {"color ex", [](TebCodeSite& cs) { cs.SendColorEx(5, "Col", 0x00FF00); }, 5, 6,
       "Col: clLime( 0, 255, 0 )", "0\r\n255\r\n0\r\n", "TColor"},
      {"boolean ex", [](TebCodeSite& cs) { cs.SendBooleanEx(26, "On:", false); }, 26, 7,
       "On: False", "", ""},
      {"variant ex", [](TebCodeSite& cs) { cs.SendVariantEx(3, "V", TVariant::OfInteger(9)); }, 3,
       7, "V = 9", "", ""},
      {"check", [](TebCodeSite& cs) { cs.Assert(false, "broken"); }, 2, 7, "broken", "", ""},
      {"separator", [](TebCodeSite& cs) { cs.AddSeparator(); }, 11, 7, "", "", ""},
      {"clear", [](TebCodeSite& cs) { cs.Clear(); }, 13, 7, "", "", ""},
      {"scratch pad", [](TebCodeSite& cs) { cs.ScratchPad(3, "x"); }, 14, 7, "3@x", "", ""},
      {"write integer", [](TebCodeSite& cs) { cs.WriteInteger("L", "N", 7); }, 14, 7, "L@N = 7", "",
       ""},
      {"write boolean", [](TebCodeSite& cs) { cs.WriteBoolean("L", true); }, 14, 7, "L@True", "",
       ""},
      {"write color", [](TebCodeSite& cs) { cs.WriteColor("L", "C", 0); }, 14, 7,
       "L@C: clBlack( 0, 0, 0 )", "", ""},
      {"write rect",
       [](TebCodeSite& cs) {
         // Without a value name, the text follows the "@" directly. With a name, as in the "write
         // integer" row, it becomes "L@N = 7".
         cs.WriteRect("L", {1, 2, 3, 4});
       },
       14, 7, "L@( 1, 2, 3, 4 )", "", ""},
      {"save log file", [](TebCodeSite& cs) { cs.SaveLogFile("x.log"); }, 1, 7,
       "The SaveLogFile method is no longer supported under CodeSite--use a log file destination "
       "instead.",
       "", ""},
  };
  // The name goes into the trace because the assertions are shared by all rows. A failed ASSERT
  // leaves the whole test, so later rows are not run after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder per row keeps the count of exactly one packet meaningful and carries no
    // category or check point state over.
    TRecordingCodeSite cs;
    c.send(cs);
    ASSERT_EQ(cs.Packets.size(), 1u);
    EXPECT_EQ(cs.Last().MsgType, c.msgType);
    EXPECT_EQ(cs.Last().MsgContent, c.content);
    EXPECT_EQ(cs.Last().MsgText, c.text);
    EXPECT_EQ(cs.Last().Data, c.data);
    EXPECT_EQ(cs.Last().TypeName, c.typeName);
  }
}

// The separator depends on how the message ends. "Flag" gets " = " before the value, while "Flag:"
// and "Flag=" already end in a separator and get just a space. An empty message also gets just the
// space, giving " False".
TEST(TebCodeSite, BooleanTextDependsOnTheMessageEnd) {
  struct Case {
    std::string msg;
    bool value;
    std::string text;
  };
  const Case cases[] = {
      {"Flag", true, "Flag = True"},
      {"Flag:", false, "Flag: False"},
      {"Flag=", true, "Flag= True"},
      {"", false, " False"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    TRecordingCodeSite cs;
    cs.SendBoolean(c.msg, c.value);
    // The overload with a type and a bool has to choose the boolean family and produce the same
    // text as SendBoolean.
    cs.Send(5, c.msg, c.value);
    ASSERT_EQ(cs.Packets.size(), 2u);
    EXPECT_EQ(cs.Packets[0].MsgText, c.text);
    EXPECT_EQ(cs.Packets[1].MsgText, c.text);
    EXPECT_EQ(cs.Packets[1].MsgType, 5);
  }
}

// Overload resolution alone decides the family here, so adding or changing a Send overload can
// silently redirect these calls.
TEST(TebCodeSite, SendOverloadsChooseTheFamilyByValue) {
  TRecordingCodeSite cs;
  cs.Send("I", 3);
  cs.Send("F", 2.5);
  // A string literal converts to bool by a standard conversion, which C++ prefers over a
  // conversion to std::string. This call catches text that would be sent as True.
  cs.Send("S", "text");
  cs.Send(9, "S", std::string("t"));
  TStringList list;
  list.Add("a");
  // A list travels in the data field with a CR LF after each item, including the last, so "a"
  // becomes "a\r\n".
  cs.Send("L", list);
  ASSERT_EQ(cs.Packets.size(), 5u);
  EXPECT_EQ(cs.Packets[0].MsgText, "I = 3");
  EXPECT_EQ(cs.Packets[1].MsgText, "F = 2.50");
  EXPECT_EQ(cs.Packets[2].MsgText, "S = 'text'");
  EXPECT_EQ(cs.Packets[3].MsgType, 9);
  EXPECT_EQ(cs.Packets[4].MsgType, 6);
  EXPECT_EQ(cs.Packets[4].Data, "a\r\n");
  EXPECT_EQ(cs.Packets[4].TypeName, "TStringList");
}

// Disabling stops both the packets and the counting of check points, but it leaves the counter at
// its value and still lets it be reset.
TEST(TebCodeSite, DisabledSendsNothingButResetsCheckPoints) {
  TRecordingCodeSite cs;
  // Sent while logging is enabled, this gives the one expected packet and sets the counter to 1.
  // Without it, a counter that was cleared on disabling would go unnoticed.
  cs.AddCheckPoint();
  cs.SetEnabled(false);
  cs.SendMsg("x");
  cs.SendInteger("x", 1);
  cs.AddCheckPoint();
  cs.EnterMethod("m");
  cs.SendMemoryStatus();
  cs.SendMemoryAsHex("m", "abc", 3);
  // Even the error packet for a null object must be held back while logging is disabled.
  cs.SendObject("o", nullptr);
  EXPECT_EQ(cs.Packets.size(), 1u);
  // The second AddCheckPoint came after disabling, so the counter is still 1 and not 2.
  EXPECT_EQ(cs.CheckPointCounter(), 1);
  cs.ResetCheckPoint();
  EXPECT_EQ(cs.CheckPointCounter(), 0);
}

// The number goes up with each check point and restarts at 1 after a reset. The reset itself sends
// nothing, which is why four calls to AddCheckPoint give four packets.
TEST(TebCodeSite, NumbersCheckPointsUnderAppNameOrCategory) {
  TRecordingCodeSite cs;
  cs.AddCheckPoint();
  cs.AddCheckPoint();
  cs.AddCheckPoint();
  cs.ResetCheckPoint();
  // Once a category is set, it takes the place of the application name in the prefix.
  cs.SetCategory("Import");
  cs.AddCheckPoint();
  ASSERT_EQ(cs.Packets.size(), 4u);
  EXPECT_EQ(cs.Packets[0].MsgText, "halyard: Check Point #1");
  EXPECT_EQ(cs.Packets[2].MsgText, "halyard: Check Point #3");
  EXPECT_EQ(cs.Packets[2].MsgType, 3);
  EXPECT_EQ(cs.Packets[3].MsgText, "Import: Check Point #1");
}

// The prefix depends on the object: a named component gives class and name, another object gives
// the class alone, and null gives no prefix at all.
TEST(TebCodeSite, NamesMethodsByObject) {
  TRecordingCodeSite cs;
  TWidget button;
  button.SetName("Button1");
  TPlainThing plain;
  cs.EnterMethod(&button, "Click");
  cs.EnterMethod(nullptr, "Run");
  cs.EnterMethod(&plain, "Run");
  // The extra format and arguments are appended to the method name after " - ", here giving "Load
  // - 5 items".
  cs.ExitMethod("Load", "%d items", {5});
  cs.ExitMethod(&plain, "Run");
  ASSERT_EQ(cs.Packets.size(), 5u);
  EXPECT_EQ(cs.Packets[0].MsgText, "TWidget( Button1 ).Click");
  EXPECT_EQ(cs.Packets[0].MsgType, 9);
  EXPECT_EQ(cs.Packets[1].MsgText, "Run");
  EXPECT_EQ(cs.Packets[2].MsgText, "TPlainThing.Run");
  EXPECT_EQ(cs.Packets[3].MsgText, "Load - 5 items");
  EXPECT_EQ(cs.Packets[3].MsgType, 10);
  EXPECT_EQ(cs.Packets[4].MsgType, 10);
}

// A failure while formatting must not reach the caller. The call sends a single packet of type 2
// that describes the exception, in place of the intended message.
TEST(TebCodeSite, FormatErrorSendsTheExceptionInstead) {
  struct Case {
    const char* name;
    std::function<void(TebCodeSite&)> send;
    // Text expected somewhere in the packet. An empty string is found at position 0 of any text,
    // so the date-time rows check no more than the exception class.
    const char* message;
  };
  // A date-time far outside the calendar cannot be formatted.
  const TDateTime outOfRange = 1e12;
  const Case cases[] = {
      {"format", [](TebCodeSite& cs) { cs.SendFmtMsg("%d", {"text"}); },
       "Format '%d' invalid or incompatible with argument"},
      {"date time", [&](TebCodeSite& cs) { cs.SendDateTime("When", outOfRange); }, ""},
      {"write date time", [&](TebCodeSite& cs) { cs.WriteDateTime("L", "When", outOfRange); }, ""},
      {"write bare date time", [&](TebCodeSite& cs) { cs.WriteDateTime("L", outOfRange); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingCodeSite cs;
    ASSERT_NO_THROW(c.send(cs));
    ASSERT_EQ(cs.Packets.size(), 1u);
    EXPECT_EQ(cs.Last().MsgType, 2);
    EXPECT_NE(cs.Last().MsgText.find("EConvertError"), std::string::npos);
    EXPECT_NE(cs.Last().MsgText.find(c.message), std::string::npos);
  }
}

// Each kind of variant has its own text. Simple values are formatted as by the matching family,
// while references, errors and missing values are described in words.
TEST(TebCodeSite, SendsVariantsByKind) {
  struct Case {
    TVariant value;
    int msgType;  // -1: nothing sent
    std::string text;
  };
  // OfKind sets just the kind, so the value is stored separately in Int. A boolean variant with 1
  // is shown as True.
  TVariant boolean = TVariant::OfKind(varBoolean);
  boolean.Int = 1;
  TVariant byte = TVariant::OfKind(varByte);
  // Byte variants are shown in hexadecimal with a leading "$", so 0x1F gives "$1F".
  byte.Int = 0x1F;
  // The varAny row expects type 0 although the caller passes 4. The last two rows expect no packet
  // at all.
  const Case cases[] = {
      {TVariant(), 4, "V: Variant is Not Assigned"},
      {TVariant::OfKind(varNull), 4, "V: Variant is Null"},
      {TVariant::OfInteger(7), 4, "V = 7"},
      {TVariant::OfDouble(0.5), 4, "V = 0.50"},
      {TVariant::OfString("s"), 4, "V = 's'"},
      {boolean, 4, "V = True"},
      {byte, 4, "V = $1F"},
      {TVariant::OfKind(varDispatch), 4, "V: Variant contains an IDispatch reference"},
      {TVariant::OfKind(varUnknown), 4, "V: Variant contains an IUnknown reference"},
      {TVariant::OfKind(varError), 4, "V: Variant is of type varError"},
      {TVariant::OfKind(varAny), 0, "V: Variant is of type varAny"},
      {TVariant::OfKind(varUString), -1, ""},
      {TVariant::OfKind(varInt64), -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRecordingCodeSite cs;
    cs.SendVariant(4, "V", c.value);
    // Rows marked with -1 must end here, because Last() has nothing to return when no packet was
    // sent.
    if (c.msgType < 0) {
      EXPECT_TRUE(cs.Packets.empty());
      continue;
    }
    ASSERT_EQ(cs.Packets.size(), 1u);
    EXPECT_EQ(cs.Last().MsgType, c.msgType);
    EXPECT_EQ(cs.Last().MsgText, c.text);
  }
}

// Sets each piece of state to a distinct value, so a field filled from the wrong source shows up
// in the comparison.
TEST(TebCodeSite, BuildsPacketFromStateAndStripsTrailingLineBreak) {
  TRecordingCodeSite cs;
  cs.SetThreadID(77);
  // The time comes first and the date second, as the checks on TimeStamp below confirm.
  cs.SetTimeStamp({1000, 738000});
  cs.SetCategory("Cat");
  cs.SetRequestId("req");
  cs.SetCorrelationId("corr");
  cs.SetActor("alice");
  // The line break at the end of the message must be gone before its size is computed. The
  // accented letter and the emoji make UTF-8 length and UTF-16 length differ, so counting the
  // wrong unit fails.
  cs.SendPacket(7, 6, "caf\xC3\xA9\r\n", "d\xF0\x9F\x98\x80", "T");
  const TCodeSitePacket& packet = cs.Last();
  EXPECT_EQ(packet.MsgText, "caf\xC3\xA9");
  EXPECT_EQ(packet.MsgTextBytes, 8);  // four UTF-16 units, without the CR LF
  EXPECT_EQ(packet.DataBytes, 6);     // "d" and a surrogate pair
  // The total is a constant 816 plus the UTF-16 bytes of both strings: 816 + 8 + 6 = 830. The
  // strings in the packet itself remain UTF-8.
  EXPECT_EQ(cs.Sizes.back(), 816 + 8 + 6);
  EXPECT_EQ(packet.Data, "d\xF0\x9F\x98\x80");
  EXPECT_EQ(packet.ThreadID, 77u);
  EXPECT_EQ(packet.TimeStamp.Date, 738000);
  EXPECT_EQ(packet.TimeStamp.Time, 1000);
  EXPECT_EQ(packet.TimeBias, cs.TimeBias());
  EXPECT_EQ(packet.Category, "Cat");
  // No category color was set, so this checks the default.
  EXPECT_EQ(packet.CategoryColor, clWindow);
  EXPECT_EQ(packet.RequestID, "req");
  EXPECT_EQ(packet.CorrelationID, "corr");
  EXPECT_EQ(packet.Actor, "alice");
  EXPECT_EQ(packet.TypeName, "T");
  EXPECT_EQ(packet.ComputerName, "HOST");
  EXPECT_EQ(packet.AppName, "halyard");
}

// The widths count characters, not UTF-8 bytes. They are 40 for the application name, category and
// request id, 15 for the computer name and 80 for the actor.
TEST(TebCodeSite, CutsFieldsToTheirWidthsWithoutSplittingCharacters) {
  TRecordingCodeSite cs;
  const std::string e = "\xC3\xA9";  // two bytes, one character
  std::string longName;
  for (int index = 0; index < 50; ++index) longName += e;
  // Fifty characters take 100 bytes. Keeping 40 characters leaves 80 bytes, whereas a limit of 40
  // bytes would keep just 20 characters.
  cs.SetAppName(longName);
  cs.SetComputerName("A-VERY-LONG-MACHINE-NAME");
  cs.SetCategory(std::string(60, 'c'));
  cs.SetActor(std::string(100, 'a'));
  cs.SetRequestId(std::string(45, 'r'));
  cs.SendMsg("x");
  const TCodeSitePacket& packet = cs.Last();
  EXPECT_EQ(packet.AppName.size(), 80u);  // 40 characters of two bytes
  EXPECT_EQ(packet.ComputerName, "A-VERY-LONG-MAC");
  EXPECT_EQ(packet.Category, std::string(40, 'c'));
  EXPECT_EQ(packet.Actor, std::string(80, 'a'));
  EXPECT_EQ(packet.RequestID, std::string(40, 'r'));
}

// A packet carries "#" and the first 16 hex digits of the MD5 of the session id. Equal ids can
// still be matched across packets without the id appearing in the log.
TEST(TebCodeSite, LogsAHashInPlaceOfTheSessionId) {
  TRecordingCodeSite cs;
  cs.SendMsg("none");
  cs.SetSessionID("eyJhbGciOiJIUzI1NiJ9.secret-token");
  cs.SendMsg("with");
  // With no session id the field stays empty; it does not hold the hash of an empty string.
  EXPECT_EQ(cs.Packets[0].SessionID, "");
  const std::string logged = cs.Packets[1].SessionID;
  EXPECT_EQ(logged, "#" + MD5HexOfString("eyJhbGciOiJIUzI1NiJ9.secret-token").substr(0, 16));
  EXPECT_EQ(logged.find("secret"), std::string::npos);
  // The object itself keeps the full id; the replacement happens when a packet is built.
  EXPECT_EQ(cs.SessionID(), "eyJhbGciOiJIUzI1NiJ9.secret-token");
}

// List and object calls cut the message to 255 characters, while SendMsg passes all 300 through.
TEST(TebCodeSite, CutsMessageToTheBufferOnListPathsOnly) {
  TRecordingCodeSite cs;
  const std::string longText(300, 'm');
  TStringList list;
  list.Add("line");
  cs.SendStringList(longText, list);
  cs.SendMsg(longText);
  cs.SendObject(longText, nullptr);
  EXPECT_EQ(cs.Packets[0].MsgText, std::string(255, 'm'));
  EXPECT_EQ(cs.Packets[1].MsgText, longText);
  // The cut comes before the explanation is appended, so the explanation survives in full and the
  // text is longer than 255 characters.
  EXPECT_EQ(cs.Packets[2].MsgText, std::string(255, 'm') + ": Call to SendObject with nil object");
}

// A null bitmap gives an error packet whose text does not include the caption. A real one is sent
// as two uppercase hex digits per byte without separators, and the zero byte in the sample checks
// that the data is not treated as a terminated string.
TEST(TebCodeSite, SendsBitmapAsHexOrAnError) {
  TRecordingCodeSite cs;
  cs.SendBitmap("Pic", nullptr);
  TBytesStream image({0x42, 0x4D, 0x00, 0xFF});
  cs.SendBitmap("Pic", &image);
  ASSERT_EQ(cs.Packets.size(), 2u);
  EXPECT_EQ(cs.Packets[0].MsgType, 2);
  EXPECT_EQ(cs.Packets[0].MsgText, "Bitmap is Not Assigned");
  EXPECT_EQ(cs.Packets[1].MsgContent, 16);
  EXPECT_EQ(cs.Packets[1].Data, "424D00FF");
  EXPECT_EQ(cs.Packets[1].TypeName, "Bitmap");
}

// SendException takes no argument and looks up the current exception, so it has to be called while
// a handler is active.
TEST(TebCodeSite, DescribesTheExceptionBeingHandled) {
  TRecordingCodeSite cs;
  try {
    throw EConvertError("'x' is not a valid integer value");
  } catch (...) {
    cs.SendException();
  }
  ASSERT_EQ(cs.Packets.size(), 1u);
  EXPECT_EQ(cs.Last().MsgType, 2);
  // Searching backwards from position 0 can match just at the start, which makes this a prefix
  // test. Module and address differ between builds and runs, so the part between prefix and
  // message is left unchecked.
  EXPECT_EQ(cs.Last().MsgText.rfind("Exception EConvertError in module ", 0), 0u);
  // The thrown message has no full stop; the one at the end is added by the description.
  EXPECT_NE(cs.Last().MsgText.find(".\r\n'x' is not a valid integer value."), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Structured dumps

TEST(TebCodeSiteDumps, MakesHexRows) {
  // Twenty letters, A to T, fill two rows of eight and leave four for a third, which shows the
  // padding of a short last row.
  std::string twenty;
  for (char c = 'A'; c < 'A' + 20; ++c) twenty += c;
  std::string thirtyTwo(32, 'z');
  struct Case {
    const char* name;
    std::string content;
    // Stream position at the time of the call. Position 3 with width 8 still labels the row
    // 00000000 and leaves three blank columns in both the hex and the text part, so the bytes keep
    // their places.
    std::int64_t position;
    // When true, the dump goes back to the start of the stream, so the position of 3 in that row
    // has no effect.
    bool seekFromZero;
    // Zero means no limit. Otherwise the limit is rounded up to whole rows: 10 bytes at width 8
    // give two rows, or 16 bytes. A limit beyond the end of the stream stops at the end.
    std::int64_t sizeLimit;
    int width;
    std::vector<std::string> rows;
  };
  // In the text part, control characters appear as dots and high bytes are read as ANSI and
  // written as UTF-8, so byte E9 becomes C3 A9. An empty stream gives no rows, not one blank row.
  const Case cases[] = {
      {"three rows",
       twenty,
       0,
       false,
       0,
       8,
       {"00000000: 41 42 43 44 45 46 47 48  | ABCDEFGH",
        "00000008: 49 4A 4B 4C 4D 4E 4F 50  | IJKLMNOP",
        "00000010: 51 52 53 54              | QRST"}},
      {"starts inside a row",
       twenty.substr(0, 8),
       3,
       false,
       0,
       8,
       {"00000000:          44 45 46 47 48  |    DEFGH"}},
      {"seek from zero", twenty.substr(0, 4), 3, true, 0, 4, {"00000000: 41 42 43 44  | ABCD"}},
      {"limit rounds up to whole rows",
       thirtyTwo,
       0,
       false,
       10,
       8,
       {"00000000: 7A 7A 7A 7A 7A 7A 7A 7A  | zzzzzzzz",
        "00000008: 7A 7A 7A 7A 7A 7A 7A 7A  | zzzzzzzz"}},
      {"limit beyond the end",
       twenty.substr(0, 4),
       0,
       false,
       100,
       8,
       {"00000000: 41 42 43 44              | ABCD"}},
      {"controls and high bytes",
       std::string("\x01\x1F \xE9", 4),
       0,
       false,
       0,
       4,
       {"00000000: 01 1F 20 E9  | .. \xC3\xA9"}},
      {"empty", "", 0, false, 0, 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream stream(c.content);
    // Must come before the dump, which starts from the current position unless told to rewind.
    stream.SetPosition(c.position);
    EXPECT_EQ(TebCodeSite::HexRows(stream, c.seekFromZero, c.sizeLimit, c.width), c.rows);
  }
}

TEST(TebCodeSiteDumps, SendsMemoryAsHexRows) {
  TRecordingCodeSite cs;
  cs.SetHexViewWidth(4);
  // A char array built from single letters has no terminating zero, so sizeof gives exactly 5: one
  // full row of four and a padded row with one byte.
  const char block[] = {'a', 'b', 'c', 'd', 'e'};
  cs.SendMemoryAsHex("Block", block, sizeof block);
  ASSERT_EQ(cs.Packets.size(), 1u);
  EXPECT_EQ(cs.Last().MsgType, 19);
  EXPECT_EQ(cs.Last().MsgContent, 6);
  EXPECT_EQ(cs.Last().TypeName, "Memory");
  EXPECT_EQ(cs.Last().MsgText, "Block");
  EXPECT_EQ(cs.Last().Data, "00000000: 61 62 63 64  | abcd\r\n00000004: 65           | e\r\n");
}

// Gives each test its own new folder, so files from parallel or earlier runs cannot interfere.
class TebCodeSiteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "codesite_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer and the final name
    // is read from pattern afterwards. If it fails, the test body is skipped and Folder stays
    // empty.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw on file system errors, so a failed cleanup
    // does not fail the test.
    std::filesystem::remove_all(Folder, ignored);
  }
  std::string Folder;
};

// No width is set here, so the rows also check the default of eight bytes. A missing file gives an
// error packet with the quoted path in place of the caption.
TEST_F(TebCodeSiteFiles, SendsFileAsHexOrSaysItIsMissing) {
  const std::string fileName = Folder + "/data.bin";
  WriteStringToFile(fileName, "0123456789");
  TRecordingCodeSite cs;
  cs.SendFileAsHex("File", fileName, 0);
  cs.SendFileAsHex("File", Folder + "/none.bin", 0);
  ASSERT_EQ(cs.Packets.size(), 2u);
  EXPECT_EQ(cs.Packets[0].Data,
            "00000000: 30 31 32 33 34 35 36 37  | 01234567\r\n"
            "00000008: 38 39                    | 89\r\n");
  EXPECT_EQ(cs.Packets[1].MsgType, 2);
  EXPECT_EQ(cs.Packets[1].MsgText, "'" + Folder + "/none.bin' does not exist");
}

// Whatever the file uses, the packet holds UTF-8 with a CR LF after each line. The byte order mark
// is dropped, a bare LF is converted, and a last line without a line break gets one.
TEST_F(TebCodeSiteFiles, SendsTextFileLinesInTheirEncoding) {
  const std::string utf8Name = Folder + "/utf8.txt";
  const std::string ansiName = Folder + "/ansi.txt";
  // The literal is split because a hex escape takes as many hex digits as follow it: c, a and f
  // would otherwise become part of the escape before them.
  WriteStringToFile(utf8Name,
                    "\xEF\xBB\xBF"
                    "caf\xC3\xA9\r\nline two\r\n");
  WriteStringToFile(ansiName, "caf\xE9\nend");
  TRecordingCodeSite cs;
  cs.SendTextFile("Text", utf8Name);
  cs.SendTextFile("Text", ansiName);
  // Changes the quotes around the path in the message below, which are single quotes by default.
  cs.SetQuoteChar('"');
  cs.SendTextFile("Text", Folder + "/none.txt");
  ASSERT_EQ(cs.Packets.size(), 3u);
  EXPECT_EQ(cs.Packets[0].MsgType, 17);
  EXPECT_EQ(cs.Packets[0].TypeName, "Text File");
  EXPECT_EQ(cs.Packets[0].Data, "caf\xC3\xA9\r\nline two\r\n");
  EXPECT_EQ(cs.Packets[1].Data, "caf\xC3\xA9\r\nend\r\n");
  EXPECT_EQ(cs.Packets[2].MsgText, "\"" + Folder + "/none.txt\" does not exist");
}

// Covers how each kind of property is shown. They are added in no particular order, and the
// expected lines are sorted by name.
TEST(TebCodeSiteDumps, ListsPublishedProperties) {
  // The properties store a plain pointer to this type description, so it has to outlive them.
  static const TEnumTypeInfo alignType{"TAlign", {"alNone", "alTop", "alClient"}};
  static const TEnumTypeInfo anchorKind{"TAnchorKind", {"akLeft", "akTop", "akRight"}};
  TWidget owner;
  owner.SetName("Panel1");
  TFontLike font;
  TWidget widget;
  widget.SetName("Widget1");

  // Each block pushes a property and then completes it through back(), so a push must stay
  // directly ahead of the lines that fill it.
  std::vector<TPropertyInfo>& props = widget.Properties;
  props.push_back(Property("Width", TTypeKind::tkInteger));
  props.back().Ordinal = 120;
  props.push_back(Property("Color", TTypeKind::tkInteger));
  // The type name, not the kind, makes an integer appear as a color or cursor name. A cursor value
  // without a name, such as 7, falls back to the number.
  props.back().TypeName = "TColor";
  props.back().Ordinal = 0x0000FF;
  props.push_back(Property("Cursor", TTypeKind::tkInteger));
  props.back().TypeName = "TCursor";
  props.back().Ordinal = -21;
  props.push_back(Property("DragCursor", TTypeKind::tkInteger));
  props.back().TypeName = "TCursor";
  props.back().Ordinal = 7;
  props.push_back(Property("Align", TTypeKind::tkEnumeration));
  props.back().EnumType = &alignType;
  props.back().Ordinal = 2;
  props.push_back(Property("Visible", TTypeKind::tkEnumeration));
  props.back().EnumType = &BooleanTypeInfo();
  props.back().Ordinal = 1;
  props.push_back(Property("Ratio", TTypeKind::tkFloat));
  // Shown as 2.5 here, unlike SendFloat, which formats the same value as 2.50.
  props.back().Float = 2.5;
  props.push_back(Property("Caption", TTypeKind::tkWString));
  props.back().Text = "Hi there";
  // Text is left empty on purpose: an empty string is listed as "Hint=" without quotes, while
  // other strings are quoted.
  props.push_back(Property("Hint", TTypeKind::tkLString));
  props.push_back(Property("Anchors", TTypeKind::tkSet));
  props.back().TypeName = "TAnchors";
  props.back().EnumType = &anchorKind;
  // Each bit is one member, counted from the lowest. Bits 0 and 1 are set, so akLeft and akTop are
  // True and akRight is False.
  props.back().Ordinal = 0b011;
  props.push_back(Property("Font", TTypeKind::tkClass));
  props.back().TypeName = "TFont";
  // The heading uses the declared type name, TFont, and not the class of the object. The
  // properties of the object follow, indented by two spaces.
  props.back().Object = &font;
  props.push_back(Property("Parent", TTypeKind::tkClass));
  // A component is listed by its name and not expanded.
  props.back().Object = &owner;
  props.push_back(Property("PopupMenu", TTypeKind::tkClass));
  props.push_back(Property("Title", TTypeKind::tkUString));
  props.back().Text = "wide";
  props.push_back(Property("Tag64", TTypeKind::tkInt64));
  props.push_back(Property("OnClick", TTypeKind::tkMethod));
  props.push_back(Property("Secret", TTypeKind::tkInteger));
  // Properties that cannot be read are left out of the dump altogether, and so is the event
  // property OnClick.
  props.back().Readable = false;

  const std::vector<std::string> expected = {
      "Align=alClient",
      "Anchors=[TAnchors]",
      "  akLeft=True",
      "  akTop=True",
      "  akRight=False",
      "Caption='Hi there'",
      "Color=clRed",
      "Cursor=crHandPoint",
      "DragCursor=7",
      "Font=(TFont)",
      "  Name='Arial'",
      "  Size=10",
      "Hint=",
      "Parent=Panel1",
      "PopupMenu=nil",
      "Ratio=2.5",
      "Tag64=<<Not Implemented Yet>>",
      "Title=<<Not Implemented Yet>>",
      "Visible=True",
      "Width=120",
  };
  EXPECT_EQ(TebCodeSite::PropertyLines(widget), expected);

  TRecordingCodeSite cs;
  cs.SendObject("W", &widget);
  ASSERT_EQ(cs.Packets.size(), 1u);
  EXPECT_EQ(cs.Last().MsgType, 0);
  EXPECT_EQ(cs.Last().MsgContent, 4);
  EXPECT_EQ(cs.Last().TypeName, "TWidget");
  // The first 34 characters are the first two lines and the CR LF between them: 14 + 2 + 18.
  EXPECT_EQ(cs.Last().Data.substr(0, 34), "Align=alClient\r\nAnchors=[TAnchors]");
}

// A null object and an object without published properties each give a message instead of a dump.
TEST(TebCodeSiteDumps, ReportsUnusableObjects) {
  TRecordingCodeSite cs;
  TPlainThing plain;
  cs.SendObject("Obj", nullptr);
  cs.SendObject("Obj", &plain);
  ASSERT_EQ(cs.Packets.size(), 2u);
  EXPECT_EQ(cs.Packets[0].MsgType, 2);
  EXPECT_EQ(cs.Packets[0].MsgText, "Obj: Call to SendObject with nil object");
  EXPECT_EQ(cs.Packets[1].MsgText, "Obj: Object has no RTTI");
}

// Checks the form text layout: properties first, then owned components nested two spaces deeper,
// each closed by its own "end".
TEST(TebCodeSiteDumps, WritesComponentAsFormText) {
  static const TEnumTypeInfo anchorKind{"TAnchorKind", {"akLeft", "akTop", "akRight"}};
  TFontLike font;
  TWidget form;
  form.SetName("Form1");
  form.Properties.push_back(Property("Caption", TTypeKind::tkString));
  // The quote inside the value has to be doubled in the output, giving 'It''s'.
  form.Properties.back().Text = "It's";
  form.Properties.push_back(Property("Font", TTypeKind::tkClass));
  // Properties of a nested object are written as dotted names on the level of the form, not as an
  // indented block.
  form.Properties.back().Object = &font;
  auto* child = new TWidget(&form);  // owned and freed by the form
  child->SetName("Button1");
  child->Properties.push_back(Property("Anchors", TTypeKind::tkSet));
  child->Properties.back().EnumType = &anchorKind;
  // Form text lists just the members that are set: bits 0 and 2 give akLeft and akRight.
  child->Properties.back().Ordinal = 0b101;

  const std::vector<std::string> expected = {
      "object Form1: TWidget",
      "  Caption = 'It''s'",
      "  Font.Name = 'Arial'",
      "  Font.Size = 10",
      "  object Button1: TWidget",
      "    Anchors = [akLeft, akRight]",
      "  end",
      "end",
  };
  EXPECT_EQ(TebCodeSite::ComponentTextLines(form), expected);

  TRecordingCodeSite cs;
  cs.SendStream("Form", &form);
  ASSERT_EQ(cs.Packets.size(), 1u);
  EXPECT_EQ(cs.Last().MsgContent, 5);
  EXPECT_EQ(cs.Last().TypeName, "ComponentAsText");
  EXPECT_EQ(cs.Last().Data.substr(0, 23), "object Form1: TWidget\r\n");
}

// The values depend on the machine, so the test fixes the names and their order and checks the
// format of a few values.
TEST(TebCodeSiteDumps, ListsMemoryStatus) {
  const std::vector<std::string> lines = TebCodeSite::MemoryStatusLines();
  const std::vector<std::string> names = {"Global Memory Status",
                                          "--------------------",
                                          "Memory Load",
                                          "Total Physical Memory",
                                          "Avail Physical Memory",
                                          "Total Page File",
                                          "Avail Page File",
                                          "Total Virtual Memory",
                                          "Avail Virtual Memory",
                                          "",
                                          "Heap Status",
                                          "-----------",
                                          "Total Address Space",
                                          "Total Uncommitted",
                                          "Total Committed",
                                          "Total Allocated",
                                          "TotalFree",
                                          "FreeSmall",
                                          "FreeBig",
                                          "Unused",
                                          "Overhead",
                                          "Heap Error Code",
                                          "",
                                          "FastMM Memory Manager Usage Summary",
                                          "-----------------------------------",
                                          "AllocatedBytes",
                                          "OverheadBytes",
                                          "EfficiencyPercentage",
                                          ""};
  // Has to stop the test on a mismatch, because the loop indexes both lists by the same position.
  ASSERT_EQ(lines.size(), names.size());
  for (std::size_t index = 0; index < names.size(); ++index) {
    SCOPED_TRACE(names[index]);
    // Each line is "name=value". Titles, rulers and blank separators follow the same form with an
    // empty value, so a blank separator is a lone "=".
    EXPECT_EQ(lines[index].substr(0, lines[index].find('=')), names[index]);
    EXPECT_NE(lines[index].find('='), std::string::npos);
  }
  EXPECT_EQ(lines[0], "Global Memory Status=");
  EXPECT_EQ(lines[9], "=");
  EXPECT_EQ(lines[2].back(), '%');
  const std::string total = lines[3].substr(lines[3].find('=') + 1);
  // The separators must go before parsing. A value that still cannot be parsed becomes 0 and fails
  // the comparison.
  EXPECT_GT(StrToInt64Def(StringReplace(total, ",", "", rfReplaceAll), 0), 0);
  EXPECT_NE(total.find(','), std::string::npos);  // thousands separators

  TRecordingCodeSite cs;
  cs.SendMemoryStatus();
  ASSERT_EQ(cs.Packets.size(), 1u);
  EXPECT_EQ(cs.Last().MsgText, "Memory Status");
  EXPECT_EQ(cs.Last().MsgContent, 20);
  EXPECT_EQ(cs.Last().Data.substr(0, 23), "Global Memory Status=\r\n");
}

}  // namespace
}  // namespace halyard
