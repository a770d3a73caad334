#include "support/net/FakeSmtpSink.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>

namespace halyard::testnet {

namespace {

constexpr std::size_t kMaxLine = 4096;

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

std::string StripLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The path inside <...> of "MAIL FROM:<a@b>" or "RCPT TO:<a@b>".
std::string PathOf(const std::string& command) {
  std::size_t open = command.find('<');
  std::size_t close = command.find('>', open);
  if (open == std::string::npos || close == std::string::npos) {
    std::size_t colon = command.find(':');
    return colon == std::string::npos ? std::string() : command.substr(colon + 1);
  }
  return command.substr(open + 1, close - open - 1);
}

}  // namespace

TFakeSmtpSink::TFakeSmtpSink(TFamily family, const TTlsOptions* tls,
                             std::chrono::milliseconds ioTimeout)
    : TPeerServer(family, tls, ioTimeout) {
  Start();
}

TFakeSmtpSink::~TFakeSmtpSink() {
  Stop();
}

void TFakeSmtpSink::SetGreeting(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> guard(FLock);
  FGreeting = std::move(lines);
}

void TFakeSmtpSink::RefuseRecipient(const std::string& address, const std::string& reply) {
  std::lock_guard<std::mutex> guard(FLock);
  FRefusals[address] = reply;
}

std::vector<TSmtpMessage> TFakeSmtpSink::Messages() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FMessages;
}

std::vector<std::string> TFakeSmtpSink::Commands() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FCommands;
}

bool TFakeSmtpSink::WaitForMessages(std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitForCount([this] { return Messages().size(); }, count, timeout);
}

void TFakeSmtpSink::Serve(std::shared_ptr<TPeerStream> stream, int) {
  std::vector<std::string> greeting;
  {
    std::lock_guard<std::mutex> guard(FLock);
    greeting = FGreeting;
  }
  std::string text;
  for (std::size_t i = 0; i < greeting.size(); ++i)
    text += std::string(i + 1 < greeting.size() ? "220-" : "220 ") + greeting[i] + "\r\n";
  if (!stream->WriteAll(text)) return;
  // The TLS stream replaces the plain one after STARTTLS; `current` is whichever is in use.
  std::shared_ptr<TPeerStream> current = stream;
  TSmtpMessage message;
  while (!Stopping().load()) {
    std::string line = current->ReadLine(kMaxLine);
    if (line.empty()) break;
    std::string command = StripLineEnd(line);
    {
      std::lock_guard<std::mutex> guard(FLock);
      FCommands.push_back(command);
    }
    std::string verb = Upper(command.substr(0, command.find(' ')));
    std::string reply;
    if (FRequireStartTLS.load() && !current->IsTls() && verb != "EHLO" && verb != "STARTTLS" &&
        verb != "QUIT") {
      reply = "530 5.7.0 Must issue a STARTTLS command first\r\n";
    } else if (verb == "EHLO" && !FEhloRefusal.empty()) {
      reply = FEhloRefusal + "\r\n";
    } else if (verb == "EHLO") {
      message.Helo = command.size() > 5 ? command.substr(5) : "";
      reply = "250-fake.smtp.sink greets " + message.Helo + "\r\n";
      if (Tls() && !current->IsTls()) reply += "250-STARTTLS\r\n";
      reply += "250-8BITMIME\r\n250 SIZE 10485760\r\n";
    } else if (verb == "HELO") {
      message.Helo = command.size() > 5 ? command.substr(5) : "";
      reply = "250 fake.smtp.sink\r\n";
    } else if (verb == "STARTTLS") {
      if (!Tls() || current->IsTls()) {
        reply = "454 4.7.0 TLS not available\r\n";
      } else {
        if (!current->WriteAll("220 2.0.0 Ready to start TLS\r\n")) break;
        auto tls = std::make_shared<TTlsStream>(current->ReleaseFd(), *Tls(), IoTimeout());
        Track(tls);
        if (!tls->Handshake()) break;
        current = tls;
        message = TSmtpMessage();  // the session starts again after STARTTLS
        continue;
      }
    } else if (verb == "MAIL") {
      message.From = PathOf(command);
      message.Recipients.clear();
      reply = "250 2.1.0 Ok\r\n";
    } else if (verb == "RCPT") {
      std::string path = PathOf(command);
      std::lock_guard<std::mutex> guard(FLock);
      auto refusal = FRefusals.find(path);
      if (refusal != FRefusals.end()) {
        reply = refusal->second + "\r\n";
      } else {
        message.Recipients.push_back(path);
        reply = "250 2.1.5 Ok\r\n";
      }
    } else if (verb == "DATA") {
      if (message.Recipients.empty()) {
        reply = "554 5.5.1 No valid recipients\r\n";
      } else {
        if (!current->WriteAll("354 End data with <CR><LF>.<CR><LF>\r\n")) break;
        std::string data;
        bool ended = false;
        for (;;) {
          std::string dataLine = current->ReadLine(kMaxLine * 16);
          if (dataLine.empty()) break;
          if (dataLine == ".\r\n" || dataLine == ".\n") {
            ended = true;
            break;
          }
          if (dataLine[0] == '.') dataLine.erase(0, 1);  // dot-unstuffing
          data += dataLine;
        }
        if (!ended) break;
        message.Data = data;
        message.Tls = current->IsTls();
        {
          std::lock_guard<std::mutex> guard(FLock);
          FMessages.push_back(message);
        }
        message.From.clear();
        message.Recipients.clear();
        reply = "250 2.0.0 Ok: queued\r\n";
      }
    } else if (verb == "RSET") {
      message.From.clear();
      message.Recipients.clear();
      reply = "250 2.0.0 Ok\r\n";
    } else if (verb == "NOOP") {
      reply = "250 2.0.0 Ok\r\n";
    } else if (verb == "QUIT") {
      current->WriteAll("221 2.0.0 Bye\r\n");
      break;
    } else {
      reply = "502 5.5.2 Error: command not recognized\r\n";
    }
    if (!current->WriteAll(reply)) break;
  }
  if (auto* tls = dynamic_cast<TTlsStream*>(current.get())) tls->CloseNotify();
  if (current->Fd() != -1) ::shutdown(current->Fd(), SHUT_RDWR);
}

}  // namespace halyard::testnet
