// The logging API object: turns typed values, method entries, check points and structured dumps
// into log packets, stamps them with who, where and when, and hands them to WritePacket, which a
// log file writer overrides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/Graphics.h"
#include "core/Streams.h"
#include "core/TypInfo.h"
#include "core/VarRec.h"
#include "core/Variant.h"
#include "core/ebLogIntf.h"
#include "logging/ebCodeSitePacket.h"

namespace halyard {

class TStringList;

// ---------------------------------------------------------------------------------------------
// The logging API object

// Turns typed values into log packets. One object is used by one thread at a time; nothing in it
// is locked. Every send operation returns at once when Enabled is false.
class TebCodeSite : public TComponent {
 public:
  explicit TebCodeSite(TComponent* owner = nullptr);
  ~TebCodeSite() override;

  // -- Published properties
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  const std::string& Category() const { return FCategory; }
  void SetCategory(const std::string& value) { FCategory = value; }
  TColor CategoryColor() const { return FCategoryColor; }
  void SetCategoryColor(TColor value) { FCategoryColor = value; }
  // Empty: the short date and the long time, the time left out at exactly midnight.
  const std::string& DateTimeFormat() const { return FDateTimeFormat; }
  void SetDateTimeFormat(const std::string& value) { FDateTimeFormat = value; }
  const std::string& HexNumPrefix() const { return FHexNumPrefix; }
  void SetHexNumPrefix(const std::string& value) { FHexNumPrefix = value; }
  int HexViewWidth() const { return FHexViewWidth; }
  void SetHexViewWidth(int value) { FHexViewWidth = value; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char value) { FQuoteChar = value; }

  // -- Per-message properties, set by the log writer thread before each call
  const std::string& Actor() const { return FActor; }
  void SetActor(const std::string& value) { FActor = value; }
  const std::string& CorrelationId() const { return FCorrelationId; }
  void SetCorrelationId(const std::string& value) { FCorrelationId = value; }
  const std::string& RequestId() const { return FRequestId; }
  void SetRequestId(const std::string& value) { FRequestId = value; }
  const std::string& SessionID() const { return FSessionID; }
  void SetSessionID(const std::string& value) { FSessionID = value; }
  std::uint32_t ThreadID() const { return FThreadID; }
  void SetThreadID(std::uint32_t value) { FThreadID = value; }
  const TTimeStamp& TimeStamp() const { return FTimeStamp; }
  void SetTimeStamp(const TTimeStamp& value) { FTimeStamp = value; }

  const std::string& ComputerName() const { return FComputerName; }
  const std::string& AppName() const { return FAppName; }
  int TimeBias() const { return FTimeBias; }
  int CheckPointCounter() const { return FCheckPoint; }

  // -- Packet building
  virtual TTimeStamp PacketTimeStamp();
  virtual std::uint32_t PacketProcessID();
  virtual std::uint32_t PacketThreadID();
  // The machine's name; empty when it cannot be read.
  virtual std::string DefaultComputerName();
  // The program file's name without folder and extension, cut to 40 characters.
  virtual std::string DefaultAppName();
  // Receives each finished packet; here it does nothing and returns 0.
  virtual int WritePacket(int msgType, std::int64_t size, const TCodeSitePacket& packet);
  // Builds one packet and passes it to WritePacket; returns what WritePacket returned. Raises
  // ERangeError for a data text of 2^30 UTF-16 units or more.
  virtual int SendPacket(int msgType, int msgContent, const std::string& msg,
                         const std::string& data, const std::string& typeName);
  // The classic packet size: 816 bytes plus the UTF-16 bytes of message and data.
  static std::int64_t PacketSize(const TCodeSitePacket& packet);

  // -- Plain messages
  void SendMsg(const std::string& msg);
  void SendMsg(int msgType, const std::string& msg);
  void SendMsgEx(int msgType, const std::string& msg) { SendMsg(msgType, msg); }
  void SendFmtMsg(const std::string& fmt, const TArgs& args);
  void SendFmtMsg(int msgType, const std::string& fmt, const TArgs& args);
  void SendFmtMsgEx(int msgType, const std::string& fmt, const TArgs& args) {
    SendFmtMsg(msgType, fmt, args);
  }
  void SendError(const std::string& msg);
  void SendFmtError(const std::string& fmt, const TArgs& args);
  void SendWarning(const std::string& msg);
  void SendFmtWarning(const std::string& fmt, const TArgs& args);
  void SendNote(const std::string& msg);
  void SendFmtNote(const std::string& fmt, const TArgs& args);

