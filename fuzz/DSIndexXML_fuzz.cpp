// Any bytes as the repository's index XML loaded into an index list (the first byte chooses keys
// only), then every item's derived values and the list's look-ups and filter by codes taken from
// the items themselves. Failures are the XML reader's exceptions, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "XML/RegisterXML.h"
#include "cds/repository/DSObjectRepository.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7DTDecoder.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterXML();
  RegisterHL7();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::Guarded([&] {
    TRef<TIndexList> list = MakeRef<TIndexList>();
    list->LoadFromXML(text, (data[0] & 1) != 0);
    TRef<IHL7CEList> codes(MakeRef<TCEDecoder>().get());
    for (std::int32_t index = 0; index < list->Count(); ++index) {
      TRef<IDSIndexItem> item = list->Item(index);
      item->GetContentType();
      item->GetContentIdentifier();
      if (TRef<IHL7CE> code = item->GetCode()) {
        item->MatchesCE(list->GetContentType(), code);
        list->IndexOfItem(code);
        if ((data[0] & 2) != 0 && index % 2 == 0) codes->Add(code);
      }
    }
    list->FilteronCEList(codes);
  });
  return 0;
}
