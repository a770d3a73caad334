// A "SERVERS\" section of any keys and values, with any "LOCALIP" list and retired-host settings:
// making the server object never fails except with the program's own exceptions, the LAN check
// (over a resolver that looks nothing up) never passes a definition that enciphers, and a
// definition saved and read again keeps its fields and never holds "FORCED_ENCODING".
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "connection/ConnectionManager.h"
#include "encrypt/AdminIntf.h"
#include "encrypt/ebEncrypt.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

// A kind whose network operations do nothing.
class TQuietServer : public TCommonServer {
 public:
  using TCommonServer::SendAdminMessage;
  using TCommonServer::SendPITMessage;
  using TCommonServer::TCommonServer;
  // There is no administration object behind this kind, so callers get a null reference.
  TRef<IAdminInterface> AdminInterface() override { return nullptr; }
  std::string SendHL7Message(const std::string&, THL7MessageType) override { return {}; }
  std::string SendHL7MessageByteString(const std::string&, THL7MessageType) override { return {}; }
  void SendPITMessage(TStream&, TStream&) override {}
  // The response stream and the text passed by reference are left as the caller gave them.
  void GetUnspecifiedData(const std::string&, TStream&, std::string&, THL7MessageType) override {}
  bool ServerAlive() override { return false; }
  bool ServerAliveNow() override { return false; }
  bool Internal_IsServerContactable() override { return false; }
  std::string SendAdminMessage(const std::string&, const std::string&, THL7MessageType) override {
    return {};
  }
  void SendAdminMessage(const std::string&, TStream&, THL7MessageType, TStream&) override {}
};

// The first 12 values of the choice drawn in the target index this table directly, so its length
// and that bound must change together.
const char* const kKeys[] = {
    "HOSTNAME",        "PORT",     "PATH",       "ENCRYPTION",    "KEY",
    "SIGNING_KEY",     "ACTIVE",   "DISCOVERED", "UNICODE_AWARE", "DETECT_UNICODE_AWARE",
    "FORCED_ENCODING", "CLASSNAME"};
// Keys of the "NETWORK" section, reached by choices 12 to 16; a new entry needs the upper bound in
// the target moved as well.
const char* const kGlobalKeys[] = {"LOCALIP", "RETIRED_SERVER_IP", "REPLACEMENT_SERVER_IP",
                                   "RETIRED_DEMO_HOST", "REPLACEMENT_DEMO_HOST"};

// The framework is given these same two objects, so what the target writes here is what the server
// code reads. They live for the whole run.
TRef<TFakeSharedStorage> gShared;
TRef<TFakeGlobalStorage> gGlobal;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gShared = MakeRef<TFakeSharedStorage>();
  gGlobal = MakeRef<TFakeGlobalStorage>();
  TTestServices services;
  services.SharedStorage = gShared;
  services.GlobalStorage = gGlobal;
  StartTestFramework(services);
  StartEncryptionManager();
  RegisterServerKind<TQuietServer>(kDefaultServerKind);
  // Numeric texts resolve to themselves; nothing is looked up on the network.
  SetHostResolver([](const std::string& host) {
    // A host name gets an empty list, so the LAN check has no address to compare for it.
    return IsNumericLANPrefix(host) ? std::vector<std::string>{host} : std::vector<std::string>{};
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The stores outlast one input; without clearing, keys from an earlier input would leak in and a
  // failure could not be replayed from its input alone.
  gShared->Clear();
  gGlobal->Clear();
  const std::string section = "SERVERS\\Fuzz";
  gShared->Set(section, "HOSTNAME", "");
  while (input.remaining_bytes() > 0) {
    // Choices 0 to 11 set a known server key, 12 to 16 a global one, and 17 to 20 a key with a
    // fuzzed name. For example, 14 picks kGlobalKeys[2], "REPLACEMENT_SERVER_IP".
    const int choice = input.ConsumeIntegralInRange<int>(0, 20);
    const std::string value = fuzz::TakeText(input, 64);
    if (choice < 12)
      gShared->Set(section, kKeys[choice], value);
    else if (choice < 17)
      gGlobal->Set("NETWORK", kGlobalKeys[choice - 12], value);
    else
      gShared->Set(section, fuzz::TakeText(input, 16), value);
  }
  // An exception at any step leaves the lambda, so the checks after it are skipped for that input.
  fuzz::Guarded([&] {
    TRef<IHL7Connect> connection = CreateServerConnection("Fuzz");
    auto* server = dynamic_cast<TCommonServer*>(connection->asObject());
    if (!server) __builtin_trap();
    // The mask is handed over by hand from the fuzzed "LOCALIP" value, and must be set before
    // OnLAN is asked.
    server->SetLocalLANMask(gGlobal->ReadString("NETWORK", "LOCALIP", ""));
    const bool onLAN = server->OnLAN();
    if (onLAN && server->GetEncryptionType() != etNone) __builtin_trap();
    // The loop may have stored this key itself, by choice 10 or by a fuzzed name. With it removed
    // first, finding it after Save proves that Save wrote it.
    gShared->DeleteKey(section, "FORCED_ENCODING");
    server->Save();
    if (gShared->ValueExists(section, "FORCED_ENCODING")) __builtin_trap();
    TRef<TQuietServer> again = TCommonServer::CreateForServer<TQuietServer>("Fuzz", nullptr);
    // Getter is compared with getter, not with the fuzzed text, so a value that loading adjusts is
    // accepted as long as it survives the save and the second load.
    if (again->GetHost() != server->GetHost() || again->GetPort() != server->GetPort() ||
        again->GetEncryptionType() != server->GetEncryptionType() ||
        again->GetServerEncryptionKey() != server->GetServerEncryptionKey() ||
        again->GetSigningEncryptionKey() != server->GetSigningEncryptionKey() ||
        again->GetActive() != server->GetActive())
      __builtin_trap();
  });
  return 0;
}
