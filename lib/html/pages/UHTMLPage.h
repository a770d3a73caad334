// The base of every page class (THTMLPage), the page of a fixed text (TStaticHTMLPage), the
// display data of a page that shows no message (TDisplayData), and the rendering a host asks
// for, which shows the base page's text when a page raises.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "hl7/model/HL7SegmentViews.h"
#include "html/pages/UHTMLPageIntf.h"

namespace halyard {

class Exception;

// What every page shows when it has nothing of its own, and what a host shows for a page that
// failed to render.
inline constexpr const char* kNoContentHTML = "<html><body>No content defined</body></html>";
// The "Nil Image Stream" assertion of an image entry stored without an object.
inline constexpr const char* kNilImageStream = "Nil Image Stream";

class THTMLPage : public TebInterfacedObject, public virtual IHTMLPage {
 public:
  THTMLPage();
  ~THTMLPage() override;

  std::string GetHTML(int clientWidth, int clientHeight) override;
  std::string GetPrintHTML(const std::string& printingParams) override;
  THTMLPage* GetPageObject() override { return this; }
  TPageImages& GetImages() override { return FImages; }
  TStream* GetImageStream(const std::string& imageName) override;
  void AddImage(const std::string& imageName, std::unique_ptr<TStream> image) override;
  void AddImage(const std::string& imageName, std::unique_ptr<TPageGraphic> image) override;
  void AddImageStream(const std::string& imageName, std::unique_ptr<TStream> stream) override;
  void ClosingNow() override {}
  std::string GetActiveDisplayTypes() override { return FActiveDisplayTypes; }
  TRef<IOBXSequence> GetCDSComments() override;
  bool GetDisableShortCuts() override { return false; }
  void DrawImage(const std::string& imageName, TPageBitmap& bitmap) override;
  // The link's "hint" parameter; without one, a link beginning with "http" is its own hint.
  void GetHint(const TRef<IHTMLPageEvent>& event, std::string& hint) override;
  // Acts on the actions "ClearGraphs" (every image dropped) and "CHANGE_DISPLAY_TYPE" (the
  // "display_type" parameter becomes the active display types), each followed by a refresh;
  // every other action is left to the host.
  void HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) override;
  TMemoryStream* GetImageMemoryStream(const std::string& imageName) override;
  std::int32_t GetORXKey() override { return FORXKey; }
  void SetORXKey(std::int32_t value) override;
  std::int32_t GetLocationKey() override { return GetORXKey(); }
  bool GetViewImages() override { return FViewImages; }
  void SetViewImages(bool value) override { FViewImages = value; }
  bool GetActualDate() override { return FActualDate; }
  void SetActualDate(bool value) override { FActualDate = value; }
  bool GetToggleDateRange() override { return FToggleDateRange; }
  void SetToggleDateRange(bool value) override { FToggleDateRange = value; }
  // A new TDisplayData for this page without a patient.
  TRef<IDisplayData> GetDisplayData() override;
  TRef<IebDOM> GetDOM() override;
  TRef<IHL7EI> GetID() override { return FID; }
  TRef<IPrintMarginSettings> GetPrintSettings() override;
  TStringList& GetSettings() override { return FSettings; }
  void HandleKeyEvent(TMessage& msg, bool& handled) override;
  void SetActiveDisplayTypes(const std::string& value) override { FActiveDisplayTypes = value; }
  void SetCDSComments(const TRef<IOBXSequence>& value) override;
  bool ThisIsSendOutReport() override { return false; }

  // The printing parameters last given to GetPrintHTML.
  const std::string& PrintingParams() const { return FPrintingParams; }
  // Keeps them, for a page whose print form is not its screen form.
  void SetPrintingParams(const std::string& value) { FPrintingParams = value; }

  // The image the page keeps under `imageName`; otherwise a new stream that `draw` fills and
  // the page keeps. Null, and nothing kept, when `draw` answers false or raises.
  TStream* KeptImageStream(const std::string& imageName,
                           const std::function<bool(TStream&)>& draw);

  // A small XHTML page with the title and one paragraph holding the text (escaped).
  static std::string SimpleHTML(const std::string& title, const std::string& text);
  // SimpleHTML titled with the exception's class name, reading "Error - <class>: <message>".
  static std::string ErrorHTML(const Exception& error);

 private:
  std::string FActiveDisplayTypes;
  TRef<IOBXSequence> FCDSComments;
  TRef<IebDOM> FDOM;
  TPageImages FImages;
  // The stream most recently made from a graphic image; replaced by the next one.
  std::unique_ptr<TMemoryStream> FImageStream;
  std::int32_t FORXKey = -1;
  bool FViewImages = true;
  bool FActualDate = false;
  bool FToggleDateRange = true;
  std::string FPrintingParams;
  TStringList FSettings;
  TRef<IHL7EI> FID;
};

// A page whose HTML is the text it was made with, for any client size.
class TStaticHTMLPage : public THTMLPage {
 public:
  explicit TStaticHTMLPage(std::string html) : FHTML(std::move(html)) {}
  std::string GetHTML(int clientWidth, int clientHeight) override;

 private:
  std::string FHTML;
};

// What a page that displays no message displays: kind dtOther, no data, the patient if given.
// The page is held by a counted reference.
class TDisplayData : public TebInterfacedObject, public virtual IDisplayData {
 public:
  TDisplayData(const TRef<IInterface>& page, const TRef<IPID>& pid);
  ~TDisplayData() override;
  static TRef<TDisplayData> CreateForPage(const TRef<IInterface>& page, const TRef<IPID>& pid);

  THL7DisplayType DisplayType() override { return THL7DisplayType::dtOther; }
  TRef<IInterface> GetData() override { return nullptr; }
  bool GetHavePID() override { return static_cast<bool>(FPID); }
  TRef<IPID> GetPID() override;
  bool HaveORXMessage() override { return false; }

 private:
  TRef<IInterface> Fpage;
  TRef<IPID> FPID;
};

// The page's HTML for the client size as a host loads it: when the page raises, the failure is
// logged and kNoContentHTML stands in.
std::string RenderPageHTML(IHTMLPage& page, int clientWidth, int clientHeight);
// The same for the page's print form.
std::string RenderPagePrintHTML(IHTMLPage& page, const std::string& printingParams);

}  // namespace halyard