  // -- The Send overloads choose the family by the value's type
  void Send(const std::string& msg);
  void Send(int msgType, const std::string& msg);
  void Send(const std::string& msg, bool value);
  void Send(int msgType, const std::string& msg, bool value);
  void Send(const std::string& msg, int value);
  void Send(int msgType, const std::string& msg, int value);
  void Send(const std::string& msg, double value);
  void Send(int msgType, const std::string& msg, double value);
  void Send(const std::string& msg, const std::string& value);
  void Send(int msgType, const std::string& msg, const std::string& value);
  void Send(const std::string& msg, const char* value);
  void Send(int msgType, const std::string& msg, const char* value);
  void Send(const std::string& msg, const TStringList& list);
  void Send(int msgType, const std::string& msg, const TStringList& list);

  // -- Typed values; the forms with a message type first send with that type, the others with 0
  void SendAssigned(const std::string& msg, bool assigned);
  void SendAssigned(int msgType, const std::string& msg, bool assigned);
  void SendBoolean(const std::string& msg, bool value);
  void SendBoolean(int msgType, const std::string& msg, bool value);
  // The character passes through the ANSI code page: one outside it shows as "?".
  void SendChar(const std::string& msg, char32_t value);
  void SendChar(int msgType, const std::string& msg, char32_t value);
  void SendCurrency(const std::string& msg, double value);
  void SendCurrency(int msgType, const std::string& msg, double value);
  void SendDateTime(const std::string& msg, TDateTime value);
  void SendDateTime(int msgType, const std::string& msg, TDateTime value);
  void SendDWord(const std::string& msg, std::uint32_t value);
  void SendDWord(int msgType, const std::string& msg, std::uint32_t value);
  // A value outside the enumeration shows as its decimal number.
  void SendEnum(const std::string& msg, const TEnumTypeInfo& type, int value);
  void SendEnum(int msgType, const std::string& msg, const TEnumTypeInfo& type, int value);
  void SendFloat(const std::string& msg, double value);
  void SendFloat(int msgType, const std::string& msg, double value);
  void SendInteger(const std::string& msg, int value);
  void SendInteger(int msgType, const std::string& msg, int value);
  void SendInt64(const std::string& msg, std::int64_t value);
  void SendInt64(int msgType, const std::string& msg, std::int64_t value);
  void SendNumAsHex(const std::string& msg, std::uint32_t value);
  void SendNumAsHex(int msgType, const std::string& msg, std::uint32_t value);
  void SendPointer(const std::string& msg, const void* value);
  void SendPointer(int msgType, const std::string& msg, const void* value);
  void SendPoint(const std::string& msg, const TPoint& value);
  void SendPoint(int msgType, const std::string& msg, const TPoint& value);
  void SendRect(const std::string& msg, const TRect& value);
  void SendRect(int msgType, const std::string& msg, const TRect& value);
  void SendString(const std::string& msg, const std::string& value);
  void SendString(int msgType, const std::string& msg, const std::string& value);
  void SendStringEx(int msgType, const std::string& msg, const std::string& value) {
    SendString(msgType, msg, value);
  }
  void SendPChar(const std::string& msg, const char* value);
  void SendPChar(int msgType, const std::string& msg, const char* value);
  void SendColor(const std::string& msg, TColor value);
  void SendColor(int msgType, const std::string& msg, TColor value);
  void SendStringList(const std::string& msg, const TStringList& list);
  void SendStringList(int msgType, const std::string& msg, const TStringList& list);
  void SendXMLData(const std::string& msg, const std::string& xmlData);
  void SendXMLData(int msgType, const std::string& msg, const std::string& xmlData);
  // `bitmapImage` is the bitmap's file image; null sends the error "Bitmap is Not Assigned".
  void SendBitmap(const std::string& msg, TStream* bitmapImage);
  void SendWinError(const std::string& msg, std::uint32_t lastError);
  void SendVariant(const std::string& msg, const TVariant& value);
  void SendVariant(int msgType, const std::string& msg, const TVariant& value);

