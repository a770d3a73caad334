// SMTP replies from a server that sends random bytes in random pieces: the reply reader on its
// own (multi-line replies, codes, short and over-long lines, the end of the stream) and the
// client's whole dialogue over a memory transport. Nothing may crash; a reply text is one line
// of at most the line limit, and a dialogue that ends without an exception has said "quit".
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/MemoryTransport.h"
#include "wlt/wltSMTP.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  const bool dialogue = input.ConsumeBool();
  TMemoryTransport memory;
  memory.SetEndOfStream(true);
  const int pieces = input.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < pieces; ++i)
    memory.Feed(input.ConsumeRandomLengthString(4096), input.ConsumeIntegralInRange<int>(0, 64));
  if (!dialogue) {
    TwltTextConnection connection;
    connection.SetTransport(&memory);
    for (int reply = 0; reply < 32; ++reply) {
      std::string text;
      bool ended = true;
      fuzz::Guarded([&] {
        SMTPReadReply(connection, text);
        ended = false;
      });
      if (text.find('\n') != std::string::npos) __builtin_trap();
      if (text.size() > static_cast<std::size_t>(kSMTPMaxReplyLine)) __builtin_trap();
      if (ended) break;
    }
    connection.SetTransport(nullptr);
    return 0;
  }
  TwltSMTPClient client;
  client.SetUseStartTLS(false);
  client.SetIOHandler(&memory);
  TwltRFC822Message msg;
  msg.From().SetText("clinic@example.org");
  msg.Recipients().Add("a@example.org");
  msg.Recipients().Add("b@example.org");
  msg.CCList().Add("c@example.org");
  msg.Body().Add("text");
  bool sent = false;
  fuzz::Guarded([&] {
    client.Send(msg);
    sent = true;
  });
  if (static_cast<int>(client.RefusedRecipients().size()) > 3) __builtin_trap();
  const std::string& output = memory.Output();
  if (sent && (output.size() < 6 || output.compare(output.size() - 6, 6, "quit\r\n") != 0))
    __builtin_trap();
  client.SetIOHandler(nullptr);
  return 0;
}
