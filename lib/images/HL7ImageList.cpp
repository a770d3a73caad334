// Images read out of and written into result messages, and the cache that fetches server images.
#include "images/HL7ImageList.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "ebobj/ebBusyIndicator.h"
#include "hl7/DrugRecordsGen.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7ORXEditing.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesBase.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/lookups/HL7ImageProducers.h"
#include "hl7client/lookups/HL7InThreadIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The first value of OBX-5 as text; empty when the value is not a text.
std::string FirstOBXValueText(const TRef<IOBX>& obx) {
  // Tried in this order: a simple type gives its own value, and another data type falls back to
  // its general text form.
  TRef<IInterface> value = obx->GetObservation_Value(0);
  if (TRef<IHL7SimpleTypes> text = Supports<IHL7SimpleTypes>(value))
    return text->GetSimpleTypeValue(false);
  if (TRef<IHL7DTBase> any = Supports<IHL7DTBase>(value)) return any->GetasText();
  return {};
}

// Moves the message's own OBX cursor and leaves it there. The cursor is shared by whoever holds
// the message, so each reader here positions it anew instead of relying on an earlier call.
TRef<IOBX> ImageOBXAt(const TRef<IMESSAGE_ORX>& orx, std::int32_t position) {
  orx->SetOBXIndex(position);
  return orx->GetOBX();
}

// A free-standing copy of a pointer: the decoder that holds it lives as long as the copy.
TRef<IHL7RP> CopyImageRP(const TRef<IHL7RP>& rp) {
  TRef<THL7RPDecoder> holder = MakeRef<THL7RPDecoder>();
  holder->SetRP(rp);
  return holder->GetRP();
}

