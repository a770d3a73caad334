// Fuzzed bytes as the stored reply of a concept search in the terminology reply cache: the
// search answers without an exception whatever the file holds (a file that does not load or pass
// its check is kept beside and the server asked), every row handed out is an RDT of the answer,
// and a second search, stored after it, is answered by the cache of the next run without asking.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "core/ebFrame.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/FakeHL7Connection.h"
#include "terminology/HL7MFQSnomed.h"
#include "terminology/ebSMFileCache.h"
#include "terminology/ebSMQueries.h"

using namespace halyard;

namespace {

class TOneConnection : public TStubConnectionManager {
 public:
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Connection; }
  TRef<TFakeHL7Connection> Connection = MakeRef<TFakeHL7Connection>("DEFAULT");
};

TRef<TOneConnection>& Connections() {
  static TRef<TOneConnection> connections = MakeRef<TOneConnection>();
  return connections;
}

TRef<ISMQuery> Search(const char* text) {
  TRef<TsmQuery> query = MakeRef<TsmQuery>();
  query->SetSearchString(text);
  return query;
}

// The server's answer to every query: two concept rows.
constexpr const char* kAnswer =
    "MSH|^~\\&|S|F||C|20240601||MFR^M03|R1|P|2.3.1\rMSA|AA|R1\r"
    "RDT|22298006|Myocardial infarction|1|404684003\rRDT|57054005|Acute myocardial infarction|1|\r";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started =
      (fuzz::StartSecurityFuzzFramework(),
       SetConnectionManagerAccessor([] { return TRef<IConnectionManager>(Connections()); }),
       Connections()->Connection->DefaultReply = kAnswer, true);
  (void)started;
  static std::string name;
  const std::string folder = SMFileCacheFolder();
  ReleaseSMFileCache();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder, ignored);
  if (name.empty()) {
    // The search's own file, as the cache names it.
    TMFQSnomed first;
    first.DoConceptSearch(Search("heart attack"), "");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      name = entry.path().filename().string();
    if (name.empty()) __builtin_trap();
    ReleaseSMFileCache();
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
  }
  std::ofstream(folder + name, std::ios::binary)
      << std::string(reinterpret_cast<const char*>(data), size);
  fuzz::Unraised([&] {
    TMFQSnomed search;
    const std::int32_t rows = search.DoConceptSearch(Search("heart attack"), "");
    if (rows != search.RDTCount()) __builtin_trap();
    for (std::int32_t row = 0; row < rows; ++row)
      if (!search.GetRDT(row)) __builtin_trap();
    TMFQSnomed other;
    other.DoConceptSearch(Search("asthma"), "");
  });
  ReleaseSMFileCache();
  const std::size_t asked = Connections()->Connection->Requests().size();
  fuzz::Unraised([&] {
    TMFQSnomed nextRun;
    nextRun.DoConceptSearch(Search("asthma"), "");
  });
  // The release is asked once per cache, the search not at all.
  if (Connections()->Connection->Requests().size() > asked + 1) __builtin_trap();
  return 0;
}
