// The referral page: a referral kept by a referral holder, rendered through the shared referral
// report adapter with an action bar of its own layout and captions (image buttons above text
// links), and the finder that keeps the page on its message of the holder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "html/pages/UHTMLPage.h"
#include "html/pages/UORXHTMLPage.h"

namespace halyard {

class IHL7Security;
class TXMLNode;

// What the page shows when its holder has no referral.
inline constexpr const char* kNoREFMessageToDisplay =
    "<html><body>No Ref message to display</body></html>";

// The message of a referral holder that a page shows, selected again on every read.
class TREFFinder {
 public:
  // The holder must be given; its current message is the one kept.
  explicit TREFFinder(TRef<IREFAccess> refAccess);
  TRef<IMESSAGE_REF> REF();
  // The holder with the kept message selected.
  TRef<IREFAccess> Access();

 private:
  std::int32_t FMessageIndex;
  TRef<IREFAccess> FREFAccess;
};

class TREFHTMLPage : public THTMLPage {
 public:
  // A page for the first referral of an ER7 text; `key` as SetORXKey.
  TREFHTMLPage(const std::string& hl7Message, std::int32_t key);
  // A page for the referral holder of a results store at its current message; display data that
  // is not a referral holder raises EInvalidCast.
  TREFHTMLPage(const TRef<IDisplayData>& displayData, std::int32_t key);
  ~TREFHTMLPage() override;

  bool GetAlternateView() const { return FAlternateView; }
  void SetAlternateView(bool value) { FAlternateView = value; }
  // The referral's result view (one patient, one order).
  TRef<IMESSAGE_ORX> ORX();
  void SetORX(const TRef<IMESSAGE_ORX>& value) { FORX = value; }
  TRef<IMESSAGE_REF> REF() { return GetREF(); }
  virtual TRef<IMESSAGE_REF> GetREF();

  // The referral for the screen; a failure gives the error document.
  std::string GetHTML(int clientWidth, int clientHeight) override;
  // The referral for the printer (no action bar); a failure gives the error document.
  std::string GetPrintHTML(const std::string& printingParams) override;
  // Acts on "DISPLAY_ALTERNATE_VIEW", "DISPLAY_HL7_VIEW", "UNHIGHLIGHT_SUBID" and
  // "HIGHLIGHT_SUBID" after the base page's actions; every action of the bar is left to the host.
  void HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) override;
  // The holder as display data (kind dtREF), on the page's message.
  TRef<IDisplayData> GetDisplayData() override;
  // Whether the referral's report type is one the user may send out, worked out at most once per
  // rendering; failures are logged and count as false.
  bool ThisIsSendOutReport() override;
  // True when an observation of the referral's order has a sub-identifier.
  bool HaveSubIDS();

  // Builds the action bar into `div` (the adapter's links event).
  virtual void LinksEvent(TXMLNode* div, const TRef<IHTMLDisplayParams>& displayParams,
                          std::int32_t activeMessageIndex);

 private:
  std::string Render(bool forPrinting);
  std::vector<TORXActionLink> OfferedLinks(const TRef<IHL7Security>& rights);

  bool FAlternateView = false;
  bool FSendOutReports = false;
  bool FSendOutReportsChecked = false;
  TRef<IMESSAGE_ORX> FORX;
  TRef<IREFAccess> FREFAccess;
  std::unique_ptr<TREFFinder> FREFFinder;
  TLinkTypes FLinkTypes;
};

}  // namespace halyard
