// The referral page.
#include "html/pages/UREFHTMLPage.h"

#include "XML/XMLLiteNode.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/IOBRGen.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/generators/ebHTMLREFAdapter.h"
#include "html/style/UHTMLDisplayParams.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {
namespace {

// Renders a referral, from a message text or from an existing holder, for screen or printer
// through a shared report adapter. Reads of the referral go through a finder that first selects
// the page's message on the holder. While rendering, the adapter calls back into the page, which
// builds the action bar from the adapter's link types and the user's rights. The adapter is
// borrowed for one rendering, and the callback is taken off before it is given back.
constexpr const char* kREFPageSendOutLocation = "TREFHTMLPage.ThisIsSendOutReport";

// One cell of the referral bar: an image button without caption, or a text link.
void AddREFBarCell(TXMLNode* row, const TORXActionLink& link, bool image) {
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("align", "middle");
  TXMLNode* anchor = cell->NodeNew("a");
  // The host gets the action back through this address: an action X gives "action=X&refresh=true".
  anchor->AttributeAdd("href", "action=" + link.Action + "&refresh=true");
  anchor->AttributeAdd("class", image ? "Action" : "SmallAction");
  if (!image) {
    anchor->AddTextNode(link.Caption);
    return;
  }
  TXMLNode* picture = anchor->NodeNew("img");
  picture->AttributeAdd("height", "32");
  picture->AttributeAdd("width", "32");
  picture->AttributeAdd("border", "0");
  picture->AttributeAdd("src", link.Image);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TREFFinder

TREFFinder::TREFFinder(TRef<IREFAccess> refAccess) : FREFAccess(std::move(refAccess)) {
  HALYARD_ASSERT(FREFAccess, "Assertion failure");
  // Copied once, so the page stays on this message when the holder's current index moves later.
  FMessageIndex = FREFAccess->GetMessageIndex();
}

TRef<IREFAccess> TREFFinder::Access() {
  // The index is state of the holder, which others may share. If this finder kept 2 and another
  // reader selected 0, the holder is put back on 2 here before it is read.
  FREFAccess->SetMessageIndex(FMessageIndex);
  return FREFAccess;
}

TRef<IMESSAGE_REF> TREFFinder::REF() { return Access()->GetREF(); }

// ---------------------------------------------------------------------------------------------
// TREFHTMLPage

TREFHTMLPage::TREFHTMLPage(const std::string& hl7Message, std::int32_t key)
    : FREFAccess(CreateREFAccess(hl7Message)) {
  // Has to come before the finder is made, because the finder keeps whatever index is current at
  // that moment.
  FREFAccess->SetMessageIndex(0);
  FREFFinder = std::make_unique<TREFFinder>(FREFAccess);
  SetORXKey(key);
  FAlternateView = FrameworkConfig()->HTMLConfig()->GetUseAlternateView();
}

TREFHTMLPage::TREFHTMLPage(const TRef<IDisplayData>& displayData, std::int32_t key)
    : FREFAccess(Supports<IREFAccess>(displayData)) {
  if (!FREFAccess) throw EInvalidCast("Interface not supported");
  // No index is set here, so the finder keeps the message the holder stands on now.
  FREFFinder = std::make_unique<TREFFinder>(FREFAccess);
  SetORXKey(key);
  FAlternateView = FrameworkConfig()->HTMLConfig()->GetUseAlternateView();
}

TREFHTMLPage::~TREFHTMLPage() = default;

TRef<IMESSAGE_REF> TREFHTMLPage::GetREF() { return FREFFinder->REF(); }

// The result view is asked of the holder itself, so it shows the right referral only after Access
// has selected the message.
TRef<IMESSAGE_ORX> TREFHTMLPage::ORX() { return Supports<IMESSAGE_ORX>(FREFFinder->Access()); }

TRef<IDisplayData> TREFHTMLPage::GetDisplayData() {
  return Supports<IDisplayData>(FREFFinder->Access());
}

std::string TREFHTMLPage::GetHTML(int, int) {
  try {
    return Render(false);
  } catch (const Exception& error) {
    return ErrorHTML(error);
  }
}

std::string TREFHTMLPage::GetPrintHTML(const std::string& printingParams) {
  SetPrintingParams(printingParams);
  return Render(true);
}

std::string TREFHTMLPage::Render(bool forPrinting) {
  const TRef<IMESSAGE_REF> ref = GetREF();
  if (!ref) return kNoREFMessageToDisplay;
  // Acquired after the null check, so the early return has nothing to give back. The normal path
  // and the outer catch both release it.
  TdmHTMLREFReportAdapter& adapter = AcquireREFReportAdapter();
  TStringList rendered;
  try {
    // Stored before rendering starts, because OfferedLinks reads it during the links callback.
    FLinkTypes = adapter.GetLinkTypes();
    adapter.SetOnBuildLinksEvent(
        [this](TXMLNode* div, const TRef<IHTMLDisplayParams>& params, std::int32_t index) {
          LinksEvent(div, params, index);
        });
    // Forgets the answer of the previous rendering, so ThisIsSendOutReport works it out anew when
    // the bar asks.
    FSendOutReports = false;
    FSendOutReportsChecked = false;
    adapter.SetActiveDisplayTypes(GetActiveDisplayTypes());
    std::string html;
    if (forPrinting) {
      // Printing shows the error document of a failed rendering instead of raising.
      try {
        html = adapter.RenderHTML(ref, &rendered, TMediaType::mtPrinter, true);
      } catch (const Exception& error) {
        // This exception stops here and never reaches the outer catch, so the images rendered so
        // far are freed on the spot.
        FreeRenderedImages(rendered);
        html = ErrorHTML(error);
      }
    } else {
      html = adapter.RenderHTML(ref, &rendered, TMediaType::mtScreen, true);
    }
    // The callback captures this page, so it must not stay on the adapter once another page can
    // acquire it.
    adapter.SetOnBuildLinksEvent(nullptr);
    ReleaseREFReportAdapter();
    MoveRenderedImages(rendered, GetImages());
    return html;
  } catch (...) {
    adapter.SetOnBuildLinksEvent(nullptr);
    ReleaseREFReportAdapter();
    FreeRenderedImages(rendered);
    // On screen the exception goes on to GetHTML, which turns it into the error document.
    throw;
  }
}

void TREFHTMLPage::LinksEvent(TXMLNode* div, const TRef<IHTMLDisplayParams>& displayParams,
                              std::int32_t) {
  if (!displayParams->GetShowLinks()) return;
  const TRef<IHL7Security> rights = PageUserRights();
  const bool buttonImages = PageButtonImages();
  TXMLNode* table = div->NodeNew("table");
  table->AttributeAdd("width", IntToStr(FrameworkConfig()->HTMLConfig()->GetRenderWidth()));
  table->AttributeAdd("border", "0");
  table->AttributeAdd("cellpadding", "0");
  // Worked out once for both rows, so the image and text cells come in the same order.
  const std::vector<TORXActionLink> links = OfferedLinks(rights);
  for (const bool imageRow : {true, false}) {
    // Without button images only the text row is built.
    if (imageRow && !buttonImages) continue;
    TXMLNode* row = table->NodeNew("tr");
    row->AttributeAdd("border", "0");
    // A link without an image still gets a cell in the image row, showing its caption, so the
    // columns of the two rows match.
    for (const TORXActionLink& link : links) AddREFBarCell(row, link, imageRow && link.Image);
  }
}

std::vector<TORXActionLink> TREFHTMLPage::OfferedLinks(const TRef<IHL7Security>& rights) {
  // The send-out check is passed as a function, so it costs nothing unless the link selection
  // calls it.
  return OfferedActionLinks(ORX()->GetOBR(), FLinkTypes, rights, TActionBarKind::abReferral,
                            [this] { return ThisIsSendOutReport(); }, false);
}

bool TREFHTMLPage::ThisIsSendOutReport() {
  // Render clears this flag, so a stored answer serves repeated questions within one rendering
  // only.
  if (FSendOutReportsChecked) return FSendOutReports;
  FSendOutReports = PageSendOutReport(ORX(), kREFPageSendOutLocation, FSendOutReportsChecked);
  return FSendOutReports;
}

bool TREFHTMLPage::HaveSubIDS() { return OrderHasSubIDs(ORX()); }

void TREFHTMLPage::HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) {
  THTMLPage::HandleLink(event, handled);
  // Tried only when the base page left the link alone; a link that neither takes stays unhandled
  // for the host.
  if (!handled) handled = HandlePageViewLink(event, FAlternateView, true);
}

}  // namespace halyard
