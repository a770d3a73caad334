// Chunked response bodies from random bytes, read whole by the client and through the reader
// stream with random read sizes and forward seeks: no crash, no hang, and the stream never hands
// out more than it was asked for.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "wlt/MemoryTransport.h"
#include "wlt/wltHTTP.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  const bool streaming = input.ConsumeBool();
  const int piece = input.ConsumeIntegralInRange<int>(0, 16);
  std::vector<int> reads;
  for (int i = 0; i < 16; ++i) reads.push_back(input.ConsumeIntegralInRange<int>(-2, 300));
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

  TMemoryTransport memory;
  memory.Feed(head + input.ConsumeRemainingBytesAsString(), piece);
  TwltHTTPClient client;
  client.SetIOHandler(&memory);
  fuzz::Guarded([&] {
    if (!streaming) {
      TStringStream body;
      client.Get("http://fuzz.test/c", body);
      return;
    }
    std::unique_ptr<TwltHTTPWriterStream> writer = client.POST_Request("http://fuzz.test/c");
    writer->Write("x", 1);
    int status = 0;
    std::unique_ptr<TwltHTTPReaderStream> reader = client.POST_Reply(status);
    char buffer[300];
    for (int count : reads) {
      if (count < 0) {
        reader->Seek(-count * 7, soCurrent);
        continue;
      }
      std::int64_t got = reader->Read(buffer, count);
      if (got < 0 || got > count) __builtin_trap();
    }
  });
  client.SetIOHandler(nullptr);
  return 0;
}
