// Fuzzed table rows into the administrator-alert and value-set views: every property read,
// written and read back, values copied and cloned. Only the program's exceptions may come out;
// a written description or set name reads back as written (the name upper-cased), and a copy
// that reports a change leaves the destination's name and key as they were.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "core/StrCase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "hl7client/masterfiles/ebValueSet.h"

using namespace halyard;

namespace {

// Printable ASCII only, so that the round trip is exact (line breaks and tabs are rewritten by
// the formatted-text rules on purpose).
std::string Printable(std::string text) {
  for (char& ch : text)
    if (ch < 0x20 || ch > 0x7e) ch = 'x';
  return text;
}

void ReadAlert(const TRef<IRDT>& row) {
  TRef<IebAdminAlert> alert;
  fuzz::Guarded([&] { alert = TebAdminAlert::CreateForRDT(row); });
  if (!alert) return;
  fuzz::Guarded([&] {
    (void)alert->GetGUID();
    (void)alert->GetAlertLevel();
    (void)alert->GetDate();
  });
}

void ReadValue(const TRef<TebValueSet>& value) {
  fuzz::Guarded([&] { (void)value->GetPrimaryKey(); });
  (void)value->GetUpdateNumber();
  (void)value->GetValueSetName();
  (void)value->GetFamilyNameEx()->GetSurname();
  (void)value->GetFacility()->GetUniversalID();
  (void)value->GetNameContext()->GetIdentifier();
  (void)ValueSetContentDigest(value->asRDT());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  const std::string written = Printable(fuzz::TakeText(input, 64));
  const std::string rows = input.ConsumeRemainingBytesAsString();

  THL7ComboBase reply;
  bool loaded = false;
  fuzz::Guarded([&] {
    reply.LoadFromString("MSH|^~\\&|SRV|FAC||C|20240601||MFR^M05|R1|P|2.3.1\r" + rows);
    loaded = true;
  });
  if (!loaded) return 0;
  std::vector<TRef<TebValueSet>> values;
  fuzz::Guarded([&] {
    THL7MsgTranslator& decoder = reply.HL7Decoder();
    for (std::int32_t index = 0; index < decoder.GetCount() && index < 16; ++index) {
      TRef<IRDT> row = Supports<IRDT>(decoder.GetSegment(index));
      if (!row) continue;
      ReadAlert(row);
      values.push_back(TebValueSet::CreateForRDT(row));
    }
  });
  for (const TRef<TebValueSet>& value : values) {
    fuzz::Guarded([&] { ReadValue(value); });
    fuzz::Guarded([&] {
      TRef<TebValueSet> copy = TebValueSet::CreateForRDT(nullptr);
      copy->SetValueSetName("DEST");
      copy->SetPrimaryKey(7);
      // A row whose first field repeats may be read in the repeat layout, while writes always go
      // to fields; only a row without repeats must keep the written name and key.
      const bool repeats =
          Supports<IHL7Segment>(value->asRDT())->GetSegmentString().find('~') != std::string::npos;
      if (value->CopyTo(copy) && !repeats &&
          (copy->GetValueSetName() != "DEST" || copy->GetPrimaryKey() != 7))
        __builtin_trap();
      TRef<IebValueSet> clone = value->Clone();
      (void)clone->GetDescription();
    });
  }
  // Writing into a free-standing row reads back exactly; a field that is exactly two quotes is
  // HL7's explicit null and reads as empty text.
  if (written == "\"\"") return 0;
  TRef<TebValueSet> fresh = TebValueSet::CreateForRDT(nullptr);
  fresh->SetDescription(written);
  fresh->SetValueSetName(written);
  if (fresh->GetDescription() != written) {
    std::fprintf(stderr, "description \"%s\" read back as \"%s\"\n", written.c_str(),
                 fresh->GetDescription().c_str());
    __builtin_trap();
  }
  if (fresh->GetValueSetName() != UpperCase(written)) __builtin_trap();
  TRef<IebAdminAlert> alert = TebAdminAlert::CreateForRDT(nullptr);
  alert->SetText(written);
  if (alert->asRDT()->GetField_Value(4) != written) __builtin_trap();
  return 0;
}
