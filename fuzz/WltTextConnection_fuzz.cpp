// The text connection's readers over a memory transport that hands out random bytes in random
// pieces, with random limits: nothing may crash, and a line never exceeds its limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "wlt/MemoryTransport.h"
#include "wlt/wltTextConnection.h"

// Turns the input into a script for one connection. First it fills the transport with up to eight
// chunks, then it spends what is left on up to 32 reader calls with their limits. The steps share
// the connection and the transport, so each call starts from the state the earlier ones left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  TMemoryTransport memory;
  memory.SetEndOfStream(input.ConsumeBool());
  int pieces = input.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < pieces; ++i) {
    memory.Feed(input.ConsumeRandomLengthString(4096), input.ConsumeIntegralInRange<int>(0, 64));
    if (input.ConsumeBool()) memory.FeedWouldBlock();
  }
  TwltTextConnection connection;
  connection.SetTransport(&memory);
  // A step takes one byte for the operation and two for the limit, so 7 bytes left give three
  // steps, the last with limit 0.
  for (int step = 0; step < 32 && input.remaining_bytes() > 0; ++step) {
    int op = input.ConsumeIntegralInRange<int>(0, 4);
    int limit = input.ConsumeIntegralInRange<int>(0, 300);
    fuzz::Guarded([&] {
      switch (op) {
        case 0: {
          std::string line;
          connection.readln(line, limit);
          // A limit of 0 is left out of the length check; with limit 5, a line of 6 characters
          // traps.
          if (limit > 0 && static_cast<int>(line.size()) > limit) __builtin_trap();
          if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos)
            __builtin_trap();
          break;
        }
        case 1: {
          std::uint8_t byte;
          connection.readch(byte, limit);
          break;
        }
        case 2: {
          TStringStream sink;
          connection.read_stream(sink, limit);
          if (static_cast<int>(sink.DataString().size()) > limit && limit > 0) __builtin_trap();
          break;
        }
        case 3: {
          std::string block;
          connection.read(block, limit);
          break;
        }
        default:
          (void)connection.char_avail();
      }
    });
  }
  return 0;
}
