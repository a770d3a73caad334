// Names of a rendered page resolved to bytes, and the message kinds of a container.
#include "images/HL7ViewBuilder.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "html/cda/HL7CDAToHTML.h"
#include "html/style/UDisplayImages.h"
#include "html/style/UDisplaySegmentTypes.h"
#include "html/generators/ebHTMLORXAdapter.h"
#include "html/generators/ebHTMLREFAdapter.h"
#include "images/HL7ImageList.h"

namespace halyard {

namespace {

// Renders HL7 messages as HTML pages and finds the bytes behind the image names those pages use. A
// render function returns the HTML and puts the page's pictures and documents into the caller's
// list, each name paired with its stream; ImageRequest later looks names up there, then among the
// button images, or in the server cache for prefixed names. The list owns its streams, so lookups
// must be finished before FreeImageList runs, which TImageListGuard does on scope exit.
// ViewMessageKind sorts containers by message code.
int ViewBuilderHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ApplyReportRenderChoice(const TRef<IHTMLDisplayParams>& params,
                             const TReportRenderChoice& choice) {
  params->SetShowRPLinkAsText(choice.ShowRPLinkAsText);
  params->SetForPDFOutput(choice.ForPDFOutput);
}

}  // namespace

std::string RenderResultReport(const TRef<IMESSAGE_ORX>& message, TStringList& images,
                               const TReportRenderChoice& choice) {
  TdmHTMLORXReportAdapter adapter;
  adapter.SetORX(message);
  // The index is set on the caller's own message and is not put back afterwards; -1 leaves the
  // message at the group it already had.
  if (choice.OBRToRender != -1) message->SetOBRIndex(choice.OBRToRender);
  const TRef<IHTMLDisplayParams> params = adapter.GetDisplayParams();
  ApplyReportRenderChoice(params, choice);
  if (choice.ActiveOBXPosition >= 0) {
    const TRef<IDisplaySegmentTypeListContainer> container =
        params->GetDisplaySegmentTypeListContainer();
    // Order matters: old entries go first, the new ones are built, one is chosen among them, and
    // only then is the container marked as built. A result has a single group here, hence history
    // 0.
    container->Clear();
    BuildDisplaySegmentTypes(Supports<IOBXSequence>(message), params, 0);
    SelectDisplaySegmentType(container, choice.ActiveOBXPosition);
    container->SetRequiresBuilding(false);
  }
  return adapter.RenderHTML(&images, TMediaType::mtPrinter, true, false, false, std::string());
}

std::string RenderReferralReport(const TRef<IMESSAGE_REF>& message, TStringList& images,
                                 const TReportRenderChoice& choice) {
  TdmHTMLREFReportAdapter adapter;
  const TRef<IHTMLDisplayParams> params = adapter.GetDisplayParams();
  // Unlike a result, the choice goes to the parameters and -1 is passed on too; the message itself
  // reaches the adapter only in RenderHTML.
  params->SetREFOBRToRender(choice.OBRToRender);
  ApplyReportRenderChoice(params, choice);
  if (choice.ActiveOBXPosition >= 0) {
    const TRef<IDisplaySegmentTypeListContainer> container =
        params->GetDisplaySegmentTypeListContainer();
    container->Clear();
    for (std::int32_t history = 0; history < message->HistoryCount(); ++history) {
      // Entries are built from the group the message currently stands at, so the index must move
      // before each build. With three groups it runs 0, 1, 2 and the message is left at 2; the
      // choice is made after the loop, when the entries of all groups are there.
      message->SetHistoryIndex(history);
      BuildDisplaySegmentTypes(Supports<IOBXSequence>(message), params, history);
    }
    SelectDisplaySegmentType(container, choice.ActiveOBXPosition);
    container->SetRequiresBuilding(false);
  }
  return adapter.RenderHTML(message, &images, TMediaType::mtPrinter, true);
}

namespace {
// The package's files handed to the image list, which owns their streams from here on.
void MoveCDAPackageFilesToImages(TCDAPackageFiles& attachments, TStringList& images) {
  // Until release() the package owns the stream, so a failure while rendering leaves nothing
  // behind in the list. The cast to TStream* matters because readers and FreeImageList cast the
  // stored pointer back to that type.
  for (TCDAPackageFile& file : attachments)
    images.AddObject(file.Name, static_cast<TStream*>(file.Content.release()));
}
}  // namespace

std::string RenderDocumentOfCombo(THL7ComboBase& combo, TScanReportCDAStyleSheet styleSheet,
                                  TStringList& images) {
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  TRef<IOBX> document;
  // Stops at the first match. The segment name is compared exactly, the value type without regard
  // to case, so "ed" counts too. If nothing matches, the renderer is given a null document.
  for (std::int32_t index = 0; index < decoder.GetCount() && !document; ++index) {
    TRef<IOBX> obx;
    if (decoder.GetSegmentName(index) == "OBX" && decoder.RetrieveSegment<IOBX>(index, obx) &&
        obx && SameText(obx->GetValue_Type(), "ED"))
      document = obx;
  }
  TCDAPackageFiles attachments;
  const std::string html = CDAPackageOBXToHTML(document, attachments, styleSheet);
  MoveCDAPackageFilesToImages(attachments, images);
  return html;
}

std::string RenderDocumentOfMDM(const TRef<IMESSAGE_MDM>& message,
                                TScanReportCDAStyleSheet styleSheet, TStringList& images) {
  TCDAPackageFiles attachments;
  const std::string html = CDAPackageMDMToHTML(message, attachments, styleSheet);
  MoveCDAPackageFilesToImages(attachments, images);
  return html;
}

std::string DecodeURLText(const std::string& text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '+') {
      decoded += ' ';
    } else if (c == '%' && at + 2 < text.size() && ViewBuilderHexValue(text[at + 1]) >= 0 &&
               ViewBuilderHexValue(text[at + 2]) >= 0) {
      decoded += static_cast<char>(ViewBuilderHexValue(text[at + 1]) * 16 +
                                   ViewBuilderHexValue(text[at + 2]));
      // Skips the two digits, the loop itself the "%". Decoded characters are not read again, so
      // "%2B" yields a plus sign and not a blank.
      at += 2;
    } else {
      decoded += c;
    }
  }
  return decoded;
}

