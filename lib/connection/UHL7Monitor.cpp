/*
 * Keeps a trimmed in-memory list of HL7 exchanges and tells the status manager when a set is added
 * or answered. A sender hands in its request, gets a token back and later passes that token with
 * the response; token 0 means nothing was recorded. The monitor's lock guards the list, while each
 * message set has a lock of its own, so a set is filled or decoded without holding up the list. An
 * encoded request is stored as bytes and turned into text when it is read. One monitor, made on
 * first use, serves the whole process.
 */
#include "connection/UHL7Monitor.h"

#include <algorithm>
#include <atomic>

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/Utf8.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kLogRequest = "HL7 Message Request (Token:%d)";
constexpr const char* kLogResponse = "HL7 Message Response (Token:%d)";
constexpr const char* kExceptionResponse =
    "Exception Raised\r\nException Classname:   %s\r\nException Message:   %s\r\n\r\n"
    "Response: \r\n\r\n";
constexpr const char* kExpiredRequest = "Message Expired from cache";
constexpr const char* kExpiredResponse = "Response expired from Cache";
// A trim removes at most this many sets at once.
constexpr int kMaxTrim = 26;

// The text of encoded bytes. What is not an HL7 message (a server's error page, a cut-off
// reply) is still shown: as UTF-8 when it is that, else in the system code page. The monitor
// never fails a sender or the window that reads it.
std::string EncodedToText(const THL7EncodedData& encoded) {
  try {
    return THL7Message::ConvertFromTHL7EncodedDataToString(encoded, std::nullopt, false);
  } catch (const Exception&) {
    return Utf8IsValid(encoded) ? encoded : DecodeText(encoded, teANSI);
  }
}

constexpr const char* kMaskedRequestValue = "<<masked>>";
constexpr const char* kSecretSPRParameters[] = {"Password"};

// SPR-4 of one SPR line with the secret parameters' values masked; `component` and `repetition`
// are the message's separators.
std::string MaskSPRLine(const std::string& line, char component, char repetition) {
  // The character after the segment name is the field separator; the caller has checked that the
  // line is longer than 3.
  const char field = line[3];
  std::size_t start = 0;
  // Steps to the fourth separator. In "SPR|1|Q|R|user^ann~Password^pw" start goes 3, 5, 7, 9, and
  // SPR-4 begins at 10. The npos test stops a short line from wrapping round to 0 and being
  // searched again.
  for (int bar = 0; bar < 4 && start != std::string::npos; ++bar)
    start = line.find(field, start + 1);
  if (start == std::string::npos) return line;
  ++start;
  // When SPR-4 is the last field no separator follows, so the end of the line closes it.
  const std::size_t end = std::min(line.find(field, start), line.size());
  std::string masked = line.substr(0, start);
  std::size_t at = start;
  // With <= an empty last repetition still gets its pass, and the loop ends because at becomes end
  // + 1. The example above comes out as "user^ann~Password^<<masked>>".
  while (at <= end) {
    const std::size_t next = std::min(line.find(repetition, at), end);
    std::string param = line.substr(at, next - at);
    const std::size_t split = param.find(component);
    for (const char* secret : kSecretSPRParameters)
      if (split != std::string::npos && param.compare(0, split, secret) == 0)
        param = param.substr(0, split + 1) + kMaskedRequestValue;
    masked += param;
    if (next < end) masked += repetition;
    at = next + 1;
  }
  return masked + line.substr(end);
}

std::atomic<THL7MonitorToken> gLastToken{0};

// A new set's identity: counted up from 1, so never 0 and never given twice.
THL7MonitorToken NewToken() {
  // Relaxed order is enough: the counter only has to give distinct numbers and publishes no other
  // data.
  return gLastToken.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Writes the text as it is given, so a request has to be masked before it gets here. Without a
// framework log it does nothing.
void LogTraffic(const std::string& fmt, THL7MonitorToken token, const std::string& text) {
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(llDebug, fmt, {static_cast<std::int64_t>(token)}, text);
}

}  // namespace