  // The "Ex" names of the forms that take a message type first.
  void SendAssignedEx(int msgType, const std::string& msg, bool assigned) {
    SendAssigned(msgType, msg, assigned);
  }
  void SendBooleanEx(int msgType, const std::string& msg, bool value) {
    SendBoolean(msgType, msg, value);
  }
  void SendCharEx(int msgType, const std::string& msg, char32_t value) {
    SendChar(msgType, msg, value);
  }
  void SendCurrencyEx(int msgType, const std::string& msg, double value) {
    SendCurrency(msgType, msg, value);
  }
  void SendDateTimeEx(int msgType, const std::string& msg, TDateTime value) {
    SendDateTime(msgType, msg, value);
  }
  void SendDWordEx(int msgType, const std::string& msg, std::uint32_t value) {
    SendDWord(msgType, msg, value);
  }
  void SendEnumEx(int msgType, const std::string& msg, const TEnumTypeInfo& type, int value) {
    SendEnum(msgType, msg, type, value);
  }
  void SendFloatEx(int msgType, const std::string& msg, double value) {
    SendFloat(msgType, msg, value);
  }
  void SendIntegerEx(int msgType, const std::string& msg, int value) {
    SendInteger(msgType, msg, value);
  }
  void SendNumAsHexEx(int msgType, const std::string& msg, std::uint32_t value) {
    SendNumAsHex(msgType, msg, value);
  }
  void SendPointerEx(int msgType, const std::string& msg, const void* value) {
    SendPointer(msgType, msg, value);
  }
  void SendPointEx(int msgType, const std::string& msg, const TPoint& value) {
    SendPoint(msgType, msg, value);
  }
  void SendRectEx(int msgType, const std::string& msg, const TRect& value) {
    SendRect(msgType, msg, value);
  }
  void SendPCharEx(int msgType, const std::string& msg, const char* value) {
    SendPChar(msgType, msg, value);
  }
  void SendColorEx(int msgType, const std::string& msg, TColor value) {
    SendColor(msgType, msg, value);
  }
  void SendVariantEx(int msgType, const std::string& msg, const TVariant& value) {
    SendVariant(msgType, msg, value);
  }

  // -- Check points, separators, method entry and exceptions
  void AddCheckPoint();
  void ResetCheckPoint();
  void AddSeparator();
  void Clear();
  void Assert(bool expression, const std::string& msg);
  virtual void EnterMethod(const std::string& methodName);
  virtual void EnterMethod(const TObject* obj, const std::string& methodName);
  virtual void EnterMethod(const std::string& methodName, const std::string& fmt,
                           const TArgs& args);
  virtual void ExitMethod(const std::string& methodName);
  virtual void ExitMethod(const TObject* obj, const std::string& methodName);
  virtual void ExitMethod(const std::string& methodName, const std::string& fmt, const TArgs& args);
  // The exception being handled, described as the platform describes it, sent as an error.
  void SendException();
  // The same for `e`; usable as an application-wide exception handler.
  void ExceptionHandler(TObject* sender, const Exception& e);
  void SaveLogFile(const std::string& fileName);

