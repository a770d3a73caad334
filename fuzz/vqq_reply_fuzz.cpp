// Fuzzed server replies to a virtual-table query: the provider look-up sends its request to an
// in-memory server that answers the fuzzed text, then the reply markers, the rows they span and
// the column widths are read; the same text goes through the text-table rendering. Only the
// program's exceptions may come out; the markers always point at segments of their names.
#include <string>

#include "FuzzSupport.h"
#include "core/StringList.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "support/FakeHL7Connection.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

class TOneVQQServer : public TStubConnectionManager {
 public:
  TRef<TFakeHL7Connection> Server = MakeRef<TFakeHL7Connection>("Fuzz");
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
};

TOneVQQServer& Manager() {
  static TRef<TOneVQQServer> manager = [] {
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    StartTestFramework(services);
    RegisterHL7();
    TRef<TOneVQQServer> made = MakeRef<TOneVQQServer>();
    SetConnectionManagerAccessor([made] { return TRef<IConnectionManager>(made); });
    return made;
  }();
  return *manager;
}

void CheckMarkers(TdmVQQ& query) {
  THL7MsgTranslator& translator = query.HL7Decoder();
  if ((query.RDTStart() < 0) != (query.RDTEnd() < 0)) __builtin_trap();
  if (query.RDTStart() > query.RDTEnd()) __builtin_trap();
  if (query.RDTStart() >= 0) {
    if (translator.GetSegmentName(query.RDTStart()) != "RDT") __builtin_trap();
    if (translator.GetSegmentName(query.RDTEnd()) != "RDT") __builtin_trap();
    fuzz::Guarded([&] { (void)query.GetRDT(query.RDTStart())->GetField_Value(0); });
  }
  if (query.RDFIndex() >= 0 && translator.GetSegmentName(query.RDFIndex()) != "RDF")
    __builtin_trap();
  fuzz::Guarded([&] { (void)query.TotalFieldWidth(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TOneVQQServer& manager = Manager();
  FuzzedDataProvider input(data, size);
  const std::string family = fuzz::TakeText(input, 16);
  const std::string given = fuzz::TakeText(input, 16);
  const std::string reply = input.ConsumeRemainingBytesAsString();

  TdmVQQ query;
  // A fresh server each time: a server keeps every request it was sent.
  manager.Server = MakeRef<TFakeHL7Connection>("Fuzz");
  manager.Server->QueueReply(reply);
  fuzz::Guarded([&] {
    const std::int32_t first = query.LookupXCN(family, given, "Fuzz");
    if (first != query.RDTStart()) __builtin_trap();
    CheckMarkers(query);
  });
  fuzz::Guarded([&] {
    TdmVQQ loaded;
    loaded.LoadFromString(reply);
    loaded.MarkRDTLocation();
    CheckMarkers(loaded);
  });
  fuzz::Guarded([&] {
    const std::string text = query.TBRtoText(reply);
    if (!text.empty() && (text.rfind("\r\n", 0) != 0 || text.size() < 2 ||
                          text.compare(text.size() - 2, 2, "\r\n") != 0))
      __builtin_trap();
  });
  return 0;
}