// Copies the request line by line and changes nothing but the secret values in SPR lines. An MSH
// line sets the separators for the lines after it; until one is met, ^ and ~ apply.
std::string MaskHL7RequestSecrets(const std::string& request) {
  if (request.find("SPR") == std::string::npos) return request;
  char component = '^';
  char repetition = '~';
  std::string masked;
  std::size_t at = 0;
  while (at < request.size()) {
    // CR and LF each end a line, so CR LF gives an empty line in between; both characters are
    // copied back below and the line ends stay as they were.
    std::size_t end = request.find_first_of("\r\n", at);
    if (end == std::string::npos) end = request.size();
    std::string line = request.substr(at, end - at);
    // In "MSH|^~\&" index 4 is the component and index 5 the repetition separator, hence the
    // length test before reading them.
    if (line.size() > 5 && line.compare(0, 3, "MSH") == 0) {
      component = line[4];
      repetition = line[5];
    } else if (line.size() > 3 && line.compare(0, 3, "SPR") == 0) {
      line = MaskSPRLine(line, component, repetition);
    }
    masked += line;
    if (end < request.size()) masked += request[end];
    at = end + 1;
  }
  return masked;
}

// ---------------------------------------------------------------------------------------------
// THL7MessageSet

std::int32_t THL7MessageSet::MessageID() {
  std::lock_guard<std::mutex> guard(FLock);
  return FMessageID;
}

// Text wins over encoded bytes, and empty text counts as not set. The bytes are copied under the
// lock and decoded after it is released, so a slow conversion does not block the setters.
std::string THL7MessageSet::Request() {
  THL7EncodedData encoded;
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (!FRequest.empty()) return FRequest;
    encoded = FRequestEncoded;
  }
  return EncodedToText(encoded);
}

THL7EncodedData THL7MessageSet::RequestEncoded() {
  std::lock_guard<std::mutex> guard(FLock);
  return FRequestEncoded;
}

// Same order as Request: text stored for a failed exchange therefore hides encoded bytes stored
// earlier.
std::string THL7MessageSet::Response() {
  THL7EncodedData encoded;
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (!FResponse.empty()) return FResponse;
    encoded = FResponseEncoded;
  }
  return EncodedToText(encoded);
}

THL7EncodedData THL7MessageSet::ResponseEncoded() {
  std::lock_guard<std::mutex> guard(FLock);
  return FResponseEncoded;
}

void THL7MessageSet::SetMessageID(std::int32_t value) {
  std::lock_guard<std::mutex> guard(FLock);
  FMessageID = value;
}

void THL7MessageSet::SetRequest(const std::string& value) {
  std::lock_guard<std::mutex> guard(FLock);
  FRequest = value;
}

void THL7MessageSet::SetRequestEncoded(const THL7EncodedData& value) {
  std::lock_guard<std::mutex> guard(FLock);
  FRequestEncoded = value;
}

void THL7MessageSet::SetResponse(const std::string& value) {
  std::lock_guard<std::mutex> guard(FLock);
  FResponse = value;
}

void THL7MessageSet::SetResponseEncoded(const THL7EncodedData& value) {
  std::lock_guard<std::mutex> guard(FLock);
  FResponseEncoded = value;
}

// ---------------------------------------------------------------------------------------------
// THL7Monitor

THL7Monitor::THL7Monitor() {
  // One shared placeholder, handed out for every index past the end of the list; its ID of -1 sets
  // it apart from recorded sets, which are numbered from 1.
  auto invalid = MakeRef<THL7MessageSet>();
  invalid->SetMessageID(-1);
  invalid->SetRequest(kExpiredRequest);
  invalid->SetResponse(kExpiredResponse);
  FInvalidSet = invalid;
}

THL7Monitor::~THL7Monitor() = default;

bool THL7Monitor::Active() {
  std::lock_guard<std::mutex> guard(FLock);
  return FActive;
}

void THL7Monitor::SetActive(bool value) {
  std::lock_guard<std::mutex> guard(FLock);
  FActive = value;
}

int THL7Monitor::MaximumMessageCount() {
  std::lock_guard<std::mutex> guard(FLock);
  return FMaximumMessageCount;
}

