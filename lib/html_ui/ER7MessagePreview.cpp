#include "html_ui/ER7MessagePreview.h"

#include "config/PmsApplications.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Streams.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/pages/UDisplaySegment.h"
#include "html/style/UDisplaySegmentTypes.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/generators/ebhtmlORX.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The RTF document of the order's RTF display observation, and whether it has a PDF one.
void ScanPreviewDisplayObservations(const TRef<IMESSAGE_ORX>& orx, TPreviewMessage& message) {
  const std::int32_t count = orx->GetOBXCount();
  message.OBXCount = count;
  for (std::int32_t index = 0; index < count; ++index) {
    orx->SetOBXIndex(index);
    TRef<IOBX> obx = orx->GetOBX();
    TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
    if (!IsRTFDisplayCode(identifier)) {
      if (IsPDFDisplayCode(identifier)) {
        message.HasPDF = true;
      } else {
        const std::string type = UpperCase(Trim(obx->GetValue_Type()));
        if (type == "FT" || type == "TX") ++message.TextOBXCount;
      }
      continue;
    }
    TRef<IInterface> value = obx->GetObservation_Value(0);
    if (TRef<IHL7ED> data = Supports<IHL7ED>(value))
      message.RTFDocument = data->LoadDataString();
    else if (TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(value))
      message.RTFDocument = simple->GetSimpleTypeValue(false);
    message.HasRTF = true;
  }
  if (count > 0) orx->SetOBXIndex(0);
}

// Copies the pictures of `images` (memory streams by name) that the message does not have yet.
void CopyPreviewPictures(const TStringList& images, TPreviewMessage& message) {
  for (int index = 0; index < images.Count(); ++index) {
    auto* stream = static_cast<TMemoryStream*>(images.Objects(index));
    if (!stream) continue;
    const auto size = static_cast<std::size_t>(stream->Size());
    message.Images.try_emplace(images.Get(index), std::string(stream->Memory(), size));
  }
}

void FreePreviewPictures(TStringList& images) {
  for (int index = 0; index < images.Count(); ++index)
    delete static_cast<TMemoryStream*>(images.Objects(index));
  images.Clear();
}

}  // namespace

TER7MessagePreviewSource::TER7MessagePreviewSource(const std::string& er7,
                                                   TPreviewPageFactory pageFactory)
    : FAccess(MakeRef<TdmORXHandler>()), FPageFactory(std::move(pageFactory)) {
  if (!FPageFactory)
    FPageFactory = [] { return CreateORXHTMLGenerator(TpmsApplication::pmsUnknown); };
  FAccess->ProcessMessage(er7);
}

TER7MessagePreviewSource::~TER7MessagePreviewSource() = default;

int TER7MessagePreviewSource::MessageCount() { return FAccess->MessageCount(); }

TPreviewMessage TER7MessagePreviewSource::RenderMessage(int index) {
  TPreviewMessage message;
  TRef<TDisplaySegmentList> segments = MakeRef<TDisplaySegmentList>();
  message.Segments = segments;
  FAccess->SetMessageIndex(index);
  TRef<IMESSAGE_ORX> orx = FAccess->ORX(index, 0, 0);
  ScanPreviewDisplayObservations(orx, message);

  TStringList images;
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetShowSaveAsLink(false);
  params->SetShowLinks(true);
  params->SetShowExtraLinks(false);
  params->SetUseAlternateView(false);
  params->SetImages(&images);
  params->GetDisplaySegmentTypeListContainer()->SetRequiresBuilding(false);
  params->SetShowheader(true);
  params->SetLinkEvaluator(MakeRef<TFrameworkHTMLLinkEvaulator>());
  BuildDisplaySegmentTypes(Supports<IOBXSequence>(orx), params, 0);

  TRef<IDisplaySegmentTypeListContainer> container = params->GetDisplaySegmentTypeListContainer();
  if (container->GetCount() > 0) {
    TRef<IDisplaySegmentTypeList> kinds = container->GetDisplaySegmentTypeList(0);
    for (std::int32_t position = 0; position < kinds->GetCount(); ++position) {
      TRef<IDisplaySegmentType> kind = kinds->GetDisplaySegmentType(position);
      TRef<TDisplaySegment> segment = MakeRef<TDisplaySegment>();
      segment->SetName(kind->GetName());
      segment->SetDisplayName(kind->GetDisplayName());
      segment->SetDisplaySegmentType(kind->GetDisplayType());
      kind->SetActive(true);
      try {
        TRef<IHTMLforORX> generator = FPageFactory();
        generator->SetORX(FAccess->ORX(index, 0, 0));
        segment->SetHTML(generator->RenderHTML(params));
      } catch (const Exception& e) {
        if (TRef<IebLog> log = FrameworkLog())
          log->SendException(e, kPreviewSegmentLogContext, true);
        segment->SetHTML(Format(kPreviewSegmentError, {e.Message(), e.ClassName()}));
      }
      kind->SetActive(false);
      segments->Add(segment);
    }
  }
  CopyPreviewPictures(images, message);
  FreePreviewPictures(images);
  return message;
}

bool TMessagePreviewDialog::Execute(QWidget* owner, const std::string& er7) {
  TER7MessagePreviewSource source(er7);
  return TMessagePreviewDialog::Execute(owner, source);
}

}  // namespace halyard
