// The drug-database picture and the reference-pointer image requests.
#include "hl7client/lookups/HL7ImageProducers.h"

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/ISPRGen.h"
#include "hl7/IVTQGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/lookups/SPRReply.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {

namespace {

struct TMimsImageQuery {
  const char* ImageType;
  const char* QueryName;
};

constexpr TMimsImageQuery kMimsImageQueries[] = {
    {"IMAGE", "MIMS_RETRIEVE_IMAGE"},
    {"CMI", "MIMS_RETRIEVE_CMI_IMAGE"},
    {"CHEM", "MIMS_RETRIEVE_CHEM"},
    {"TABLE", "MIMS_RETRIEVE_TABLE"},
};

// Value `column` of the first RDT row whose first value is exactly `tag`; false when the reply
// has no such row.
bool FindImageRow(THL7MsgTranslator& decoder, const std::string& tag, std::int32_t column,
                  std::string& encoded) {
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (decoder.GetSegmentName(index) != "RDT") continue;
    TRef<IRDT> row = Supports<IRDT>(decoder.GetSegment(index));
    if (!row || row->GetField_Value(0) != tag) continue;
    encoded = row->GetField_Value(column);
    return true;
  }
  return false;
}

// The picture's bytes; one larger than kMaxImageBytes is refused, and the refusal logged.
std::vector<std::uint8_t> DecodeServerImage(TSender sender, const std::string& encoded) {
  std::vector<std::uint8_t> image = Base64DecodeToBytes(encoded);
  if (image.size() > kMaxImageBytes) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(llError, kImageTooLarge, std::to_string(image.size()));
    ExceptionFactory().RaiseException(sender, ExceptionClass<EHL7ResponseException>(),
                                      kImageTooLarge);
  }
  return image;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMimsImageProducer

TMimsImageProducer::TMimsImageProducer(std::int32_t token, THL7MessageType messageType,
                                       const std::string& imageName,
                                       const std::string& imageType)
    : TRDTProducer(token, messageType), FImageName(imageName), FImageType(imageType) {}

TRef<TMimsImageProducer> TMimsImageProducer::CreateForMimsImage(std::int32_t token,
                                                                THL7MessageType messageType,
                                                                const std::string& imageName,
                                                                const std::string& imageType) {
  return MakeRef<TMimsImageProducer>(token, messageType, imageName, imageType);
}

void TMimsImageProducer::ProduceHL7Now() {
  const char* queryName = nullptr;
  for (const TMimsImageQuery& query : kMimsImageQueries)
    if (FImageType == query.ImageType) queryName = query.QueryName;
  if (!queryName) throw EHL7ThreadException(Format(kMimsImageTypeUnknown, {FImageType}));
  Clear();
  Container().AddMSH("VQQ", "Q01");
  TRef<IVTQ> vtq = Supports<IVTQ>(Container().AddSegment("VTQ"));
  if (!vtq) throw EInvalidCast("Interface not supported");
  vtq->GetQuery_Name()->SetIdentifier(queryName);
  vtq->GetSelection_Criteria(0)->SetValue1(ChangeFileExt(FImageName, ""));
}

void TMimsImageProducer::ProcessResponse() {
  LoadResponse(true);
  std::string encoded;
  if (!FindImageRow(GetHL7Decoder(), kMimsImageRowTag, 3, encoded) || encoded.empty())
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ResponseException>(),
                                      kMimsImageMissing);
  FImage = DecodeServerImage(this, encoded);
}

// ---------------------------------------------------------------------------------------------
// TRPImageProducer

TRPImageProducer::TRPImageProducer(std::int32_t token, THL7MessageType messageType,
                                   const std::string& source)
    : TRDTProducer(token, messageType), FSRC(source) {
  const std::string prefix = kRPImageSourcePrefix;
  const std::string rpText = source.rfind(prefix, 0) == 0 ? source.substr(prefix.size()) : source;
  FRP = THL7RPDecoder::ReadString(rpText);
  const std::string pointer = FRP->GetPointer();
  const std::size_t equals = pointer.find('=');
  FImagePointer = pointer.substr(0, equals);
  if (equals != std::string::npos) FImagepassword = pointer.substr(equals + 1);
}

TRef<TRPImageProducer> TRPImageProducer::CreateForRPImage(std::int32_t token,
                                                          THL7MessageType messageType,
                                                          const std::string& source) {
  return MakeRef<TRPImageProducer>(token, messageType, source);
}

void TRPImageProducer::ProduceHL7Now() {
  Clear();
  GetHL7Decoder().SetIndividualMessages(false);
  Container().AddMSH("SPQ", std::string());
  Container().AddSPR(kRPImageQueryTag, kRPImageProcedure, "L");
  TRef<IHL7HD> application = FRP->GetApplicationID();
  const std::pair<const char*, std::string> params[] = {
      {"NamespaceID", application->GetNameSpaceID()},
      {"UniversalID", application->GetUniversalID()},
      {"UniversalIDType", application->GetUniversalIDType()},
      {"Image Pointer", FImagePointer},
      {"Password", FImagepassword},
  };
  std::int32_t repeat = 0;
  for (const auto& [name, value] : params) WriteSPRParameter(Container(), ++repeat, name, {value});
}

void TRPImageProducer::ProcessResponse() {
  LoadResponse(true);
  std::string encoded;
  if (!FindImageRow(GetHL7Decoder(), kRPImageRowTag, 1, encoded))
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ResponseException>(),
                                      kRPImageMissing, {FImagePointer});
  FImage = DecodeServerImage(this, encoded);
}

}  // namespace halyard
