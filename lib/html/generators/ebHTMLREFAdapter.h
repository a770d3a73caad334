// The referral report adapter: what the results inbox asks for the HTML of a referral, with
// display parameters filled from the HTML configuration. Each Acquire makes a new adapter, which
// Release frees; one caller holds it at a time, another waits and after the wait gets
// EHTMLAdapterBusy "Report adapter busy".
#pragma once

#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "html/generators/ebHTMLORXAdapter.h"
#include "html/generators/ebhtmlREF.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class TStringList;

class TdmHTMLREFReportAdapter {
 public:
  TdmHTMLREFReportAdapter();
  ~TdmHTMLREFReportAdapter();
  TdmHTMLREFReportAdapter(const TdmHTMLREFReportAdapter&) = delete;
  TdmHTMLREFReportAdapter& operator=(const TdmHTMLREFReportAdapter&) = delete;

  // The page of `ref` for the medium; `images` (the caller's, may be null) receives the
  // pictures the page names.
  std::string RenderHTML(const TRef<IMESSAGE_REF>& ref, TStringList* images,
                         TMediaType outputMedium, bool showHeader);

  std::string GetActiveDisplayTypes() { return FDisplayParams->GetActiveDisplayTypes(); }
  void SetActiveDisplayTypes(const std::string& value) {
    FDisplayParams->SetActiveDisplayTypes(value);
  }
  TRef<IHTMLDisplayParams> GetDisplayParams() const { return FDisplayParams; }
  TLinkTypes GetLinkTypes() const { return FLinkTypes; }
  void SetLinkTypes(TLinkTypes value) { FLinkTypes = value; }
  TRef<IMESSAGE_REF> GetREFMessage() { return FHTMLForREF->GetREF(); }
  void SetREFMessage(const TRef<IMESSAGE_REF>& value) { FHTMLForREF->SetREF(value); }
  bool GetShowHeader() const { return FShowHeader; }
  void SetShowHeader(bool value) { FShowHeader = value; }
  bool GetShowMessageFileName() const { return FShowMessageFileName; }
  void SetShowMessageFileName(bool value) { FShowMessageFileName = value; }
  TBuildLinksEvent GetOnBuildLinksEvent() { return FHTMLForREF->GetOnBuildLinksEvent(); }
  void SetOnBuildLinksEvent(const TBuildLinksEvent& value) {
    FHTMLForREF->SetOnBuildLinksEvent(value);
  }
  TStringList& Params() { return *FParams; }

 private:
  TRef<IHTMLDisplayParams> FDisplayParams;
  TRef<IHTMLforREF> FHTMLForREF;
  TLinkTypes FLinkTypes;
  std::unique_ptr<TStringList> FParams;
  bool FShowHeader = true;
  bool FShowMessageFileName = true;
};

// A new referral adapter, held by the caller until ReleaseREFReportAdapter; a caller on another
// thread waits for it up to the adapter wait (ReportAdapterWait), then gets EHTMLAdapterBusy.
// Asking again on the holding thread fails an assertion at once.
TdmHTMLREFReportAdapter& AcquireREFReportAdapter();
// Frees the held adapter; an assertion failure when none is held.
void ReleaseREFReportAdapter();

}  // namespace halyard
