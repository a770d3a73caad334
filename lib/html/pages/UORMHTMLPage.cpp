// The order page.
#include "html/pages/UORMHTMLPage.h"

#include "config/ConfigObjects.h"
#include "config/OrderConfig.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IORCGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "html/generators/ebhtmlORM.h"
#include "html/style/ebBarcode.h"

namespace halyard {
namespace {

// The content of one of the page's barcodes.
std::string OrderNumberOf(const TRef<IMESSAGE_ORM>& orm) {
  // The index is moved only when it is negative, so an order that is already selected keeps its
  // place and otherwise the first one supplies the number. The new index stays set in the message
  // afterwards.
  if (orm->ORCIndex() < 0) orm->SetORCIndex(0);
  return orm->ORC()->getPlacer_Group_Number()->GetEntityIdentifier();
}

}  // namespace

TORMFinder::TORMFinder(TRef<IORMAccess> ormAccess) : FORMAccess(std::move(ormAccess)) {
  // The parameter has been moved from by now, so the check and the read below use the member. The
  // index can be read only once the holder is known to be there.
  HALYARD_ASSERT(FORMAccess, "Assertion failure");
  FMessageIndex = FORMAccess->GetMessageIndex();
}

TRef<IMESSAGE_ORM> TORMFinder::ORM() {
  // The holder can be moved to another message between calls, so the remembered index is set again
  // before each read.
  FORMAccess->SetMessageIndex(FMessageIndex);
  return FORMAccess->ORM();
}

TORMHTMLPage::TORMHTMLPage(const std::string& hl7Message, std::int32_t key) {
  FORMAccess = CreateORMAccess(hl7Message);
  FORMAccess->CheckMessageIsValid();
  // This must come before the finder is made, because the finder records whichever message is
  // selected at that moment.
  FORMAccess->SetMessageIndex(0);
  FORMFinder = std::make_unique<TORMFinder>(FORMAccess);
  SetORXKey(key);
}

TORMHTMLPage::TORMHTMLPage(const TRef<IDisplayData>& displayData, std::int32_t key) {
  // A holder of another kind gives null here, and the test turns that into a cast error before the
  // finder's own assertion is reached.
  FORMAccess = Supports<IORMAccess>(displayData);
  if (!FORMAccess) throw EInvalidCast("Invalid class typecast");
  FORMFinder = std::make_unique<TORMFinder>(FORMAccess);
  SetORXKey(key);
  if (FrameworkConfig()->OrderConfig()->GetShowOrderImageFirst()) SetActiveDisplayTypes("IMAGE");
}

TORMHTMLPage::~TORMHTMLPage() = default;

TRef<IMESSAGE_ORM> TORMHTMLPage::GetORM() {
  return FORMFinder->ORM();
}

TRef<IDisplayData> TORMHTMLPage::GetDisplayData() {
  // The caller receives the holder itself and not a copy, so the page's message has to be selected
  // first.
  FORMAccess->SetMessageIndex(FORMFinder->MessageIndex());
  return Supports<IDisplayData>(FORMAccess);
}

std::string TORMHTMLPage::GetHTML(int, int) {
  return RenderPage(false);
}

std::string TORMHTMLPage::GetPrintHTML(const std::string& printingParams) {
  // RenderPage reads the parameters back through PrintingParams(), so they are stored before it
  // runs.
  SetPrintingParams(printingParams);
  return RenderPage(true);
}

std::string TORMHTMLPage::RenderPage(bool forPrinting) {
  TRef<IORMDisplayParams> params = MakeRef<TORMDisplayParams>();
  TRef<IHTMLforORM> generator = CreateORMHTMLGenerator();
  const TRef<IMESSAGE_ORM> orm = GetORM();
  generator->SetORM(orm);
  if (!orm) return SimpleHTML("Error", "No order to display.");
  params->SetActiveDisplayTypes(GetActiveDisplayTypes());
  if (forPrinting) {
    params->SetEmbedBarcodeImages(true);
    // For example, "QDPRINT" gives QDPrint with multiples off. Parameters that match none of the
    // three names leave the print type as the new params object has it, with barcodes still
    // embedded.
    if (PrintingParams() == kPrintPrePrinted) {
      params->SetPrintType(PrePrinted);
      params->SetUsePrePrintMultiple(true);
    } else if (PrintingParams() == kPrintQDPrint) {
      params->SetPrintType(QDPrint);
      params->SetUsePrePrintMultiple(false);
    } else if (PrintingParams() == kPrintQDPrintFullPage) {
      params->SetPrintType(QDPrintFullPage);
      params->SetUsePrePrintMultiple(false);
    }
  } else {
    params->SetPrintType(QDStretchScreen);
  }
  return generator->RenderHTML(params);
}

TStream* TORMHTMLPage::GetImageStream(const std::string& imageName) {
  const bool orderNumber = imageName == kOrderNumberBarcodeName;
  const bool code128 = imageName == kRetrievalKeyCode128Name;
  const bool qr = imageName == kRetrievalKeyQRName;
  if (!orderNumber && !code128 && !qr) return THTMLPage::GetImageStream(imageName);
  return KeptImageStream(imageName, [&](TStream& stream) {
    const TRef<IMESSAGE_ORM> orm = GetORM();
    if (!orm) return false;
    // The order number picture encodes the placer group number. The other two encode the same
    // message key hash and differ only in symbology and measurements.
    if (orderNumber)
      Code128ToPNGStream(OrderNumberOf(orm), stream, false, 250, 70);
    else if (qr)
      RenderBarcodePNG(stream, MessageKeyHash(orm), 70, 70, kBarcodeTypeQRCode, 5, 5);
    else
      RenderBarcodePNG(stream, MessageKeyHash(orm), 500, 70, kBarcodeTypeCode128, 1, 5);
    return true;
  });
}

}  // namespace halyard
