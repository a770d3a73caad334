// The result page: a received result kept by a result holder, rendered through the shared result
// report adapter with an action bar whose links depend on the folder the page belongs to, the
// result (status, e-mail origin, issuer) and the logged-in user's rights; the patient barcode it
// draws itself; and the six folder pages that choose the bar's link types.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "html/UHTMLPage.h"
#include "html/ebHTMLORXAdapter.h"

namespace halyard {

class IHL7Security;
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

// The referral a result page stands for, once fetched.
class IREFProxy : public virtual IInterface {
 public:
  virtual TRef<IMESSAGE_REF> GetREFProxy() = 0;
};

// One link of a result page's action bar.
struct TORXActionLink {
  std::string Action;
  const char* Caption;
  const char* Image;
};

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
