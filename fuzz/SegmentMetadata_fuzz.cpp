// Segment metadata over outside messages: a fuzzed data-type set, field name and text value are
// read and written through every catalogue (ZDL, OBR, ORC, MSH, PID, PV1, STF, OBX, RXO, QRD, ARQ,
// SCH, RF1, ZPP) of a fuzzed ER7 message, by a fuzzed name and by registered paths. Nothing
// crashes; a read or write that raises leaves the message text as it was, except that a typed PID
// or STF path may first append the repetition of its kind: the same call again then raises and
// changes nothing.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "hl7/HL7ARQMetadataGen.h"
#include "hl7/HL7QRDMetadataGen.h"
#include "hl7/HL7RF1MetadataGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/HL7SCHMetadataGen.h"
#include "hl7/HL7ZPPMetadataGen.h"
#include "hl7/metadata/HL7MSHMessageObjects_MD.h"
#include "hl7/metadata/HL7MetadataModelFake.h"
#include "hl7/metadata/HL7OBRMessageObjects_MD.h"
#include "hl7/metadata/HL7OBXMessageObjects_MD.h"
#include "hl7/metadata/HL7ORCMessageObjects_MD.h"
#include "hl7/metadata/HL7PIDMessageObjects_MD.h"
#include "hl7/metadata/HL7PV1MessageObjects_MD.h"
#include "hl7/metadata/HL7RXOMessageObjects_MD.h"
#include "hl7/metadata/HL7STFMessageObjects_MD.h"
#include "hl7/metadata/HL7SegmentMetadataSet.h"
#include "hl7/metadata/HL7ZDLMessageObjects_MD.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

struct TCatalogue {
  THL7SegmentType Kind;
  const TMetadataPathEntry* Paths;
  int Count;
  // Set for a catalogue filed by name only (RF1 has no kind).
  const char* Name = nullptr;
};

const TCatalogue kCatalogues[] = {
    {THL7SegmentType::sZDL, kZDLMetadataPaths, kZDLMetadataPathCount},
    {THL7SegmentType::sOBR, kOBRMetadataPaths, kOBRMetadataPathCount},
    {THL7SegmentType::sORC, kORCMetadataPaths, kORCMetadataPathCount},
    {THL7SegmentType::sMSH, kMSHMetadataPaths, kMSHMetadataPathCount},
    {THL7SegmentType::sPID, kPIDMetadataPaths, kPIDMetadataPathCount},
    {THL7SegmentType::sPV1, kPV1MetadataPaths, kPV1MetadataPathCount},
    {THL7SegmentType::sSTF, kSTFMetadataPaths, kSTFMetadataPathCount},
    {THL7SegmentType::sOBX, kOBXMetadataPaths, kOBXMetadataPathCount},
    {THL7SegmentType::sRXO, kRXOMetadataPaths, kRXOMetadataPathCount},
    {THL7SegmentType::sQRD, kQRDMetadataPaths, kQRDMetadataPathCount},
    {THL7SegmentType::sARQ, kARQMetadataPaths, kARQMetadataPathCount},
    {THL7SegmentType::sSCH, kSCHMetadataPaths, kSCHMetadataPathCount},
    {THL7SegmentType::sNone, kRF1MetadataPaths, kRF1MetadataPathCount, "RF1"},
    {THL7SegmentType::sZPP, kZPPMetadataPaths, kZPPMetadataPathCount}};

THL7DataTypes SetFromBits(std::uint64_t bits) {
  THL7DataTypes set;
  for (int ordinal = 0; ordinal < kEnumCount<THL7DataType>; ++ordinal)
    if (bits & (std::uint64_t{1} << ordinal)) set.Include(static_cast<THL7DataType>(ordinal));
  return set;
}

// Runs `call`; when it raises, the message must be as it was.
template <class Call>
void Checked(TFakeMetadataModel& model, Call call) {
  const std::string before = model.Text();
  try {
    call();
  } catch (const std::exception&) {
    const std::string after = model.Text();
    if (after == before) return;
    // Only a typed repetition appended before the value was refused: found the second time.
    try {
      call();
    } catch (const std::exception&) {
      if (model.Text() == after) return;
    }
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  // The display settings the date texts read (the program always has its global storage).
  TRef<TFakeStorage> storage = MakeRef<TFakeStorage>();
  storage->Set("HTML", "DateSeparator", "/");
  services.GlobalStorage = storage;
  StartTestFramework(services);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const THL7DataTypes set = SetFromBits(input.ConsumeIntegral<std::uint64_t>());
  const std::string name = fuzz::TakeText(input, 96);
  const std::string text = fuzz::TakeText(input, 64);
  const int pick = input.ConsumeIntegral<std::uint16_t>();
  const bool nilValue = input.ConsumeBool();
  const std::string body = input.ConsumeRemainingBytesAsString();

  TRef<TFakeMetadataModel> model = MakeRef<TFakeMetadataModel>();
  try {
    model->Combo.LoadFromString("MSH|^~\\&|" + body);
  } catch (const std::exception&) {
    return 0;
  }
  THL7SegmentMetadataSet catalogues(model.get());
  const TRef<IInterface> value = nilValue ? nullptr : MetadataText(text);
  for (const TCatalogue& catalogue : kCatalogues) {
    TSegmentMetadata& md =
        *(catalogue.Name ? catalogues.ForName(catalogue.Name) : catalogues.ForKind(catalogue.Kind));
    Checked(*model, [&] { md.GetFieldValue(set, name); });
    Checked(*model, [&] { md.SetFieldValue(set, name, value, nullptr); });
    // A registered path, with its own tag and with the fuzzed set.
    const std::string path = catalogue.Paths[pick % catalogue.Count].Path;
    const std::string field = path.substr(path.find(':') + 1);
    const THL7DataTypes own{StrToDataType(path.substr(0, path.find(':')))};
    for (const THL7DataTypes& tags : {own, set}) {
      Checked(*model, [&] {
        TRef<IInterface> read = md.GetFieldValue(tags, field);
        // Writing back what was read, a list or composite onto itself included.
        md.SetFieldValue(tags, field, read, nullptr);
      });
      Checked(*model, [&] { md.SetFieldValue(tags, field, value, nullptr); });
    }
  }
  return 0;
}
