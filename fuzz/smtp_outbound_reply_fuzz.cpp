// Server replies and message data of any shape as the outbound SMTP client takes them: the reply
// code is three digits or 500, and the data as sent has only CRLF line ends, no "." line before
// the last, and gives back the message (its line ends made CRLF) once the dots are taken off.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tcp/SmtpOutbound.h"

namespace {

// The message as the client meant it: every CR, LF or CRLF one CRLF, a CRLF at the end.
std::string Normalised(const std::string& data) {
  std::string out;
  for (std::size_t index = 0; index < data.size(); ++index) {
    if (data[index] == '\r' || data[index] == '\n') {
      out += "\r\n";
      if (data[index] == '\r' && index + 1 < data.size() && data[index + 1] == '\n') ++index;
    } else {
      out += data[index];
    }
  }
  if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0)) out += "\r\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  const std::string reply = input.ConsumeRandomLengthString(2048);
  const int code = SmtpReplyCode(reply);
  if (code != 500 && (code < 0 || code > 999 || reply.size() < 3)) __builtin_trap();
  const bool complete = SmtpReplyComplete(reply);
  if (complete && reply.back() != '\n') __builtin_trap();

  const std::string message = input.ConsumeRemainingBytesAsString();
  const std::string sent = SmtpDataText(message);
  if (sent.size() < 3 || sent.compare(sent.size() - 3, 3, ".\r\n") != 0) __builtin_trap();
  std::string unstuffed;
  std::size_t lineStart = 0;
  const std::size_t bodyEnd = sent.size() - 3;
  while (lineStart < bodyEnd) {
    const std::size_t crlf = sent.find("\r\n", lineStart);
    if (crlf == std::string::npos || crlf >= bodyEnd) __builtin_trap();
    const std::string line = sent.substr(lineStart, crlf - lineStart);
    if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    if (line == ".") __builtin_trap();
    unstuffed += (!line.empty() && line[0] == '.' ? line.substr(1) : line) + "\r\n";
    lineStart = crlf + 2;
  }
  if (unstuffed != Normalised(message)) __builtin_trap();
  return 0;
}
