// Fuzzed terminology replies through the query client's reply check and row readers: loaded
// directly, and as the answer of the queries that never touch the reply cache. Only the
// program's exceptions may come out; every row handed out is an RDT of the reply.
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "core/StringList.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/FakeHL7Connection.h"
#include "terminology/HL7MFQSnomed.h"

using namespace halyard;

namespace {

class TOneReplyConnection : public TStubConnectionManager {
 public:
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Connection; }
  TRef<TFakeHL7Connection> Connection = MakeRef<TFakeHL7Connection>("DEFAULT");
};

TRef<TOneReplyConnection>& ReplyConnections() {
  static TRef<TOneReplyConnection> connections = MakeRef<TOneReplyConnection>();
  return connections;
}

void ReadRows(TMFQSnomed& query) {
  const std::int32_t rows = query.RDTCount();
  for (std::int32_t row = 0; row < rows; ++row) {
    TRef<IRDT> rdt = query.GetRDT(row);
    if (!rdt) __builtin_trap();
    const std::int32_t fields = rdt->GetField_Count();
    for (std::int32_t field = 0; field < fields && field < 16; ++field)
      (void)rdt->GetField_Value(field);
  }
  TStringList names;
  query.ReadFullyDefinedNames(names);
  if (names.Count() != rows) __builtin_trap();
  // The check puts the translator's selection back.
  if (query.HL7Decoder().IndividualMessages()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::StartSecurityFuzzFramework(),
                         SetConnectionManagerAccessor(
                             [] { return TRef<IConnectionManager>(ReplyConnections()); }),
                         true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const int mode = input.ConsumeIntegralInRange<int>(0, 3);
  const std::string reply = fuzz::ReplyFromInput(
      input, "MSH|^~\\&|S|F||C|20240601||MFR^M03|R1|P|2.3.1\r",
      {"MSA", "RDT", "ERR", "msa", "rdt", "err", "NTE", "MSH", "FHS", "BHS", "BTS"}, 64);
  ReplyConnections()->Connection->DefaultReply = reply;

  TMFQSnomed query;
  fuzz::Guarded([&] {
    switch (mode) {
      case 0:
        query.LoadFromString(reply);
        query.CheckForErrors();
        break;
      case 1: {
        const std::string release = query.SnomedVersion("");
        const bool one = query.RDTCount() == 1;
        if (release != (one ? query.GetRDT(0)->GetField_Value(0) : std::string("UNKNOWN")))
          __builtin_trap();
        break;
      }
      case 2:
        query.DoICD10ByCode("J45");
        break;
      default: {
        TStringList words;
        query.DoWordEqivalents("heart", words);
        if (words.Count() != query.RDTCount()) __builtin_trap();
        break;
      }
    }
    ReadRows(query);
  });
  return 0;
}
