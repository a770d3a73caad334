// The shared result report adapter: the one object the results inbox asks for the HTML of the
// result on screen, with display parameters filled from the HTML configuration. One caller at a
// time holds it (Acquire ... Release); another caller waits, and after the wait gets
// EHTMLAdapterBusy "Report adapter busy".
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "hl7/types/HL7EnumSet.h"
#include "html/generators/UReportAdapterGate.h"
#include "html/generators/ebhtmlORX.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class IMESSAGE_ORX;
class IMESSAGE_REF;
class IOBXSequence;
class TStringList;

// The page of a proxy referral rendering without a referral.
inline constexpr const char* kNoREFMessagePage =
    "<html><body>No Ref message to display</body></html>";

// The actions a page's user may be offered; kept for the adapter's users.
enum class TLinkType : std::uint8_t {
  ltCumulative,
  ltRetrieveAll,
  ltPark,
  ltUnpark,
  ltChart,
  ltRemoveChart,
  ltMarkAsReviewed,
  ltPathRequest,
  ltSend,
  ltEdit,
  ltCreateResponse,
  ltDeliveryHistory,
  ltCreateCareProviderNote
};
template <>
inline constexpr int kEnumCount<TLinkType> = 13;
using TLinkTypes = TEnumSet<TLinkType>;

enum class TMediaType : std::uint8_t { mtScreen, mtPrinter, mtBoth };

class TdmHTMLORXReportAdapter {
 public:
  TdmHTMLORXReportAdapter();
  ~TdmHTMLORXReportAdapter();
  TdmHTMLORXReportAdapter(const TdmHTMLORXReportAdapter&) = delete;
  TdmHTMLORXReportAdapter& operator=(const TdmHTMLORXReportAdapter&) = delete;

  // The page of ORX for the medium; `images` (the caller's, may be null) receives the pictures
  // the page names.
  std::string RenderHTML(TStringList* images, TMediaType outputMedium, bool showHeader,
                         bool forWeb, bool professionalPrint, const std::string& userName);
  // The page of a referral through a referral adapter (acquired and released here) with this
  // adapter's display kinds and action bar, the header shown; this adapter takes the referral
  // adapter's link types. Printed, a failure becomes an error page; for any other medium the
  // page is the screen's and failures pass on. `showHeader` and `forWeb` are not used.
  std::string RenderHTMLForProxyREF(TStringList* images, const TRef<IMESSAGE_REF>& ref,
                                    TMediaType outputMedium, bool showHeader, bool forWeb);
  // True when an OBX "QD_IMAGE_TITLE" of the message reads "Scanned Document".
  static bool HaveScannedDocument(const TRef<IMESSAGE_ORX>& orx);

  std::string GetActiveDisplayTypes() { return FDisplayParams->GetActiveDisplayTypes(); }
  void SetActiveDisplayTypes(const std::string& value) {
    FDisplayParams->SetActiveDisplayTypes(value);
  }
  bool GetForWeb() { return FDisplayParams->GetForWeb(); }
  void SetForWeb(bool value) { FDisplayParams->SetForWeb(value); }
  bool GetHighlightIsBold() { return FDisplayParams->GetPITBoldisRed(); }
  void SetHighlightIsBold(bool value) { FDisplayParams->SetPITBoldisRed(value); }
  TLinkTypes GetLinkTypes() const { return FLinkTypes; }
  void SetLinkTypes(TLinkTypes value) { FLinkTypes = value; }
  TRef<IMESSAGE_ORX> GetORX() { return FHTMLForORX->GetORX(); }
  void SetORX(const TRef<IMESSAGE_ORX>& value) { FHTMLForORX->SetORX(value); }
  bool GetProfessionalPrint() { return FDisplayParams->GetProfessionalPrint(); }
  void SetProfessionalPrint(bool value) { FDisplayParams->SetProfessionalPrint(value); }
  bool GetShowHeader() const { return FShowHeader; }
  void SetShowHeader(bool value) { FShowHeader = value; }
  bool GetShowMessageFileName() const { return FShowMessageFileName; }
  void SetShowMessageFileName(bool value) { FShowMessageFileName = value; }
  bool GetShowNoLinks() const { return FShowNoLinks; }
  void SetShowNoLinks(bool value) { FShowNoLinks = value; }
  TBuildLinksEvent GetOnBuildLinksEvent() { return FHTMLForORX->GetOnBuildLinksEvent(); }
  void SetOnBuildLinksEvent(const TBuildLinksEvent& value) {
    FHTMLForORX->SetOnBuildLinksEvent(value);
  }
  TRef<IOBXSequence> GetCDSComments() { return FHTMLForORX->GetCDSComments(); }
  void SetCDSComments(const TRef<IOBXSequence>& value) { FHTMLForORX->SetCDSComments(value); }
  TRef<IHTMLDisplayParams> GetDisplayParams() const { return FDisplayParams; }
  TStringList& Params() { return *FParams; }

 private:
  void ApplyHTMLConfig();

  TRef<IHTMLDisplayParams> FDisplayParams;
  TRef<IHTMLforORX> FHTMLForORX;
  TLinkTypes FLinkTypes;
  std::unique_ptr<TStringList> FParams;
  bool FShowHeader = true;
  bool FShowMessageFileName = true;
  bool FShowNoLinks = false;
};

// The width a report page is rendered at: the configured one, widened to 9 pixels per
// character of a URI reference's label when the parameters show reference pointers as text.
std::int32_t ReportRenderWidth(std::int32_t configuredWidth,
                               const TRef<IHTMLDisplayParams>& params,
                               const TRef<IOBXSequence>& sequence);

// The shared result adapter (made on first use) with its ORX set, held by the caller until
// ReleaseORXReportAdapter; a caller on another thread waits for it up to the adapter wait, then
// gets EHTMLAdapterBusy. Asking again on the holding thread fails an assertion at once.
TdmHTMLORXReportAdapter& AcquireORXReportAdapter(const TRef<IMESSAGE_ORX>& orx);
// Clears the adapter's ORX and hands it on; an assertion failure when it was not held. The
// adapter and its display parameters stay for the next user.
void ReleaseORXReportAdapter();
// Frees the shared adapter (program end, tests); an assertion failure while it is held.
void FreeORXReportAdapter();
// How long Acquire waits for a held adapter: 30 seconds unless set (tests shorten it).
void SetReportAdapterWait(std::chrono::milliseconds wait);
std::chrono::milliseconds ReportAdapterWait();

}  // namespace halyard
