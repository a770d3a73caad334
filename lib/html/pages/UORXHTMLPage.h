// The result page: a received result kept by a result holder, rendered through the shared result
// report adapter with an action bar whose links depend on the folder the page belongs to, the
// result (status, e-mail origin, issuer) and the logged-in user's rights; the patient barcode it
// draws itself; and the six folder pages that choose the bar's link types.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "html/generators/ebHTMLORXAdapter.h"
#include "html/pages/UHTMLPage.h"

namespace halyard {

class IHL7Security;
class IOBR;
class TStringList;
class TXMLNode;

// The picture of the patient's own number that the result page answers itself.
inline constexpr const char* kPatientBarCodeName = "PatientBarCode.png";
// The archetype whose layout stacks the action bar's buttons one above another.
inline constexpr const char* kVMRArchetypeID = "HL7V2-VMR.v1";
// A result whose order identifier is this stands for a referral kept on the server.
inline constexpr const char* kREFMessageLink = "REF_MESSAGE_LINK";

// The actions the result page handles itself (compared exactly).
inline constexpr const char* kORXActionDisplayHL7View = "DISPLAY_HL7_VIEW";
inline constexpr const char* kORXActionUnhighlightSubID = "UNHIGHLIGHT_SUBID";
inline constexpr const char* kORXActionHighlightSubID = "HIGHLIGHT_SUBID";
// The referral page's own action besides those.
inline constexpr const char* kREFActionDisplayAlternateView = "DISPLAY_ALTERNATE_VIEW";

// What the result and referral pages share.
// The logged-in user's rights; null without a login service.
TRef<IHL7Security> PageUserRights();
// The right asked of `rights`; false without them.
bool HasPageRight(const TRef<IHL7Security>& rights, bool (IHL7Security::*right)());
// The setting "BUTTON IMAGES" of section "HTML" (default on), read inside the store's bracket.
bool PageButtonImages();
// Whether the report type (OBR-4) of `orx` is in the logged-in user's send-out list
// ("SENDOUT_REPORTS"); `checked` becomes true once the list was read. Failures are logged with
// `location` and give false.
bool PageSendOutReport(const TRef<IMESSAGE_ORX>& orx, const char* location, bool& checked);
// The streams a rendering collected moved into the page's images (each once), or freed when the
// rendering failed; the list is left empty either way.
void MoveRenderedImages(TStringList& rendered, TPageImages& images);
void FreeRenderedImages(TStringList& rendered);

// Acts on "DISPLAY_HL7_VIEW" (alternate view off), "UNHIGHLIGHT_SUBID" and "HIGHLIGHT_SUBID",
// and with `alternateViewLink` on "DISPLAY_ALTERNATE_VIEW" (alternate view on): asks the
// event's navigation to refresh and answers true. Any other action is left alone.
bool HandlePageViewLink(const TRef<IHTMLPageEvent>& event, bool& alternateView,
                        bool alternateViewLink);
// True when an observation of the current order has a sub-identifier; leaves the observation
// index on it (or on the last observation).
bool OrderHasSubIDs(const TRef<IMESSAGE_ORX>& orx);

// The referral a result page stands for, once fetched.
class IREFProxy : public virtual IInterface {
 public:
  virtual TRef<IMESSAGE_REF> GetREFProxy() = 0;
};

// One link of a page's action bar; a link without an image is always a text link.
struct TORXActionLink {
  std::string Action;
  const char* Caption;
  const char* Image;
};

// The wording and layout of an action bar: the result page's, its clinical-record layout (no
// cumulative, chart or response links; two captions in small letters), or the referral page's
// (its own captions; "Order detail" after "Edit Report").
enum class TActionBarKind : std::uint8_t { abResult, abResultRecord, abReferral };

// The links a bar offers, in order, from the link types, the order's report type (OBR-4), its
// status (OBR-25), its filler number's facility (OBR-3) and the rights; `sendOut` is asked only
// when the conditions before it do not decide. `referralFetched` makes the edit link "EDIT_REF".
std::vector<TORXActionLink> OfferedActionLinks(const TRef<IOBR>& obr, TLinkTypes linkTypes,
                                               const TRef<IHL7Security>& rights,
                                               TActionBarKind kind,
                                               const std::function<bool()>& sendOut,
                                               bool referralFetched);

// Where a result sits in a holder that every reader shares: the message, patient and order
// selected when the finder was made, selected again on every read.
class TORXFinder {
 public:
  // The holder must be given.
  explicit TORXFinder(TRef<IORXAccess> orxAccess);
  TRef<IMESSAGE_ORX> ORX();

 private:
  TRef<IORXAccess> FORXAccess;
  std::int32_t FMessageIndex;
  std::int32_t FPIDIndex;
  std::int32_t FOBRIndex;
};

class TORXHTMLPage : public THTMLPage, public virtual IREFProxy {
 public:
  // A page for the result of `displayData` (a result holder of kind dtORX, assertion failure
  // otherwise), at the holder's current message, patient and order; `key` as SetORXKey.
  TORXHTMLPage(const TRef<IDisplayData>& displayData, std::int32_t key);
  ~TORXHTMLPage() override;

