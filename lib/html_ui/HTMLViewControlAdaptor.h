// The control adaptor of the program's HTML viewer: pages and hosts that speak to a viewer through
// `THTMLControlAdaptor` reach a `THTMLView` through it. Loading and saving go to the view; the
// view opens no URL or resource and prints nothing itself, so those calls raise.
#pragma once

#include <memory>

#include "html/pages/UHTMLControlAdaptor.h"
#include "html/pages/UHTMLPageEvent.h"
#include "htmlview_ui/HTMLView.h"

namespace halyard {

class THTMLViewControlAdaptor : public THTMLControlAdaptor {
 public:
  // The view must outlive the adaptor.
  explicit THTMLViewControlAdaptor(THTMLView& view) : FView(view) {}

  THTMLView& View() const { return FView; }

  bool ExecuteJavaScript(const std::string& jsCode) override;
  // The view handles its own keys: `handled` is left false.
  void HandleKeyEvent(TMessage& msg, bool& handled) override;
  // Raises EFOpenError or EReadError when the file cannot be read; the shown page stays.
  void LoadFromFile(const std::string& fileName) override;
  // Shows the stream's text from its position to its end.
  void LoadFromStream(TStream& stream) override;
  void LoadFromString(const std::string& html) override;
  // False, with the shown page kept, when the file cannot be read.
  bool NavigateToLocalFile(const std::string& fileName) override;
  // The view holds no module resources and follows no URL: these raise ENotSupportedException.
  void NavigateToResource(const std::string& moduleName, const std::string& resName,
                          const std::string& resType) override;
  void NavigateToResource(TModuleHandle module, const std::string& resName,
                          const std::string& resType) override;
  void NavigateToURL(const std::string& url) override;
  // Printing goes through the page renderer and the print layer, not the view: these raise
  // ENotSupportedException.
  void PageSetup() override;
  void Print() override;
  void PrintDialog() override;
  void PrintPreview() override;
  void SaveToFile(const std::string& fileName, TWebBrowserSaveStyle style) override;
  void SaveToStream(TStream& stream, TWebBrowserSaveStyle style) override;
  std::string SaveToString(TWebBrowserSaveStyle style) override;
  // Zoom in percent, held by the view within 10–500.
  void SetZoom(std::uint8_t zoomValue) override;

 private:
  THTMLView& FView;
};

// The page event of a form sent from a viewer: the form's action, target, encoding and method,
// and a copy of its fields as the event's form fields.
TRef<THTMLPageEvent> MakeFormSubmissionEvent(THTMLControlAdaptor* viewer, IORXList* orxList,
                                             const THTMLFormSubmission& form);

}  // namespace halyard
