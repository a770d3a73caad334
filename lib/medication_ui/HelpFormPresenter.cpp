// The help window's page settings and image service.
#include "medication_ui/HelpFormPresenter.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7client/lookups/HL7ImageProducers.h"
#include "hl7client/lookups/HL7InThread.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "html/style/UDisplayImages.h"
#include "medication/UMIMSIntegration.h"
#include "medication/ebMimsCache.h"

namespace halyard {

namespace {

QByteArray BytesOf(TMemoryStream& stream) {
  const std::int64_t size = stream.Size();
  QByteArray bytes(static_cast<qsizetype>(size), '\0');
  const std::int64_t position = stream.Position();
  stream.SetPosition(0);
  if (size > 0) stream.Read(bytes.data(), size);
  stream.SetPosition(position);
  return bytes;
}

// The digits of `text` with a leading minus sign, as a number; nothing without a digit.
std::optional<int> NumberIn(const std::string& text) {
  std::string digits;
  for (const char ch : text) {
    if ((ch >= '0' && ch <= '9') || (ch == '-' && digits.empty())) digits += ch;
  }
  int value = 0;
  if (!TryStrToInt(digits, value)) return std::nullopt;
  return value;
}

void LogUnknownImageType(const std::string& type) {
  if (const TRef<IebLog> log = Framework() ? Framework()->Log() : nullptr) {
    log->SendMsg(1, mtError, Format(kMimsImageTypeUnknown, {type}));
  }
}

}  // namespace

THelpFormPresenter::THelpFormPresenter(TRef<IHL7RequestThread> requests)
    : FRequests(requests ? std::move(requests) : TRef<IHL7RequestThread>(MakeRef<THL7InThread>())) {
  FImageCache.SetCacheName(kHelpImageCacheName);
  FImageCache.SetCacheSize(kHelpImageCacheSize);
  FImageCache.SetOnNeedImage([this](TImageCache*, TImageGroup group, const std::string& name,
                                    TMemoryStream*& image) { NeedImage(group, name, image); });
  FImageCache.SetOnUpdateView([this](TImageCache*, const std::string& name,
                                     TMemoryStream& stream) { UpdateView(name, stream); });
  FRequests->SetOnExecutionObjectback(
      [this](TObject*, std::int32_t token, const TRef<IHL7Producer>& producer) {
        ExecutionObjectback(token, producer);
      });
}

THelpFormPresenter::~THelpFormPresenter() {
  FImageCache.SetOnUpdateView(nullptr);
  FImageCache.SetOnNeedImage(nullptr);
  FRequests->SetOnExecutionObjectback(nullptr);
  FRequests->Disconnect();
}

std::string THelpFormPresenter::TagPairText(const std::string& line, const std::string& tag) {
  const std::string open = "<" + tag + ">";
  const std::size_t start = line.find(open);
  if (start == std::string::npos) return {};
  const std::size_t from = start + open.size();
  const std::size_t end = line.find("</" + tag + ">", from);
  return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

void THelpFormPresenter::ApplyPageSettings(const std::string& html, THelpPageSettings& settings) {
  const std::string line = html.substr(0, html.find_first_of("\r\n"));
  if (line.find("caption") != std::string::npos) settings.Caption = TagPairText(line, "caption");
  if (line.find("formheight") != std::string::npos) {
    if (const auto height = NumberIn(TagPairText(line, "formheight"))) settings.Height = *height;
  }
  if (line.find("formwidth") != std::string::npos) {
    if (const auto width = NumberIn(TagPairText(line, "formwidth"))) settings.Width = *width;
  }
}

QRect THelpFormPresenter::InitialGeometry(int height, int width, const QRect& screen, bool centre,
                                          const QRect& current) {
  if (height != 0 && width != 0) return QRect(current.topLeft(), QSize(width, height));
  const QSize size(screen.width() * 3 / 4, screen.height() * 3 / 4);
  if (!centre) return QRect(current.topLeft(), size);
  QRect rect(QPoint(0, 0), size);
  rect.moveCenter(screen.center());
  return rect;
}

std::optional<QByteArray> THelpFormPresenter::Image(const std::string& name) {
  if (name == kMimsLogoPlaceholder) return BytesOf(MIMSIntegration()->GetImageStream());
  if (name.starts_with(kMimsImagePrefix) || name.starts_with(kMimsCMIImagePrefix)) {
    const std::optional<std::string> bytes = LoadMIMSImage(FImageCache, name);
    if (!bytes) return std::nullopt;
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
  }
  const TRef<IDisplayImages> images = DisplayImages();
  TMemoryStream* stream = images ? images->HTMLImage(name) : nullptr;
  if (!stream) return std::nullopt;
  return BytesOf(*stream);
}

void THelpFormPresenter::RequestMimsImage(const std::string& imageName, const char* imageType) {
  FRequests->ExecuteObject(kMimsImageToken,
                           TMimsImageProducer::CreateForMimsImage(
                               kMimsImageToken, THL7MessageType::mtMASTER, imageName, imageType));
}

void THelpFormPresenter::NeedImage(TImageGroup group, const std::string& imageName,
                                   TMemoryStream*& image) {
  image = nullptr;
  const std::string rest = imageName.size() > 5 ? imageName.substr(5) : std::string();
  std::string key;
  std::string requestName;
  const char* type = nullptr;
  switch (group) {
    case TImageGroup::igMimsTable:
      key = "T" + rest, requestName = rest, type = "TABLE";
      break;
    case TImageGroup::igMimsImage:
      key = "I" + rest, requestName = rest, type = "IMAGE";
      break;
    case TImageGroup::igMimsCMI: {
      const std::string name = imageName.size() > 10 ? imageName.substr(10) : std::string();
      key = requestName = name.substr(0, name.find('.'));
      type = "CMI";
      break;
    }
    case TImageGroup::igMimsChem:
      key = requestName = imageName, type = "CHEM";
      break;
    case TImageGroup::igServer:
      FRequests->ExecuteObject(kServerImageToken,
                               TRPImageProducer::CreateForRPImage(
                                   kServerImageToken, THL7MessageType::mtORU_R, imageName));
      return;
    case TImageGroup::igWeb:
      return;
  }
  TMimsBytes cached;
  if (MimsDiskCache().GetMimsImage(key, cached) && cached) {
    FFound = std::make_unique<TMemoryStream>();
    if (!cached->empty()) FFound->Write(cached->data(), static_cast<std::int64_t>(cached->size()));
    FFound->SetPosition(0);
    image = FFound.get();
    return;
  }
  RequestMimsImage(requestName, type);
}

void THelpFormPresenter::ExecutionObjectback(std::int32_t token,
                                             const TRef<IHL7Producer>& producer) {
  if (token != kMimsImageToken && token != kServerImageToken) return;
  if (!producer || !producer->GetSuccess()) return;
  if (const auto mims = Supports<IMims_Image>(producer)) {
    const std::string type = mims->GetImageType();
    const std::string name = mims->GetImageName();
    const std::vector<std::uint8_t> bytes = mims->GetImage();
    TImageGroup group;
    std::string cacheName;
    std::string storeName;
    if (type == "CHEM") {
      group = TImageGroup::igMimsChem, cacheName = "mims_chem_" + name, storeName = name;
    } else if (type == "TABLE") {
      group = TImageGroup::igMimsTable, cacheName = "mims_" + name, storeName = "T" + name;
    } else if (type == "IMAGE") {
      group = TImageGroup::igMimsImage, cacheName = "mims_" + name, storeName = "I" + name;
    } else if (type == "CMI") {
      group = TImageGroup::igMimsCMI, cacheName = "MIMS_" + name, storeName = name;
    } else {
      // Nothing may escape the request's end: the page keeps its placeholder.
      LogUnknownImageType(type);
      return;
    }
    MimsDiskCache().PushImage(storeName, std::string(bytes.begin(), bytes.end()));
    FImageCache.AddImage(group, cacheName, bytes);
    return;
  }
  if (const auto server = Supports<IRPImage>(producer)) {
    FImageCache.AddImage(TImageGroup::igServer, server->GetSRC(), server->GetImage());
  }
}

void THelpFormPresenter::UpdateView(const std::string& imageName, TMemoryStream& stream) {
  if (!FImageSink) return;
  const bool cmi = imageName.compare(0, 6, "MIMS_C") == 0 || imageName.compare(0, 7, "MIMS_ii") == 0;
  const std::string name =
      cmi ? Format("ImagePath\\%s.gif", {imageName.size() > 5 ? imageName.substr(5) : ""})
          : imageName;
  FImageSink(name, BytesOf(stream));
}

}  // namespace halyard
