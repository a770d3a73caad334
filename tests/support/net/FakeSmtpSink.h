// A fake SMTP server on the loopback: a multi-line greeting, HELO and EHLO, STARTTLS (or 454 when
// refused), per-recipient refusals, DATA with dot-unstuffing. Records every command and message.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/net/PeerServer.h"

namespace halyard::testnet {

struct TSmtpMessage {
  std::string Helo;  // the name given with HELO or EHLO
  std::string From;  // the MAIL FROM path without its brackets
  std::vector<std::string> Recipients;  // the accepted RCPT TO paths
  std::string Data;  // the message as sent, dot-unstuffed, without the final "."
  bool Tls = false;
};

class TFakeSmtpSink : public TPeerServer {
 public:
  // Offers STARTTLS with `tls` when given; without it STARTTLS is answered 454.
  explicit TFakeSmtpSink(TFamily family = TFamily::IPv4, const TTlsOptions* tls = nullptr,
                         std::chrono::milliseconds ioTimeout = std::chrono::milliseconds(5000));
  ~TFakeSmtpSink() override;

  // The greeting lines (sent as "220-" ... "220 "); default one line.
  void SetGreeting(std::vector<std::string> lines);
  // RCPT TO of `address` is answered with `reply` ("550 5.1.1 no such user").
  void RefuseRecipient(const std::string& address, const std::string& reply);
  // Before TLS, every command but EHLO, STARTTLS and QUIT is answered
  // "530 5.7.0 Must issue a STARTTLS command first" (HELO too), as RFC 3207 lets a server do.
  void RequireStartTLS() { FRequireStartTLS = true; }
  // EHLO is answered with `reply` ("502 5.5.2 Error: command not recognized"): a server of the
  // old protocol.
  void RefuseEhlo(const std::string& reply) { FEhloRefusal = reply; }

  std::vector<TSmtpMessage> Messages() const;
  std::vector<std::string> Commands() const;
  bool WaitForMessages(std::size_t count, std::chrono::milliseconds timeout) const;

 protected:
  void Serve(std::shared_ptr<TPeerStream> stream, int number) override;

 private:
  mutable std::mutex FLock;
  std::vector<std::string> FGreeting{"fake.smtp.sink ESMTP ready"};
  std::map<std::string, std::string> FRefusals;
  std::atomic<bool> FRequireStartTLS{false};
  std::string FEhloRefusal;  // set before the first connection
  std::vector<TSmtpMessage> FMessages;
  std::vector<std::string> FCommands;
};

}  // namespace halyard::testnet