[[noreturn]] void RaiseImageListIndexError(std::int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// A new OBX of `valueType` at the message's end, with set ID, identifier, sub-ID and status.
TRef<IOBX> AddImageOBX(THL7Translator& translator, std::int32_t& obxID, std::int32_t subID,
                       const char* valueType, const char* code) {
  TRef<IOBX> obx;
  if (!translator.AddNewSegment<IOBX>("OBX", obx))
    throw Exception("The message does not make OBX segments");
  obx->SetSet_ID(IntToStr(obxID));
  // Set before the callers ask for value 0, because they cast that value to the interface that
  // fits the type named here.
  obx->SetValue_Type(valueType);
  TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  identifier->SetIdentifier(code);
  identifier->SetText("");
  identifier->SetNameOfCodingSystem(kImageOBXCodingSystem);
  obx->SetObservation_SubID(IntToStr(subID));
  obx->SetObserv_Results_Status("F");
  // The caller's counter moves on with every segment, while the sub-ID is left for the caller to
  // advance once per image.
  ++obxID;
  return obx;
}

// The first value must be a simple type, as it is in the ST and FT segments this is used for: the
// cast result is used without a check.
void SetFirstOBXText(const TRef<IOBX>& obx, const std::string& text) {
  Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))->SetSimpleTypeValue(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7Image

THL7Image::THL7Image()
    : FSourceApplication(CloneHD(HL7RegistrarServices()->MyAssigningAuthority())) {}

// Other subtypes come back as the stored bytes, with no conversion to JPEG.
std::vector<std::uint8_t> THL7Image::GetDisplayJPEG() {
  if (FImage_SubType == THL7ED_SubType::stDICOM) throw Exception(kDICOMNotSupported);
  return FImage;
}

void THL7Image::SetSourceApplication(const TRef<IHL7HD>& value) {
  FSourceApplication = CloneHD(value);
}

// This setter alone marks the bytes as changed. The load methods write the field directly, so
// loading does not count as an update, and GetUpdated also wants a load from ED or RP to have
// taken place.
void THL7Image::SetImage(const std::vector<std::uint8_t>& value) {
  FImage = value;
  FUpdated = true;
}

void THL7Image::LoadFromED(const TRef<IHL7ED>& ed) {
  FImage_Type = StrToEDType(ed->GetMainTypeData());
  FImage_SubType = StrToEDSubType(ed->GetDataSubType());
  FImage = ed->LoadDataTBytes();
  SetSourceApplication(ed->GetSourceApplication());
  FLoaded = true;
}

void THL7Image::LoadFromRP(const TRef<IHL7RP>& rp) {
  FImage_Type = StrToEDType(rp->GetTypeOfData());
  FImage_SubType = StrToEDSubType(rp->GetSubType());
  {
    // The wait cursor while the image is fetched.
    const TRef<IInterface> busy = ShowBusyIndicator();
    // Bound to the global cache for this call only: while another component stays bound, a
    // second read of the same pointer finds the image there.
    TStandaloneImagecache cache;
    // Named before the load, so that the lookup goes to the shared cache and a fetched image is
    // stored there.
    cache.SetCacheName(kGlobalImageCacheName);
    // The pointer's text form is the cache key. A miss makes the cache call its NeedImage handler,
    // which asks the server; a null stream means that failed too, and the bytes and pointer held
    // so far stay.
    if (TMemoryStream* stream =
            cache.LoadImage(THL7RPDecoder::RPToString(rp), TImageGroup::igServer)) {
      // The bytes are copied while the cache still exists, so the image keeps nothing that refers
      // to the stream's memory. The range runs from the start of the buffer, whatever the stream's
      // position.
      const std::vector<std::uint8_t> bytes(
          reinterpret_cast<const std::uint8_t*>(stream->Memory()),
          reinterpret_cast<const std::uint8_t*>(stream->Memory()) + stream->Size());
      FImage = bytes;
      // A pointer of its own, apart from the message it was read from, which may change.
      FImageRP = CopyImageRP(rp);
    }
  }
  // Done whether or not the fetch brought an image, as with the type and subtype above.
  SetSourceApplication(rp->GetApplicationID());
  FLoaded = true;
}

// Neither the loaded nor the updated flag is touched, so an image first filled this way is not
// reported as updated, even after SetImage.
void THL7Image::LoadFromStream(TStream& stream, const std::string& imageHL7Date,
                               THL7ED_Type imageType, THL7ED_SubType imageSubType) {
  TBytesStream bytes;
  bytes.LoadFromStream(stream);
  FImage = bytes.Bytes();
  FImage_Date = imageHL7Date;
  FImage_Type = imageType;
  FImage_SubType = imageSubType;
}

void THL7Image::WriteToED(const TRef<IHL7ED>& ed) {
  ed->AddTBytes(FImage, FImage_Type, FImage_SubType, THL7ED_Encoding::enBase64);
  ed->SetSourceApplication(FSourceApplication);
}

// ---------------------------------------------------------------------------------------------
// THL7ImageList

TRef<IHL7Image> THL7ImageList::GetHL7Image(std::int32_t index) {
  if (index < 0 || index >= Count()) RaiseImageListIndexError(index);
  return FImages[static_cast<std::size_t>(index)];
}

// Gives the index of the new entry. The same image may be added twice, as no check for duplicates
// is made.
std::int32_t THL7ImageList::AddImage(const TRef<IHL7Image>& image) {
  FImages.push_back(image);
  return Count() - 1;
}

void THL7ImageList::DeleteImage(std::int32_t index) {
  if (index < 0 || index >= Count()) RaiseImageListIndexError(index);
  FImages.erase(FImages.begin() + index);
}

TRef<IHL7Image> THL7ImageList::NewImage() { return MakeRef<THL7Image>(); }

std::int32_t THL7ImageList::ReadFromHL7(THL7Translator&, std::int32_t& startOBX,
                                        std::int32_t& endOBX) {
  startOBX = -1;
  endOBX = -1;
  return 0;
}

std::int32_t THL7ImageList::ReadFromORX(const TRef<IMESSAGE_ORX>& orx) {
  std::int32_t startOBX = -1;
  std::int32_t endOBX = -1;
  return ReadFromORX(orx, startOBX, endOBX);
}

std::int32_t THL7ImageList::ReadFromORX(const TRef<IMESSAGE_ORX>& orx, std::int32_t& startOBX,
                                        std::int32_t& endOBX) {
  // Set first, so that the early return for a message without images reports -1 for both
  // positions.
  startOBX = -1;
  endOBX = -1;
  TRef<IHL7ImageAnalysis> analysis = CreateImageAnalysis();
  if (!analysis->ContainsImages(orx)) return 0;
  startOBX = analysis->GetStartOBX();
  endOBX = analysis->GetEndOBX();
  // The result counts the groups of this message, not the list: with 2 images already held and 3
  // groups read, it is 3 while Count() gives 5.
  const std::int32_t groups = analysis->ImageCount();
  for (std::int32_t group = 0; group < groups; ++group) {
    TRef<IHL7Image> image = NewImage();
    // Selects the group that the title, image and comment positions below refer to, so it has to
    // come before them.
    analysis->SetImageIndex(group);
    if (const std::int32_t title = analysis->TitleOBXIndex(); title >= 0)
      image->SetTitle(FirstOBXValueText(ImageOBXAt(orx, title)));
    TRef<IOBX> obx = ImageOBXAt(orx, analysis->ImageOBXIndex());
    const std::string valueType = obx->GetValue_Type();
    bool loaded = false;
    if (valueType == "ED") {
      if (TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0))) {
        image->LoadFromED(ed);
        loaded = true;
      }
    } else if (valueType == "RP") {
      if (TRef<IHL7RP> rp = Supports<IHL7RP>(obx->GetObservation_Value(0))) {
        image->LoadFromRP(rp);
        loaded = true;
      }
    }
    if (loaded) {
      // The cursor may have moved while the image was fetched.
      obx = ImageOBXAt(orx, analysis->ImageOBXIndex());
      const std::string date = obx->GetDate_Of_Observation();
      TRef<IOBR> obr = orx->GetOBR();
      // The OBX's own date wins. Only when it is empty and there is an OBR does the order's
      // observation date stand in; with neither, the date is empty.
      image->SetImage_Date(!date.empty() || !obr ? date : obr->GetObservation_Date());
    }
    if (const std::int32_t comment = analysis->CommentOBXIndex(); comment >= 0)
      image->SetComment(FirstOBXValueText(ImageOBXAt(orx, comment)));
    // Added even when the value was neither ED nor RP, so the list grows by one entry per group
    // and the returned count holds.
    AddImage(image);
  }
  return groups;
}

