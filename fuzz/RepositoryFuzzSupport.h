// The world of the repository's fuzz targets: a test framework over in-memory stores whose base
// directory is a scratch folder, a fake registrar, a log that the target empties after every
// input, and a connection manager that hands every server name one scripted in-memory server.
#pragma once

#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/RegisterRepository.h"
#include "support/FakeHL7Connection.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard::fuzz {

class TRepositoryFuzzWorld : public TStubConnectionManager {
 public:
  TRef<TFakeHL7Connection> Server = MakeRef<TFakeHL7Connection>("Fuzz");
  // Emptied after every input: the traces of every exchange would otherwise pile up.
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  std::string Base;
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
};

// Made on the first call, under the scratch folder `name`; later calls return the same world.
inline TRepositoryFuzzWorld& RepositoryFuzzWorld(const std::string& name) {
  static TRef<TRepositoryFuzzWorld> world = [&name] {
    static TRef<TFakeStore> store = MakeRef<TFakeStore>();
    TRef<TRepositoryFuzzWorld> made = MakeRef<TRepositoryFuzzWorld>();
    made->Base = ScratchFolder(name);
    TTestServices services;
    services.Log = made->Log;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.GlobalStorage = store->Global();
    services.UserStorage = store->User();
    services.Store = store;
    services.BaseDirectory = made->Base;
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    RegisterRepository();
    StartTestFramework(services);
    SetConnectionManagerAccessor([made] { return TRef<IConnectionManager>(made); });
    // The pools go before the repository's own statics, which their connections still use
    // when they close (registered after those statics were made, so it runs first).
    std::atexit(FreeDataRepositoryPools);
    return made;
  }();
  return *world;
}

}  // namespace halyard::fuzz
