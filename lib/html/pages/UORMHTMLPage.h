// The order page: an order message kept by an order holder, or given as text, shown as the
// pathology request form for the screen or for one of the print styles, with the barcode
// pictures the form refers to drawn by the page itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "html/pages/UHTMLPage.h"

namespace halyard {

// Which message of an order holder a page shows.
class TORMFinder {
 public:
  // Keeps the holder (which must be given) and its selected message.
  explicit TORMFinder(TRef<IORMAccess> ormAccess);
  std::int32_t MessageIndex() const { return FMessageIndex; }
  // Selects the message in the holder and gives its orders.
  TRef<IMESSAGE_ORM> ORM();

 private:
  std::int32_t FMessageIndex;
  TRef<IORMAccess> FORMAccess;
};

// The printing parameters that choose a print style.
inline constexpr const char* kPrintPrePrinted = "PRE_PRINTED";
inline constexpr const char* kPrintQDPrint = "QDPRINT";
inline constexpr const char* kPrintQDPrintFullPage = "QDPRINTFULLPAGE";

class TORMHTMLPage : public THTMLPage {
 public:
  // A page for an order given as ER7 text (through the installed order holder, which checks it;
  // message 0 is shown).
  TORMHTMLPage(const std::string& hl7Message, std::int32_t key);
  // A page for an order held in a store; the display data must be an order holder
  // (EInvalidCast otherwise). With "ORDER_SHOWORDERIMAGEFIRST" set the image is shown first.
  TORMHTMLPage(const TRef<IDisplayData>& displayData, std::int32_t key);
  ~TORMHTMLPage() override;

  virtual TRef<IMESSAGE_ORM> GetORM();
  // The form for the screen; the client size is not used.
  std::string GetHTML(int clientWidth, int clientHeight) override;
  // The form in the print style the parameters choose, barcodes embedded.
  std::string GetPrintHTML(const std::string& printingParams) override;
  // The barcodes "OrderNumberBarcode.png", "VAZ-CODE128.png" and "VAZ-QR.png" (names compared
  // exactly), drawn once and kept in the page's images; null when one cannot be drawn. Any other
  // name as the base page.
  TStream* GetImageStream(const std::string& imageName) override;
  // The holder with the page's message selected.
  TRef<IDisplayData> GetDisplayData() override;

 private:
  std::string RenderPage(bool forPrinting);

  TRef<IORMAccess> FORMAccess;
  std::unique_ptr<TORMFinder> FORMFinder;
};

}  // namespace halyard
