// Fuzzed cache files of the HL7 look-up tables: a ".vqq" file, a ".csv" file and a table with
// both, read by a fresh service in a temporary data folder whose server answers nothing; each
// table is then read in every list form, and the end of the run writes what it loaded. No
// exception may reach the caller (a file that does not read is set aside and the table asked of
// the server); a CE list is never null.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/caches/DLookupTables.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

namespace fs = std::filesystem;

const std::string& CacheFolder() {
  static const std::string folder = [] {
    const fs::path data = fs::path(fuzz::ScratchFolder("lookup-fuzz")) / "data";
    fs::create_directories(data / "cache" / "cds");
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.BaseDirectory = data.string() + "/";
    StartTestFramework(services);
    RegisterHL7();
    return (data / "cache" / "cds").string();
  }();
  return folder;
}

void Write(const std::string& name, const std::string& bytes) {
  std::ofstream(CacheFolder() + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

void ReadTable(IHL7TableLookupService& lookup, const std::string& table, const std::string& code) {
  fuzz::Unraised([&] {
    TRef<IHL7CEList> rows = lookup.HL7Table(table, true);
    if (!rows) __builtin_trap();
    for (std::int32_t row = 0; row < rows->GetCount() && row < 8; ++row)
      (void)rows->GetItem(row)->GetText();
  });
  fuzz::Unraised([&] { (void)lookup.CodeDescription(table, code); });
  fuzz::Unraised([&] {
    std::string description, scheme;
    (void)lookup.GetCodingDetails(table, code, description, scheme);
  });
  fuzz::Unraised([&] {
    TStringList list;
    lookup.FillTableList(table, list);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = CacheFolder();
  FuzzedDataProvider input(data, size);
  const std::string code = fuzz::TakeText(input, 8);
  const std::string vqq = fuzz::TakeText(input, 4096);
  const std::string csv = input.ConsumeRemainingBytesAsString();
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    fs::remove(entry.path(), ignored);
  Write("vqq.vqq", vqq);
  Write("csv.csv", csv);
  Write("both.vqq", vqq);
  Write("both.csv", csv);

  HL7TableLookupStart();
  fuzz::Unraised([&] {
    TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
    for (const char* table : {"vqq", "csv", "both"}) ReadTable(*lookup, table, code);
  });
  // The end of the run writes the tables it loaded.
  fuzz::Unraised([] { HL7TableLookupStop(); });
  for (const char* name : {"vqq.vqq", "csv.csv", "both.vqq", "both.csv"})
    fs::remove(folder + "/" + name, ignored);
  return 0;
}
