// Address text of any shape against a fixed address table: the checks answer or raise the
// program's own errors (an IPv6 text that does not read); the IPv6 loopback answers at once.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "snmp/ebInetMib1.h"

namespace {

using namespace halyard;

class TFuzzRows : public TebInterfacedObject, public virtual IIpAddrRowSource {
 public:
  int Reads = 0;
  std::vector<TIpAddrRow> ReadRows() override {
    ++Reads;
    std::vector<TIpAddrRow> rows(3);
    rows[0].Addr = inet_addr("127.0.0.1");
    rows[0].NetMask = inet_addr("255.0.0.0");
    rows[1].Addr = inet_addr("192.168.1.10");
    rows[1].NetMask = inet_addr("255.255.255.0");
    rows[2].Addr = inet_addr("10.0.0.1");  // mask 0: never matches
    return rows;
  }
};

TFuzzRows* Rows() {
  static TFuzzRows* rows = [] {
    TRef<TFuzzRows> made = MakeRef<TFuzzRows>();
    SetInetMibRowSource(made);
    return made.release();
  }();
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzRows* rows = Rows();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int before = rows->Reads;
  bool onSubnet = false;
  fuzz::Guarded([&] { onSubnet = IsOnLocalSubnet(text); });
  // Only text without ":" or an IPv4-mapped IPv6 address reads the table; "::1" never does.
  if (text == "::1" && (rows->Reads != before || !onSubnet)) __builtin_trap();
  fuzz::Guarded([&] { IsLocalIPAddress(text); });
  return 0;
}