  // -- Scratch-pad lines (type 14)
  void ScratchPad(int lineIndex, const std::string& msg);
  void FmtScratchPad(int lineIndex, const std::string& fmt, const TArgs& args);
  void WriteMsg(const std::string& lineId, const std::string& msg);
  void WriteFmtMsg(const std::string& lineId, const std::string& fmt, const TArgs& args);
  void WriteBoolean(const std::string& lineId, const std::string& msg, bool value);
  void WriteBoolean(const std::string& lineId, bool value);
  void WriteColor(const std::string& lineId, const std::string& msg, TColor value);
  void WriteColor(const std::string& lineId, TColor value);
  void WriteCurrency(const std::string& lineId, const std::string& msg, double value);
  void WriteCurrency(const std::string& lineId, double value);
  void WriteDateTime(const std::string& lineId, const std::string& msg, TDateTime value);
  void WriteDateTime(const std::string& lineId, TDateTime value);
  void WriteDWord(const std::string& lineId, const std::string& msg, std::uint32_t value);
  void WriteDWord(const std::string& lineId, std::uint32_t value);
  void WriteFloat(const std::string& lineId, const std::string& msg, double value);
  void WriteFloat(const std::string& lineId, double value);
  void WriteInteger(const std::string& lineId, const std::string& msg, int value);
  void WriteInteger(const std::string& lineId, int value);
  void WritePoint(const std::string& lineId, const std::string& msg, const TPoint& value);
  void WritePoint(const std::string& lineId, const TPoint& value);
  void WriteRect(const std::string& lineId, const std::string& msg, const TRect& value);
  void WriteRect(const std::string& lineId, const TRect& value);
  void WriteString(const std::string& lineId, const std::string& msg, const std::string& value);
  void WriteString(const std::string& lineId, const std::string& value);

  // -- Structured dumps
  // The object's published properties, one "name=value" line each (nested objects indented).
  virtual void SendObject(const std::string& msg, const TObject* obj);
  // The component in the text form of form files, owned components nested.
  void SendStream(const std::string& msg, const TComponent* obj);
  // Hex rows of HexViewWidth bytes from the stream's position (its start with `seekFromZero`);
  // a positive `sizeLimit` stops after the row that reaches that many bytes.
  void SendStreamAsHex(const std::string& msg, TStream& stream, bool seekFromZero,
                       std::int64_t sizeLimit);
  void SendMemoryAsHex(const std::string& msg, const void* buffer, std::int64_t size);
  void SendFileAsHex(const std::string& msg, const std::string& fileName, std::int64_t sizeLimit);
  // The file's lines; a byte-order mark selects the encoding, otherwise the ANSI code page.
  void SendTextFile(const std::string& msg, const std::string& fileName);
  // The system's and the heap's memory figures, as "name=value" lines.
  void SendMemoryStatus();

  // The hex rows of the dump, without sending them (also used by the dump operations).
  static std::vector<std::string> HexRows(TStream& stream, bool seekFromZero,
                                          std::int64_t sizeLimit, int width);
  // The property lines SendObject sends for an object with property information.
  static std::vector<std::string> PropertyLines(const IPublishedProperties& source);
  // The text form of a component.
  static std::vector<std::string> ComponentTextLines(const TComponent& component);
  // The lines SendMemoryStatus sends.
  static std::vector<std::string> MemoryStatusLines();

 protected:
  void SetComputerName(const std::string& value) { FComputerName = value; }
  void SetAppName(const std::string& value) { FAppName = value; }
  // `msg` with content 7 and no data.
  void SendText(int msgType, const std::string& msg, const std::string& typeName = "");
  // `msg` with content 6 and the lines, each followed by CR LF, as data.
  void SendLines(int msgType, const std::string& msg, const std::vector<std::string>& lines,
                 const std::string& typeName);

 private:
  // Formats, or sends the conversion error in place of the message and reports false.
  bool TryFormat(const std::string& fmt, const TArgs& args, std::string& result);
  std::string FormatDateTimeValue(TDateTime value) const;
  // As TryFormat, for a date-time value in DateTimeFormat.
  bool TryFormatDateTime(TDateTime value, std::string& result);
  std::string BooleanText(const std::string& msg, bool value) const;
  std::string ColorText(TColor value) const;
  std::string QuotedName(const std::string& fileName) const;

  bool FEnabled = true;
  std::string FCategory;
  TColor FCategoryColor = clWindow;
  std::string FDateTimeFormat;
  std::string FHexNumPrefix = "$";
  int FHexViewWidth = 8;
  char FQuoteChar = '\'';

  std::string FActor;
  std::string FCorrelationId;
  std::string FRequestId;
  std::string FSessionID;
  std::uint32_t FThreadID = 0;
  TTimeStamp FTimeStamp;

  std::string FDispatchID;
  std::string FComputerName;
  std::string FAppName;
  int FCheckPoint = 0;
  int FTimeBias = 0;
};

}  // namespace halyard
