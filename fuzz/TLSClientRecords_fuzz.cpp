// Random server bytes into the TLS client's handshake over a memory transport: the engine ends the
// session or raises the library's exceptions, never crashes or loops.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "wlt/ssl/wltTLSClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  const bool tls13 = input.ConsumeBool();
  const std::string serverBytes = input.ConsumeRemainingBytesAsString();
  static TX509Store noTrust;
  fuzz::Guarded([&] {
    TwltElSSLClient client;
    if (tls13) client.SetVersions(VersionBit(sbTLS12) | VersionBit(sbTLS13));
    client.SetCertStorage(&noTrust);
    client.Extensions().ServerName = "localhost";
    std::size_t offset = 0;
    bool ended = false;
    client.OnReceive = [&](TObject&, void* buffer, int maxSize, int& written) {
      // Chunks of up to 1000 bytes, so records split across reads.
      const std::size_t take = std::min<std::size_t>(
          {serverBytes.size() - offset, static_cast<std::size_t>(maxSize), 1000});
      std::memcpy(buffer, serverBytes.data() + offset, take);
      offset += take;
      written = static_cast<int>(take);
      if (take == 0) ended = true;
    };
    client.OnSend = [](TObject&, const void*, int) {};
    client.OnData = [](TObject&, const void*, int) {};
    client.OnCloseConnection = [&](TObject&, int) { ended = true; };
    client.Open();
    for (int rounds = 0; rounds < 10000 && !ended && client.HasSession(); ++rounds) {
      client.DataAvailable();
    }
    if (client.Active()) client.SendData("x", 1);
    client.Close(false);
  });
  return 0;
}