// Trims nothing itself; a lower limit takes effect when the next message is recorded.
void THL7Monitor::SetMaximumMessageCount(int value) {
  std::lock_guard<std::mutex> guard(FLock);
  FMaximumMessageCount = value;
}

int THL7Monitor::Count() {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(FMessageList.size());
}

// A response whose request was cleared finds no set and is dropped by Answer.
void THL7Monitor::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FMessageList.clear();
}

// A negative index raises, but one past the end yields the placeholder, because a trim or Clear
// can shorten the list between a caller learning a position and asking for it.
TRef<IHL7MessageSet> THL7Monitor::GetMessageSet(int index) {
  if (index < 0) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  std::lock_guard<std::mutex> guard(FLock);
  if (index < static_cast<int>(FMessageList.size()))
    return FMessageList[static_cast<std::size_t>(index)].Set;
  return FInvalidSet;
}

THL7MonitorToken THL7Monitor::SendingMessage(const std::string& message) {
  // 0 is never a real token, so a response that comes back with it matches no set.
  if (!Active()) return 0;
  // The masked copy is what goes to both the log and the list.
  const std::string shown = MaskHL7RequestSecrets(message);
  auto set = MakeRef<THL7MessageSet>();
  set->SetRequest(shown);
  const THL7MonitorToken token = NewToken();
  LogTraffic(kLogRequest, token, shown);
  return Record(token, set);
}

THL7MonitorToken THL7Monitor::SendingMessage(TStream& messageStream) {
  // Tested before the stream is read, so an inactive monitor leaves it untouched.
  if (!Active()) return 0;
  return SendingMessage(StreamToString(messageStream));
}

THL7MonitorToken THL7Monitor::SendingMessage(const std::string& messageFmt,
                                             const TArgs& messageArgs) {
  if (!Active()) return 0;
  auto set = MakeRef<THL7MessageSet>();
  set->SetRequest(Format(messageFmt, messageArgs));
  const THL7MonitorToken token = NewToken();
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(llDebug, kLogRequest, {static_cast<std::int64_t>(token)}, messageFmt,
                    messageArgs);
  return Record(token, set);
}

// Keeps the masked bytes for later decoding and, unlike the text overloads, writes nothing to the
// log.
THL7MonitorToken THL7Monitor::SendingMessageEncoded(const THL7EncodedData& message) {
  if (!Active()) return 0;
  auto set = MakeRef<THL7MessageSet>();
  set->SetRequestEncoded(MaskHL7RequestSecrets(message));
  return Record(NewToken(), set);
}

THL7MonitorToken THL7Monitor::Record(THL7MonitorToken token, const TRef<IHL7MessageSet>& set) {
  // The set shows the token cast to 32 bits; Answer matches on the token stored beside the set in
  // the list.
  set->SetMessageID(static_cast<std::int32_t>(token));
  int position = 0;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FMessageList.push_back({token, set});
    position = static_cast<int>(FMessageList.size()) - 1;
  }
  // Raised with the lock released, since FLock is not re-entrant and a handler that reads the
  // monitor on this thread would block for ever. It comes before this call's own trim, which
  // shifts positions.
  RaiseStatusEvent(position);
  // The whole trim happens under the lock, so two trims never interleave and a response always
  // finds either the kept set or nothing.
  std::lock_guard<std::mutex> guard(FLock);
  const int kept = static_cast<int>(FMessageList.size());
  // Removes the oldest half, rounded up, but no more than kMaxTrim. With a limit of 10, 11 sets
  // lose 6 and keep 5; with a limit of 100, 101 lose 26 and keep 75. Trimming in blocks spares an
  // erase on every message. With a limit of 0 the new set itself goes, and its token then finds
  // nothing.
  if (kept > FMaximumMessageCount) {
    int removed = 0;
    while (kept - removed > removed && removed < kMaxTrim) ++removed;
    FMessageList.erase(FMessageList.begin(), FMessageList.begin() + removed);
  }
  return token;
}

