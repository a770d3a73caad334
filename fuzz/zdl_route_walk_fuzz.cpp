// Fuzzed routing records through the walk that makes a connection of them, with the connection
// kinds faked (each answers or not as the input says, a silent HTTP entry may find a proxy).
// Only the program's exceptions may come out, and a connection made is never null.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "RoutingFuzzSupport.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "routing/ZDLConnection.h"

using namespace halyard;

namespace {

class TFakeKind : public TebInterfacedObject, public virtual IRoutingConnection {
 public:
  bool Alive = false;
  std::string SendHL7Message(const std::string&) override { return {}; }
  std::string DestinationKeyName() override { return {}; }
  bool BatchesAllowed() override { return true; }
  std::string RESTMethod(const std::string&, std::string&, bool) override { return {}; }
  std::string SendAdminMessage(const std::string&, const std::string&) override { return {}; }
  bool ServerAlive() override { return Alive; }
  std::string URL() override { return "http://x/hl7/"; }
};

std::uint32_t gAnswers = 0;  // one bit per connection made, from the input

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartRoutingFuzzFramework();
  TRoutingKinds kinds;
  kinds.Make = [](const std::string& protocol, const TTCPConnectionArgs&, const TRef<IHL7SCD>&,
                  const TRef<IZDL>&) -> TRef<IRoutingConnection> {
    if (protocol != "HTTP" && protocol != "HTTPS" && protocol != "LLP" && protocol != "S/MLLP" &&
        protocol != "SMIME")
      throw EHL7RoutingInsufficientConfiguration(kUnknownConnectionType + protocol);
    auto made = MakeRef<TFakeKind>();
    made->Alive = (gAnswers & 1u) != 0;
    gAnswers >>= 1;
    return made;
  };
  kinds.Proxied = [](const std::string&, const std::string&, const std::string&, bool, bool,
                     std::optional<TTextEncoding>) -> TRef<IRoutingConnection> {
    if ((gAnswers & 1u) == 0) return nullptr;
    auto made = MakeRef<TFakeKind>();
    made->Alive = true;
    return made;
  };
  kinds.KeyUsable = [](const std::string& key) { return key.size() % 2 == 0; };
  kinds.OnLocalSubnet = [](const std::string& host) { return host.size() % 3 == 0; };
  SetRoutingKinds(kinds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  gAnswers = input.ConsumeIntegral<std::uint32_t>();
  const std::string fields = input.ConsumeRemainingBytesAsString();
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    combo.LoadFromString("MSH|^~\\&|A|B|||20240101||MFR^M01|1|P|2.3.1\rZDL|" + fields + "\r");
    for (std::int32_t i = 0; i < combo.HL7Decoder().GetCount(); ++i) {
      TRef<IZDL> zdl = Supports<IZDL>(combo.HL7Decoder().GetSegment(i));
      if (!zdl) continue;
      if (!CreateConnectionFromZDL(nullptr, zdl)) std::abort();
    }
  });
  return 0;
}