std::int32_t THL7ImageList::WriteToHL7(std::int32_t& obxID, std::int32_t& subID,
                                       THL7Translator& translator) {
  // With obxID 4 and subID 1, an embedded image with title and comment becomes OBX 4 (ST), 5 (ED)
  // and 6 (FT), all with sub-ID 1; the next image starts at OBX 7 with sub-ID 2. Both counters are
  // the caller's and end at the next free number.
  for (const TRef<IHL7Image>& image : FImages) {
    if (!image->GetTitle().empty()) {
      TRef<IOBX> title = AddImageOBX(translator, obxID, subID, "ST", kImageTitleOBXCode);
      SetFirstOBXText(title, image->GetTitle());
    }
    // An image that has a pointer is written as that pointer alone, without its bytes; the others
    // are embedded.
    if (TRef<IHL7RP> rp = image->GetImageRP()) {
      TRef<IOBX> obx = AddImageOBX(translator, obxID, subID, "RP", kImageOBXCode);
      AssignRP(rp, Supports<IHL7RP>(obx->GetObservation_Value(0)));
      obx->SetDate_Of_Observation(image->GetImage_Date());
    } else {
      TRef<IOBX> obx = AddImageOBX(translator, obxID, subID, "ED", kImageOBXCode);
      image->WriteToED(Supports<IHL7ED>(obx->GetObservation_Value(0)));
      obx->SetDate_Of_Observation(image->GetImage_Date());
    }
    if (!image->GetComment().empty()) {
      TRef<IOBX> comment = AddImageOBX(translator, obxID, subID, "FT", kImageCommentOBXCode);
      SetFirstOBXText(comment, image->GetComment());
    }
    ++subID;
  }
  return Count();
}

// ---------------------------------------------------------------------------------------------
// TStandaloneImagecache

TStandaloneImagecache::TStandaloneImagecache(TComponent* owner) : TImageCache(owner) {
  // The base cache calls this handler for an image it does not hold.
  SetOnNeedImage([this](TImageCache*, TImageGroup imageGroup, const std::string& imageName,
                        TMemoryStream*& image) { NeedImage(imageGroup, imageName, image); });
}

void TStandaloneImagecache::NeedImage(TImageGroup imageGroup, const std::string& imageName,
                                      TMemoryStream*& image) {
  image = nullptr;
  switch (imageGroup) {
    case TImageGroup::igMimsTable:
    case TImageGroup::igMimsImage:
      // The raise ends both Mims cases; control must not run on into the server case.
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                        kMimsImagesNotSupported);
    case TImageGroup::igServer: {
      // Cleared before each fetch, so that an earlier success cannot vouch for this one.
      FSuccess = false;
      TRef<TRPImageProducer> request = TRPImageProducer::CreateForRPImage(
          kStandaloneImageToken, THL7MessageType::mtORU_R, imageName);
      // Runs to its end on this thread, so the request's outcome is settled when AddImageLater
      // looks at it.
      request->ExecuteInCallingThread(nullptr);
      AddImageLater(TRef<IHL7Producer>(request.get()));
      // Read from the shared cache itself: asking the component again would ask this handler
      // again whenever the image did not go in (a name cached under another group).
      if (FSuccess && CacheRes()) CacheRes()->LoadImage(imageName, TImageGroup::igServer, image);
      return;
    }
    default:
      return;
  }
}

void TStandaloneImagecache::AddImageLater(const TRef<IHL7Producer>& producer) {
  // A failed request leaves the cache and the success flag as they were.
  if (!producer || !producer->GetSuccess()) return;
  if (TRef<IMims_Image> mims = Supports<IMims_Image>(producer)) {
    const std::string type = mims->GetImageType();
    const std::string name = "mims_" + mims->GetImageName();
    if (type == "TABLE")
      AddImage(TImageGroup::igMimsTable, name, mims->GetImage());
    else if (type == "IMAGE")
      AddImage(TImageGroup::igMimsImage, name, mims->GetImage());
    else if (type == "CMI")
      AddImage(TImageGroup::igMimsCMI, name, mims->GetImage());
    // A type other than these three is not cached, and Mims images never set the success flag,
    // which stands for server images only.
    return;
  }
  if (TRef<IRPImage> rp = Supports<IRPImage>(producer)) {
    // Stored under the source name the request reports; NeedImage finds it again only if that
    // equals the name it was asked for.
    AddImage(TImageGroup::igServer, rp->GetSRC(), rp->GetImage());
    FSuccess = true;
  }
}

}  // namespace halyard
