// The captured order mapper's speed: a full order form (patient, provider, copy-to doctors, six
// tests, a 200 KB page PDF) mapped into its ORM^O01, beside reading the same message back into a
// container (the least a message of that size costs).
#include <benchmark/benchmark.h>

#include <string>

#include "capture/MapMetafileFormFieldToORM.h"
#include "capture/UOBXItems.h"
#include "core/Streams.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/handlers/ORMHandler.h"
#include "hl7client/orders/MessageKey.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Times two jobs over one fixed order form: mapping it to an order message, and loading such a
// message into a fresh container and writing it out again. Both benchmarks first run a shared
// start-up that installs this registrar, fake storage and the HL7 registrations. The form's fields
// are built once and lent to each mapper by pointer, while the page bytes are copied into a new
// stream for each mapping. The read-back input comes from a mapper with the same settings.
class TOrderMapBenchRegistrar : public TFakeHL7Registrar {
 public:
  // Constant, so repeated calls need no counter or stored state.
  std::string NewOrderID() override { return "ORDER1"; }
};

void OrderMapBenchStart() {
  // The static's initializer runs once, however often the library re-enters a benchmark function,
  // so the framework is not started twice.
  static const bool started = [] {
    TTestServices services;
    services.HL7Registrar = MakeRef<TOrderMapBenchRegistrar>();
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    RegisterHL7();
    RegisterORMAccess();
    InstallMessageKeyHash();
    return true;
  }();
  (void)started;
}

const TFieldDictionary& OrderMapBenchForm() {
  static const TFieldDictionary fields = [] {
    TFieldDictionary made;
    // Each text becomes its own entry under the name, in the order given, so a two-line address is
    // two entries rather than one joined string.
    auto field = [&](const char* name, std::initializer_list<const char*> texts) {
      for (const char* text : texts) made[name].emplace_back(text, kValueOnlyRect, 0, 0);
    };
    field("Patient - Surname, Given names", {"SMITH, John Paul"});
    field("Patient Date of Birth - dd/mm/yyyy", {"03/04/1970"});
    field("Patient Sex (BP)", {"M"});
    field("Patient Medicare No", {"2123 45670 1"});
    field("Patient Address", {"12 Smith St", "Brisbane QLD 4000"});
    field("Patient Phone (hm or mobile)", {"0412 345 678"});
    field("Ordering Provider Number", {"2426621B"});
    field("Ordering Provider Name - Title Given Family", {"Dr Jane Citizen"});
    field("Ordering Provider Address", {"1 Main St", "Brisbane QLD 4000"});
    field("Ordering Provider Phone", {"07 3123 4567"});
    field("Order Copy Doctors", {"Dr A Smith, 1 Main St", "Brisbane QLD 4000", "Dr B Jones"});
    field("MD Barcode Text", {"ABC-12345"});
    field("Ordered Tests", {"FBC; UEC; LFT; TFT; HbA1c; Lipids"});
    field("Order Clinical Notes", {"Tired for three weeks."});
    return made;
  }();
  return fields;
}

std::string OrderMapBenchPDF() {
  std::string bytes(200 * 1024, ' ');
  // Keeps the low byte of at * 31: index 9 gives 279, stored as 23. As 31 is odd, all 256 byte
  // values occur before the pattern repeats.
  for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>(at * 31);
  return bytes;
}

std::string OrderMapBenchMessage() {
  TMetafileOrderFormORMMapper mapper;
  mapper.SetFieldsDict(&OrderMapBenchForm());
  mapper.SetDefaultCountryHL7Code("AUS");
  const std::string bytes = OrderMapBenchPDF();
  TBytesStream pdf;
  pdf.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  TOBXItemList items;
  mapper.FieldsAndModelToHL7(std::string(40, 'n'), &pdf, items);
  return mapper.OrderMessage();
}

void BM_MapOrderFormToORM(benchmark::State& state) {
  OrderMapBenchStart();
  const std::string bytes = OrderMapBenchPDF();
  for (auto _ : state) {
    // Mapper, stream and item list are new each round, so nothing carries over in them; building
    // them and copying the 200 KB is part of the time.
    TMetafileOrderFormORMMapper mapper;
    mapper.SetFieldsDict(&OrderMapBenchForm());
    mapper.SetDefaultCountryHL7Code("AUS");
    TBytesStream pdf;
    pdf.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TOBXItemList items;
    mapper.FieldsAndModelToHL7(std::string(40, 'n'), &pdf, items);
    benchmark::DoNotOptimize(mapper.OrderMessage().size());
  }
}
BENCHMARK(BM_MapOrderFormToORM)->Unit(benchmark::kMillisecond);

void BM_ReadOrderMessageBack(benchmark::State& state) {
  OrderMapBenchStart();
  // Mapped before the loop, so the mapping cost stays out of the read-back figure.
  const std::string message = OrderMapBenchMessage();
  for (auto _ : state) {
    THL7ComboBase combo;
    combo.LoadFromString(message);
    benchmark::DoNotOptimize(combo.AsString().size());
  }
}
BENCHMARK(BM_ReadOrderMessageBack)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
