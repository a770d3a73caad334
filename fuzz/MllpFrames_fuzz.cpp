// MLLP frames and commit acknowledgements from a peer that sends random bytes in random pieces:
// the client's reply and acknowledgement readers and the listener's dialogue over a memory
// transport, with small frame limits. Nothing may crash, a frame never exceeds its limit, and a
// payload never holds the end byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/MemoryTransport.h"
#include "wlt/wltIdHL7.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  int maxFrameSize = input.ConsumeIntegralInRange<int>(1, 512);
  int role = input.ConsumeIntegralInRange<int>(0, 2);
  bool ackNak = input.ConsumeBool();
  TMemoryTransport memory;
  int pieces = input.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < pieces; ++i)
    memory.Feed(input.ConsumeRandomLengthString(2048), input.ConsumeIntegralInRange<int>(0, 64));
  TwltTextConnection connection;
  connection.SetTransport(&memory);
  switch (role) {
    case 0:
      for (int frame = 0; frame < 16; ++frame) {
        std::string payload;
        bool whole = false;
        fuzz::Guarded([&] { whole = MLLPReadFrame(connection, 0, maxFrameSize, payload); });
        if (static_cast<int>(payload.size()) > maxFrameSize) __builtin_trap();
        if (payload.find('\x1C') != std::string::npos) __builtin_trap();
        if (whole == payload.empty()) __builtin_trap();
        if (memory.Unread().empty()) break;
      }
      break;
    case 1:
      for (int block = 0; block < 16 && !memory.Unread().empty(); ++block)
        fuzz::Guarded([&] { MLLPReadAck(connection, 0); });
      break;
    default: {
      TidHL7 listener;
      listener.SetHandleAckNak(ackNak);
      listener.SetMaxFrameSize(maxFrameSize);
      listener.OnReceiveMessage = [&](TwltHL7_MLLP&, TwltConnection&, const std::string& msg,
                                      bool& handled, std::string& reply) {
        handled = !msg.empty() && msg[0] != 'N';
        reply = msg;
      };
      fuzz::Guarded([&] { listener.ServeConnection(connection); });
      break;
    }
  }
  return 0;
}