TViewMessageKind ViewMessageKind(THL7ComboBase& combo, bool ordersApart) {
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  std::string code;
  if (decoder.GetCount() > 0)
    if (TRef<IMSH> msh = Supports<IMSH>(decoder.GetSegment(0)))
      code = msh->GetMessage_Type()->GetMessageType();
  if (code == "REF") return TViewMessageKind::vmkReferral;
  if (code == "MDM") return TViewMessageKind::vmkDocument;
  if (code == "ORM" && ordersApart) return TViewMessageKind::vmkOrder;
  return TViewMessageKind::vmkResult;
}

THL7ViewBuilderBase::THL7ViewBuilderBase() = default;
// Defined here and not in the header, where TStandaloneImagecache is only declared: destroying the
// unique_ptr needs the complete type.
THL7ViewBuilderBase::~THL7ViewBuilderBase() = default;

TStream* THL7ViewBuilderBase::ImageRequest(const std::string& src, TStringList& images) {
  const std::string prefix = kServerImagePrefix;
  if (src.compare(0, prefix.size(), prefix) == 0)
    return LoadServerImage(prefix + DecodeURLText(src.substr(prefix.size())));
  return FindImageStream(src, images);
}

TStream* THL7ViewBuilderBase::FindImageStream(const std::string& src, TStringList& images) {
  int index = -1;
  // With duplicate names the first item wins. An item found without a stream raises and does not
  // fall back to the button images.
  for (int i = 0; i < images.Count() && index < 0; ++i)
    if (SameText(images[i], src)) index = i;
  if (index < 0) return DisplayImages()->ButtonImage(src);
  auto* stream = static_cast<TStream*>(images.Objects(index));
  if (!stream) throw EAssertionFailed(kNilImageStream);
  return stream;
}

TStream* THL7ViewBuilderBase::LoadServerImage(const std::string& src) {
  if (!FImagecache) FImagecache = std::make_unique<TStandaloneImagecache>();
  return FImagecache->LoadImage(src, TImageGroup::igServer);
}

void THL7ViewBuilderBase::FreeImageList(TStringList& images) {
  for (int index = images.Count() - 1; index >= 0; --index) {
    delete static_cast<TStream*>(images.Objects(index));
    // Cleared at once so that the list never holds a pointer to a freed stream; items without a
    // stream pass through, as deleting null does nothing.
    images.SetObject(index, nullptr);
  }
  images.Clear();
}

// The guard keeps only a reference, so the list must be declared before it and outlive it.
TImageListGuard::~TImageListGuard() { THL7ViewBuilderBase::FreeImageList(FImages); }

}  // namespace halyard
