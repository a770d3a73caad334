// A DNS responder on UDP 127.0.0.1 for the resolver tests: answers each question from a script
// (A and MX records, names compressed against the question, a reply with a wrong ID first, raw
// reply bytes, or no reply at all) and records the questions it was asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ScopedFd.h"

namespace halyard::testnet {

// One answer record. Data is the dotted address for type 1 and "<preference> <exchange>" for
// type 15.
struct TFakeDnsRecord {
  std::string Name;
  std::uint16_t Type = 1;
  std::string Data;
};

struct TFakeDnsReply {
  std::vector<TFakeDnsRecord> Answers;
  // Owner names equal to the question, and exchange names ending in it, point into the question.
  bool Compress = false;
  // A reply with another ID (and an answer of 198.51.100.99 where the script has A records) goes
  // out before the real one.
  bool WrongIdFirst = false;
  // No reply at all.
  bool Silent = false;
  // Sent as they stand after the query's ID (replaces the built reply when not empty).
  std::string RawAfterId;
};

class TFakeDnsServer {
 public:
  TFakeDnsServer();
  ~TFakeDnsServer();
  TFakeDnsServer(const TFakeDnsServer&) = delete;
  TFakeDnsServer& operator=(const TFakeDnsServer&) = delete;

  int Port() const { return FPort; }
  // "127.0.0.1:<port>".
  std::string Entry() const;
  // The reply to questions for `name` (letter case ignored) of `type`. Unscripted questions get
  // a reply without answers and rcode 3.
  void Script(const std::string& name, std::uint16_t type, TFakeDnsReply reply);
  // Answers nothing at all while set.
  void SetSilent(bool silent) { FSilent = silent; }
  // The questions received, as "<name>/<type>".
  std::vector<std::string> Questions() const;

 private:
  void Run();
  std::string BuildReply(const std::string& query, bool wrongId);

  TScopedFd FSocket;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FSilent{false};
  mutable std::mutex FLock;
  std::map<std::string, TFakeDnsReply> FScripts;
  std::vector<std::string> FQuestions;
  std::thread FThread;
};

}  // namespace halyard::testnet
