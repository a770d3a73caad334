// Product and pack pictures from the drug database.
#include "medication/UMedicationImage.h"

#include "core/Exception.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "hl7client/calls/HL7Combo.h"
#include "medication/dmMimsIntf.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

// The sign is tested before the cast to an unsigned size. With nothing loaded, index 0 is refused
// too.
void CheckMedicationImageIndex(std::int32_t index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count)
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

TStream* TMedicationImages::GetImageStreamList(std::int32_t index) {
  CheckMedicationImageIndex(index, FImageStreamList.size());
  return FImageStreamList[static_cast<std::size_t>(index)].get();
}

std::string TMedicationImages::GetDescription(std::int32_t index) {
  CheckMedicationImageIndex(index, FDescriptionList.size());
  return FDescriptionList[static_cast<std::size_t>(index)];
}

// Each call builds and runs a query of its own and hands the reply to LoadReply. As that appends,
// loading the same product twice holds its pictures twice unless Clear comes between.
std::int32_t TMedicationImages::Load(const std::string& prodCode) {
  TdmVQQ vqq;
  vqq.BuildMIMSProductImageByProdCode(prodCode);
  return LoadReply(vqq.Execute(THL7MessageType::mtMASTER, kDefaultServerName));
}

std::int32_t TMedicationImages::Load(const std::string& prodCode, const std::string& formCode,
                                     const std::string& packCode) {
  TdmVQQ vqq;
  vqq.BuildMIMSProductImageforPack(prodCode, formCode, packCode);
  return LoadReply(vqq.Execute(THL7MessageType::mtMASTER, kDefaultServerName));
}

// Keeps the RDT rows whose field 0 is "MIMSIMG", taking the description from field 3 and the
// Base64 picture from field 4. Both lists grow together, so one index serves a picture and its
// description.
std::int32_t TMedicationImages::LoadReply(const std::string& reply) {
  THL7Combo combo;
  combo.LoadFromString(reply);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (translator.GetSegmentName(index) != "RDT") continue;
    const TRef<IRDT> row = Supports<IRDT>(translator.GetSegment(index));
    if (!row || row->GetField_Value(0) != "MIMSIMG") continue;
    const std::string picture = row->GetField_Value(4);
    if (picture.empty()) continue;
    auto stream = std::make_unique<TMemoryStream>();
    // Decoding comes before either list is touched, so a malformed picture that raises here leaves
    // the lists equally long.
    Base64DecodeToStream(picture, *stream);
    stream->SetPosition(0);
    FImageStreamList.push_back(std::move(stream));
    FDescriptionList.push_back(row->GetField_Value(3));
  }
  return GetCount();
}

// Destroys the streams, so pointers obtained from GetImageStreamList must not be used afterwards.
void TMedicationImages::Clear() {
  FImageStreamList.clear();
  FDescriptionList.clear();
}

}  // namespace halyard
