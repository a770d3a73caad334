// The log packet: what one logging call produces, the widths of its text fields in the classic
// fixed-layout record, and the session id as records carry it.
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "core/Graphics.h"

namespace halyard {

// What one logging call produces. Texts are UTF-8 and already cut to the widths of the classic
// fixed-layout packet; the byte counts are those of that packet's UTF-16 text area.
struct TCodeSitePacket {
  int MsgType = 0;
  int MsgContent = 0;
  TTimeStamp TimeStamp;
  int TimeBias = 0;
  std::int32_t MsgTextBytes = 0;
  std::int32_t DataBytes = 0;
  std::uint32_t ProcessID = 0;
  std::uint32_t ThreadID = 0;
  std::string DispatchID;
  std::string ComputerName;
  std::string AppName;
  std::string Category;
  TColor CategoryColor = clWindow;
  std::string TypeName;
  std::string RequestID;
  std::string CorrelationID;
  std::string SessionID;
  std::string Actor;
  std::string MsgText;  // without a trailing CR LF
  std::string Data;
};

// Widths of the packet's text fields in characters (one less than the classic arrays).
inline constexpr int kPacketDispatchIDChars = 41;
inline constexpr int kPacketComputerNameChars = 15;
inline constexpr int kPacketAppNameChars = 40;
inline constexpr int kPacketCategoryChars = 40;
inline constexpr int kPacketTypeNameChars = 40;
inline constexpr int kPacketIdChars = 40;  // request, correlation and session ids
inline constexpr int kPacketActorChars = 80;
// The fixed part of the classic packet plus its six trailing zero bytes.
inline constexpr std::int64_t kPacketOverhead = 816;
// Message texts on the paths that go through the message buffer hold at most this many
// characters.
inline constexpr int kMessageBufferChars = 255;

// The session id as a log record carries it: a login session id can serve as a bearer token, so
// records carry "#" and the first 16 hexadecimal digits of its MD5 digest; empty stays empty.
std::string LogSafeSessionID(const std::string& sessionId);

}  // namespace halyard