void THL7Monitor::AddingResponse(THL7MonitorToken token, const std::string& message,
                                 const Exception* e) {
  // Activity is tested again here, so a response is dropped if the monitor was switched off after
  // its request was recorded.
  if (!Active()) return;
  // Logged before the set is looked up, so the log also gets responses whose request has been
  // trimmed.
  LogTraffic(kLogResponse, token, message);
  Answer(token, message, nullptr, e);
}

void THL7Monitor::AddingResponse(THL7MonitorToken token, TStream& messageStream,
                                 const Exception* e) {
  if (!Active()) return;
  AddingResponse(token, StreamToString(messageStream), e);
}

void THL7Monitor::AddingResponseEncoded(THL7MonitorToken token, const THL7EncodedData& message,
                                        const Exception* e) {
  if (!Active()) return;
  Answer(token, std::string(), &message, e);
}

// Stores a response in the set with this token. A non-null encoded takes the place of text, and a
// non-null e turns the response into a text report.
void THL7Monitor::Answer(THL7MonitorToken token, const std::string& text,
                         const THL7EncodedData* encoded, const Exception* e) {
  TRef<IHL7MessageSet> set;
  int position = -1;
  {
    std::lock_guard<std::mutex> guard(FLock);
    for (std::size_t i = 0; i < FMessageList.size(); ++i) {
      if (FMessageList[i].Token == token) {
        set = FMessageList[i].Set;
        position = static_cast<int>(i);
        break;
      }
    }
  }
  // Not kept (never recorded, or trimmed away).
  if (!set) return;
  // The reference taken under the lock keeps this very set, whatever appends and trims do now.
  if (e != nullptr) {
    std::string response = Format(kExceptionResponse, {e->ClassName(), e->Message()});
    // Appended after formatting, so percent signs in the response are not read as format
    // specifiers. Encoded bytes are decoded now because the report is stored as text.
    response += encoded != nullptr ? EncodedToText(*encoded) : text;
    set->SetResponse(response);
  } else if (encoded != nullptr) {
    set->SetResponseEncoded(*encoded);
  } else {
    set->SetResponse(text);
  }
  // The position was read under the lock and may be out of date if a trim has run since.
  RaiseStatusEvent(position);
}

void THL7Monitor::RaiseStatusEvent(int position) {
  TRef<IStatusManager> manager;
  try {
    manager = Framework()->StatusManager();
  } catch (const EFrameworkShutdown&) {
    return;  // no framework, so no window to refresh
  }
  if (manager) manager->TriggerStatusEvent(kHL7MonitorStatusEvent, std::string(), position, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The process's monitor

namespace {

TebCreationLock gMonitorLock;
std::atomic<IHL7Monitor*> gMonitor{nullptr};

// Owns the monitor until the end of the process; forgets the fast-path pointer first.
struct TMonitorHolder {
  TRef<IHL7Monitor> Monitor;
  ~TMonitorHolder() { gMonitor.store(nullptr, std::memory_order_release); }
};

TMonitorHolder& MonitorHolder() {
  static TMonitorHolder holder;
  return holder;
}

}  // namespace

TRef<IHL7Monitor> GetHL7Monitor() {
  // Fast path without the lock: acquire pairs with the release store below, so a thread that sees
  // the pointer also sees the finished monitor.
  IHL7Monitor* monitor = gMonitor.load(std::memory_order_acquire);
  if (monitor == nullptr) {
    TCreationLockGuard guard(gMonitorLock);
    // Read again under the lock, as another thread may have made the monitor while this one
    // waited; without this a second one would replace it.
    monitor = gMonitor.load(std::memory_order_acquire);
    if (monitor == nullptr) {
      TMonitorHolder& holder = MonitorHolder();
      holder.Monitor = MakeRef<THL7Monitor>();
      monitor = holder.Monitor.get();
      // Published last, once the holder owns the monitor and keeps the raw pointer valid.
      gMonitor.store(monitor, std::memory_order_release);
    }
  }
  return TRef<IHL7Monitor>(monitor);
}

TRef<IHL7Monitor> NilHL7Monitor() {
  return nullptr;
}

}  // namespace halyard
