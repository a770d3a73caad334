// Rows of the "My_LocalServer_IP_Ports" reply, of any shape, through the group's set-up of its
// dynamic servers. Nothing may crash; failures are the program's own exceptions. A run that
// succeeds leaves the group's list as the new dynamic servers (numbered down to 0) before the
// template server, each on one of the machine's subnets with the port of its row or 2000.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "connection/ConnectionManager.h"
#include "connection/HL7Connect.h"
#include "connection/HTTPServers.h"
#include "connection/RemoteProcedure.h"
#include "core/SysUtils.h"
#include "encrypt/ebEncrypt.h"
#include "snmp/ebInetMib1.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/FakeStoredProcedureClient.h"
#include "support/TestFramework.h"

namespace {

using namespace halyard;

// A single fixed interface row stands in for the machine's own, so the outcome does not depend on
// where the fuzzer runs.
class TSubnetRows : public TebInterfacedObject, public virtual IIpAddrRowSource {
 public:
  std::vector<TIpAddrRow> ReadRows() override {
    TIpAddrRow row;
    row.Addr = ::inet_addr("192.168.1.10");
    row.NetMask = ::inet_addr("255.255.0.0");
    return {row};
  }
};

struct TWorld {
  TRef<TFakeSharedStorage> Shared = MakeRef<TFakeSharedStorage>();
  TRef<TFakeStoredProcedureClient> Procedures = MakeRef<TFakeStoredProcedureClient>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TWorld() {
    TTestServices services;
    services.Log = Log;
    services.SharedStorage = Shared;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    StartEncryptionManager();
    RegisterHTTPServerKinds();
    SetInetMibRowSource(MakeRef<TSubnetRows>());
    // The lambda reads the member at each call, so replacing Procedures for a new input takes
    // effect without registering again. It holds this, so the object must stay alive and in place.
    SetStoredProcedureClientAccessor([this] { return TRef<IStoredProcedureClient>(Procedures); });
  }
};

std::string Read(TFakeSharedStorage& store, const std::string& section, const char* key) {
  return store.ReadString(section, key, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Never deleted, which keeps the pointer held by the accessor valid until the process ends.
  static TWorld* world = new TWorld;
  // Nothing recorded is kept from one input to the next.
  world->Log->Clear();
  world->Procedures = MakeRef<TFakeStoredProcedureClient>();
  RunningTestFramework().ClearSecurityMessages();
  FuzzedDataProvider input(data, size);
  TFakeSharedStorage& store = *world->Shared;
  TStringList sections;
  // The names are collected first and erased afterwards, so the erasing does not disturb the
  // listing. Servers written by an earlier input would otherwise still be there to satisfy the
  // checks below.
  store.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) store.EraseSection(sections[i]);
  store.WriteString("SERVERS\\Main", "CLASSNAME", "THTTPServer");
  store.WriteString("SERVERS\\Main", "HOSTNAME", "192.168.1.2");
  // The group starts with Main as its only ORU server; the set-up must keep it as the last entry.
  store.WriteString("SERVER_GROUPS\\G", "ORU", "Main");

  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> ports;
  const int count = input.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> row;
    // The reply declares two columns, so rows of 0, 1 or 3 fields cover missing and surplus
    // values.
    const int fields = input.ConsumeIntegralInRange<int>(0, 3);
    for (int f = 0; f < fields; ++f) {
      std::string value = fuzz::TakeText(input, 48);
      if (f == 0 && input.ConsumeBool())
        value = "192.168." + std::to_string(input.ConsumeIntegral<std::uint8_t>()) + "." + value;
      row.push_back(value);
    }
    rows.push_back(row);
  }
  world->Procedures->Answer(kLocalServersProcedure, {{"IP", "ST"}, {"PORT", "ST"}}, rows);

  bool done = false;
  fuzz::Guarded([&] {
    TRef<THL7Connect> group = THL7Connect::CreateForGroup("G", false, nullptr);
    group->SetServerName("Main");
    group->SetupDynamicServerConfiguration();
    done = true;
  });
  // A set-up that threw may have stopped midway, so the list is checked only after a full run.
  if (!done) return 0;
  TConfigList oru;
  oru.ReadLine(Read(store, "SERVER_GROUPS\\G", "ORU"), ",");
  if (oru.Count() == 0 || oru[oru.Count() - 1] != "Main") __builtin_trap();
  // All entries but the last are dynamic, numbered downwards: two of them read _DYNAMIC_1_G,
  // _DYNAMIC_0_G, Main.
  const int dynamic = oru.Count() - 1;
  for (int i = 0; i < dynamic; ++i) {
    const std::string name = "_DYNAMIC_" + std::to_string(dynamic - 1 - i) + "_G";
    if (oru[i] != name) __builtin_trap();
    const std::string host = Read(store, "SERVERS\\" + name, "HOSTNAME");
    if (!IsOnLocalSubnet(host)) __builtin_trap();
    int port = 0;
    if (!TryStrToInt(Read(store, "SERVERS\\" + name, "PORT"), port)) __builtin_trap();
  }
  return 0;
}