  // The result with the holder positioned on it.
  virtual TRef<IMESSAGE_ORX> GetORX();
  TRef<IMESSAGE_ORX> ORX() { return GetORX(); }
  bool GetAlternateView() const { return FAlternateView; }
  void SetAlternateView(bool value) { FAlternateView = value; }
  TRef<IMESSAGE_REF> GetREFProxy() override { return FREFProxyIntf; }

  // The result for the screen; a failure gives the error document.
  std::string GetHTML(int clientWidth, int clientHeight) override;
  // The result for the printer (no action bar); failures pass to the caller.
  std::string GetPrintHTML(const std::string& printingParams) override;
  // "PatientBarCode.png": the patient's own number as a Code 128 picture, drawn once; null when
  // the patient has no such number. Any other name as the base page.
  TStream* GetImageStream(const std::string& imageName) override;
  // Acts on "DISPLAY_HL7_VIEW", "UNHIGHLIGHT_SUBID" and "HIGHLIGHT_SUBID" after the base page's
  // actions; every action of the bar is left to the host.
  void HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) override;
  // The result holder as display data (kind dtORX).
  TRef<IDisplayData> GetDisplayData() override;
  // Whether the result's report type is one the user may send out ("SENDOUT_REPORTS"), worked out
  // at most once per rendering; failures are logged and count as false.
  bool ThisIsSendOutReport() override;

  // Builds the action bar into `div` (the adapter's links event).
  virtual void LinksEvent(TXMLNode* div, const TRef<IHTMLDisplayParams>& displayParams,
                          std::int32_t activeMessageIndex);
  // The bar of the clinical-record layout: one button per row.
  void VMR2LinksEvent(TXMLNode* div, const TRef<IHTMLDisplayParams>& displayParams,
                      std::int32_t activeMessageIndex);
  // True when an observation of the current order has a sub-identifier; leaves the holder's
  // observation index on it (or on the last observation).
  bool HaveSubIDS();

 protected:
  // The shared adapter acquired and set up for one rendering (its link types among them).
  virtual TdmHTMLORXReportAdapter& CreateReportAdapter() = 0;
  // The adapter acquired with the common settings and the given link types.
  TdmHTMLORXReportAdapter& AcquireAdapter(TLinkTypes linkTypes);
  // Fetches the referral the result stands for (the first observation's value names it) from
  // the default server; EHL7FailedMethod when the server has none.
  virtual TRef<IMESSAGE_REF> LoadREFProxy();

 private:
  std::string RenderPage(bool forPrinting);
  // The links the bar offers, in order; the record layout leaves some out and words two
  // captions differently.
  std::vector<TORXActionLink> OfferedLinks(const TRef<IHL7Security>& rights, bool recordLayout);

  std::unique_ptr<TORXFinder> FORXFinder;
  std::int32_t FClientWidth = 0;
  std::int32_t FClientHeight = 0;
  bool FAlternateView = false;
  TLinkTypes FLinkTypes;
  bool FREFProxy = false;
  TRef<IMESSAGE_REF> FREFProxyIntf;
  bool FSendOutReports = false;
  bool FSendOutReportsChecked = false;
};

// The pages of the navigator's folders: each chooses the link types of its action bar.
// "Unreviewed".
class TReviewingHTMLPage : public TORXHTMLPage {
 public:
  using TORXHTMLPage::TORXHTMLPage;

 protected:
  TdmHTMLORXReportAdapter& CreateReportAdapter() override;
};
// "Further Review".
class TParkedHTMLPage : public TORXHTMLPage {
 public:
  using TORXHTMLPage::TORXHTMLPage;

 protected:
  TdmHTMLORXReportAdapter& CreateReportAdapter() override;
};
// "Requested Charts".
class TChartHTMLPage : public TORXHTMLPage {
 public:
  using TORXHTMLPage::TORXHTMLPage;

 protected:
  TdmHTMLORXReportAdapter& CreateReportAdapter() override;
};
// "Query Results".
class TQueryHTMLPage : public TORXHTMLPage {
 public:
  using TORXHTMLPage::TORXHTMLPage;

 protected:
  TdmHTMLORXReportAdapter& CreateReportAdapter() override;
};
// "For Editing".
class TEditingHTMLPage : public TORXHTMLPage {
 public:
  using TORXHTMLPage::TORXHTMLPage;

 protected:
  TdmHTMLORXReportAdapter& CreateReportAdapter() override;
};
// Any other folder ("Reports created", say).
class TAdminHTMLPage : public TORXHTMLPage {
 public:
  using TORXHTMLPage::TORXHTMLPage;

 protected:
  TdmHTMLORXReportAdapter& CreateReportAdapter() override;
};

}  // namespace halyard
