/*
 * Binds a loopback UDP socket and answers DNS queries on a background thread until destruction.
 * Run takes one datagram at a time: it records the question, looks up the script under the
 * lower-case name and type, and sends what BuildReply composes, if anything. Script and Questions
 * may be called while Run works, so FLock guards both containers; Run releases it before calling
 * BuildReply, which takes it again.
 */
#include "support/net/FakeDnsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace halyard::testnet {

namespace {

constexpr std::size_t kHeader = 12;
// Run looks at FStop between polls, so this wait also bounds how long an idle server holds up its
// destructor.
constexpr int kPollMs = 50;

std::string LowerName(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

std::string Key(const std::string& name, std::uint16_t type) {
  return LowerName(name) + "/" + std::to_string(type);
}

void PutWord(std::string& out, unsigned value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

std::string Labels(const std::string& name) {
  std::string out;
  std::stringstream parts(name);
  std::string label;
  while (std::getline(parts, label, '.')) {
    // Empty parts are skipped, so "example.org." and "example.org" give the same labels, and an
    // empty name gives none.
    if (label.empty()) continue;
    out += static_cast<char>(label.size());
    out += label;
  }
  return out;
}

// `name` in wire form; with `question` given, a name equal to it or ending in "." and it points
// to the question at offset 12.
std::string WireName(const std::string& name, const std::string* question) {
  const std::string pointer("\xC0\x0C", 2);
  if (question != nullptr && !question->empty()) {
    if (LowerName(name) == LowerName(*question)) return pointer;
    const std::string suffix = "." + LowerName(*question);
    const std::string lower = LowerName(name);
    // With the question "example.org", "mail.example.org" keeps "mail" as a label and the pointer
    // stands for the rest. A pointer ends a name, so no zero byte follows it.
    if (lower.size() > suffix.size() &&
        lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
      return Labels(name.substr(0, name.size() - suffix.size())) + pointer;
  }
  return Labels(name) + std::string(1, '\0');
}

// The question's name and type read from a query; false when it does not read.
bool ReadQuestion(const std::string& query, std::string& name, std::uint16_t& type,
                  std::size_t& end) {
  std::size_t position = kHeader;
  name.clear();
  while (position < query.size()) {
    const auto length = static_cast<unsigned char>(query[position]);
    if (length == 0) break;
    // Lengths above 63 are not plain labels, so such a query is refused. The second test keeps the
    // label within the datagram.
    if (length > 63 || position + 1 + length > query.size()) return false;
    if (!name.empty()) name += '.';
    name += query.substr(position + 1, length);
    position += 1 + length;
  }
  // The zero byte, two type bytes and two class bytes must all be there. For "a.bc" the zero byte
  // is at 12 + 2 + 3 = 17, the type at 18 and `end` is 22.
  if (position + 5 > query.size()) return false;
  type = static_cast<std::uint16_t>(static_cast<unsigned char>(query[position + 1]) << 8 |
                                    static_cast<unsigned char>(query[position + 2]));
  end = position + 5;
  return true;
}

}  // namespace

TFakeDnsServer::TFakeDnsServer() {
  FSocket.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!FSocket) throw std::runtime_error("fake DNS server: socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("fake DNS server: bind");
  // The address was bound with port 0, so the system chose a free port; getsockname tells which.
  socklen_t length = sizeof address;
  ::getsockname(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), &length);
  FPort = ntohs(address.sin_port);
  // Started last, because Run uses the bound socket at once.
  FThread = std::thread([this] { Run(); });
}

TFakeDnsServer::~TFakeDnsServer() {
  FStop = true;
  // Run uses the members, so it must have returned before they are destroyed.
  if (FThread.joinable()) FThread.join();
}

std::string TFakeDnsServer::Entry() const {
  return "127.0.0.1:" + std::to_string(FPort);
}

void TFakeDnsServer::Script(const std::string& name, std::uint16_t type, TFakeDnsReply reply) {
  std::lock_guard<std::mutex> guard(FLock);
  FScripts[Key(name, type)] = std::move(reply);
}

std::vector<std::string> TFakeDnsServer::Questions() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FQuestions;
}

std::string TFakeDnsServer::BuildReply(const std::string& query, bool wrongId) {
  std::string name;
  std::uint16_t type = 0;
  std::size_t questionEnd = 0;
  // A query that does not read gets no reply: Run sends nothing for an empty string.
  if (query.size() < kHeader || !ReadQuestion(query, name, type, questionEnd)) return std::string();
  TFakeDnsReply script;
  bool scripted = false;
  {
    std::lock_guard<std::mutex> guard(FLock);
    auto found = FScripts.find(Key(name, type));
    if (found != FScripts.end()) {
      script = found->second;
      scripted = true;
    }
  }
  unsigned id = static_cast<unsigned char>(query[0]) << 8 | static_cast<unsigned char>(query[1]);
  if (wrongId) id = (id + 1) & 0xFFFF;
  std::string reply;
  PutWord(reply, id);
  if (!script.RawAfterId.empty()) return reply + script.RawAfterId;
  PutWord(reply, 0x8180 | (scripted ? 0 : 3));  // QR, RD, RA; rcode 3 when unknown
  PutWord(reply, 1);
  PutWord(reply, static_cast<unsigned>(script.Answers.size()));
  PutWord(reply, 0);
  PutWord(reply, 0);
  // The question goes back byte for byte, straight after the 12 header bytes; the compression
  // pointer relies on this place.
  reply += query.substr(kHeader, questionEnd - kHeader);
  const std::string* question = script.Compress ? &name : nullptr;
  for (const TFakeDnsRecord& record : script.Answers) {
    reply += WireName(record.Name, question);
    PutWord(reply, record.Type);
    PutWord(reply, 1);
    reply += std::string("\0\0\x0E\x10", 4);  // TTL 3600
    std::string data;
    if (record.Type == 1) {
      in_addr address{};
      ::inet_pton(AF_INET, wrongId ? "198.51.100.99" : record.Data.c_str(), &address);
      data.assign(reinterpret_cast<const char*>(&address), 4);
    } else if (record.Type == 15) {
      std::istringstream fields(record.Data);
      unsigned preference = 0;
      std::string exchange;
      fields >> preference >> exchange;
      PutWord(data, preference);
      data += WireName(exchange, question);
    } else {
      data = record.Data;
    }
    // The length is taken after the data is built because compression changes it: "10
    // mail.example.org" takes 2 + 18 = 20 bytes, or 2 + 5 + 2 = 9 when the question is
    // "example.org".
    PutWord(reply, static_cast<unsigned>(data.size()));
    reply += data;
  }
  return reply;
}

void TFakeDnsServer::Run() {
  char buffer[4096];
  while (!FStop) {
    pollfd waiting{FSocket.Get(), POLLIN, 0};
    if (::poll(&waiting, 1, kPollMs) <= 0) continue;
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t received = ::recvfrom(FSocket.Get(), buffer, sizeof buffer, 0,
                                        reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received <= 0) continue;
    const std::string query(buffer, static_cast<std::size_t>(received));
    std::string name;
    std::uint16_t type = 0;
    std::size_t end = 0;
    // Recorded before the silence checks, so Questions also lists those left unanswered.
    if (ReadQuestion(query, name, type, end)) {
      std::lock_guard<std::mutex> guard(FLock);
      FQuestions.push_back(LowerName(name) + "/" + std::to_string(type));
    }
    if (FSilent) continue;
    TFakeDnsReply script;
    {
      std::lock_guard<std::mutex> guard(FLock);
      auto found = FScripts.find(Key(name, type));
      if (found != FScripts.end()) script = found->second;
    }
    if (script.Silent) continue;
    auto send = [&](const std::string& reply) {
      if (!reply.empty())
        ::sendto(FSocket.Get(), reply.data(), reply.size(), 0,
                 reinterpret_cast<sockaddr*>(&from), fromLength);
    };
    if (script.WrongIdFirst) send(BuildReply(query, true));
    send(BuildReply(query, false));
  }
}

}  // namespace halyard::testnet
