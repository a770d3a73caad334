// Multipart bodies and mail header texts of any bytes: the MIME splitter with its part header
// reader, addresses read from text, and the message written back with what was read, which must
// never hold a bare CR or LF, a line of a single "." or a line over 998 characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "wlt/MemoryTransport.h"
#include "wlt/wltMessage.h"
#include "wlt/wltTextConnection.h"

namespace {

bool WellFormedLines(const std::string& output) {
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find("\r\n", start);
    if (end == std::string::npos) return false;
    std::string_view line(output.data() + start, end - start);
    if (line == "." || line.size() > 998) return false;
    if (line.find_first_of("\r\n") != std::string_view::npos) return false;
    start = end + 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  std::string contentType = fuzz::TakeText(input, 128);
  std::string addresses = fuzz::TakeText(input, 256);
  std::string body = input.ConsumeRemainingBytesAsString();

  TwltRFC822Message message;
  TwltMessageParts& parts = message.MessageParts();
  fuzz::Guarded([&] { parts.ExtractMultiPartDocument(contentType, body); });
  for (int i = 0; i < parts.Count(); ++i) {
    TwltAttachment& part = parts.Items(i);
    if (part.ContentEncoding() != "base64" && part.ContentEncoding() != "quoted-printable")
      __builtin_trap();  // the file-name rules give only these two
    (void)parts.GetByContentId(part.ContentId());
  }

  message.Recipients().SetEMailAddresses(addresses);
  TwltRecipients again;
  again.SetEMailAddresses(message.Recipients().EMailAddresses());
  message.From().SetText(addresses);
  message.SetSubject(contentType);
  message.Body().Add(body.substr(0, 4096));

  TMemoryTransport memory;
  TwltTextConnection connection;
  connection.SetTransport(&memory);
  bool sent = false;
  fuzz::Guarded([&] {
    message.send(connection);
    connection.flush();
    sent = true;
  });
  if (sent && !WellFormedLines(memory.Output())) __builtin_trap();
  return 0;
}
