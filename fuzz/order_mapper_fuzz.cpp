// Fuzzed recognised-field dictionaries of an order form through the captured order mapper: every
// form the mapper accepts gives an ORM^O01 that the order-message handler reads back, with one
// patient, at least one order and the retrieval key and barcode in MSH-27.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "capture/MapMetafileFormFieldToORM.h"
#include "capture/UOBXItems.h"
#include "core/Streams.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/handlers/ORMHandler.h"
#include "hl7client/orders/MessageKey.h"
#include "repository/ebAUSPathListRequests.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

// The field names the mapper reads, and one it does not.
const char* const kOrderMapperFields[] = {"Patient Names - First \"Alias\" Last",
                                          "Patient Names - First Last",
                                          "Patient Family names",
                                          "Patient Given names",
                                          "Patient - Surname, Given names",
                                          "Patient Sex (BP)",
                                          "Patient Sex (Genie)",
                                          "Patient Date of Birth - dd/mm/yyyy",
                                          "Patient Date of Birth - dd mmm yyyy",
                                          "Patient Medicare No",
                                          "Patient DVA No",
                                          "Patient Reference",
                                          "Patient Address (Comma Separated)",
                                          "Patient Address",
                                          "Patient Phone (Home)",
                                          "Patient Phone (hm or mobile)",
                                          "Patient phone (Work)",
                                          "Ordering Provider Number",
                                          "Ordering Provider Number - NZMC No",
                                          "Ordering Provider Name - Title Given Family",
                                          "Ordering Provider Address",
                                          "Ordering Provider Phone",
                                          "Ordering Provider Fax",
                                          "Order Copy Doctors",
                                          "Order Copy Doctor (MD Path)",
                                          "Order Copy Doctors (Genie)",
                                          "Order Copy Doctor (MD) #1",
                                          "MD Barcode Text",
                                          "BP Barcode Text",
                                          "Order Request Date",
                                          "Order Request Date - dd mmm yyyy",
                                          "Ordered Tests (Newline separated)",
                                          "Ordered Tests (Comma separated) - (Best Practice)",
                                          "Ordered Tests (Comma separated)",
                                          "Ordered Tests",
                                          "Order Clinical Notes",
                                          "Request to Provider Name",
                                          "Urgent",
                                          "Urgent Phone YN-",
                                          "Urgent Fax YN-",
                                          "Urgent Phone/Fax no",
                                          "Urgent By Time",
                                          "Country",
                                          "Confidential",
                                          "Do not send reports to My Health Record (BP)",
                                          "Do not send reports to My Health Record (Genie)",
                                          "MyHealthRecord Consent Withdrawal",
                                          "Something else"};

// Orders without a barcode number get a group number from the registrar.
class TOrderMapperRegistrar : public TFakeHL7Registrar {
 public:
  std::string NewOrderID() override { return "ORDER" + std::to_string(++FOrders); }
  int FOrders = 0;
};

void StartOrderMapperFramework() {
  TTestServices services;
  services.HL7Registrar = MakeRef<TOrderMapperRegistrar>();
  services.GlobalStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
  RegisterHL7();
  RegisterORMAccess();
  InstallMessageKeyHash();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartOrderMapperFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  TFieldDictionary fields;
  const int fieldCount = input.ConsumeIntegralInRange(0, 12);
  for (int field = 0; field < fieldCount && input.remaining_bytes() > 0; ++field) {
    const std::size_t name =
        input.ConsumeIntegralInRange<std::size_t>(0, std::size(kOrderMapperFields) - 1);
    TImageTextList& texts = fields[kOrderMapperFields[name]];
    const int textCount = input.ConsumeIntegralInRange(0, 3);
    for (int text = 0; text < textCount; ++text)
      texts.emplace_back(fuzz::TakeText(input, 80), kValueOnlyRect, 0, 0);
  }
  const std::string nonce = input.ConsumeBool() ? "NONCE" : "";
  TBytesStream pdf;
  const std::string bytes = fuzz::TakeText(input, 16);
  pdf.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));

  TMetafileOrderFormORMMapper mapper;
  mapper.SetFieldsDict(&fields);
  mapper.SetDefaultCountryHL7Code(input.ConsumeBool() ? "AUS" : "NZL");
  TOBXItemList items;
  if (!mapper.FieldsAndModelToHL7(nonce, &pdf, items)) {
    // Only a tests field whose every entry is blank leaves the form without requests.
    if (mapper.Selected().Count() != 0) __builtin_trap();
    return 0;
  }
  TRef<IORMAccess> access = CreateORMHandlerAccess(mapper.OrderMessage());
  TRef<IMESSAGE_ORM> orm = access->ORM();
  TRef<IHL7MSG> type = orm->MSH()->GetMessage_Type();
  if (type->GetMessageType() != "ORM" || type->GetTriggerEvent() != "O01") __builtin_trap();
  if (orm->PIDCount() != 1 || orm->ORCCount() != mapper.Selected().Count()) __builtin_trap();
  for (std::int32_t order = 0; order < orm->ORCCount(); ++order) {
    orm->SetORCIndex(order);
    if (access->OBRCount() != 1) __builtin_trap();
  }
  const int instructions = orm->MSH()->Security_Handling_Instructions_count();
  if (instructions != (nonce.empty() ? 2 : 3)) __builtin_trap();
  return 0;
}
