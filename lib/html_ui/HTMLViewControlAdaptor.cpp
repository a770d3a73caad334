#include "html_ui/HTMLViewControlAdaptor.h"

#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {

bool THTMLViewControlAdaptor::ExecuteJavaScript(const std::string& jsCode) {
  return FView.ExecuteJavaScript(jsCode);
}

void THTMLViewControlAdaptor::HandleKeyEvent(TMessage& /*msg*/, bool& handled) { handled = false; }

void THTMLViewControlAdaptor::LoadFromFile(const std::string& fileName) {
  FView.LoadFromString(ReadFileToString(fileName));
}

void THTMLViewControlAdaptor::LoadFromStream(TStream& stream) {
  std::string text;
  char buffer[65536];
  for (std::int64_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  FView.LoadFromString(text);
}

void THTMLViewControlAdaptor::LoadFromString(const std::string& html) {
  FView.LoadFromString(html);
}

bool THTMLViewControlAdaptor::NavigateToLocalFile(const std::string& fileName) {
  std::string html;
  try {
    html = ReadFileToString(fileName);
  } catch (const EStreamError&) {
    return false;
  }
  FView.LoadFromString(html);
  return true;
}

void THTMLViewControlAdaptor::NavigateToResource(const std::string& moduleName,
                                                 const std::string& resName,
                                                 const std::string& /*resType*/) {
  throw ENotSupportedException("The HTML viewer holds no resource " + moduleName + "/" + resName);
}

void THTMLViewControlAdaptor::NavigateToResource(TModuleHandle /*module*/,
                                                 const std::string& resName,
                                                 const std::string& /*resType*/) {
  throw ENotSupportedException("The HTML viewer holds no resource " + resName);
}

void THTMLViewControlAdaptor::NavigateToURL(const std::string& url) {
  throw ENotSupportedException("The HTML viewer does not open " + url);
}

void THTMLViewControlAdaptor::PageSetup() {
  throw ENotSupportedException("The HTML viewer does not print");
}

void THTMLViewControlAdaptor::Print() { PageSetup(); }

void THTMLViewControlAdaptor::PrintDialog() { PageSetup(); }

void THTMLViewControlAdaptor::PrintPreview() { PageSetup(); }

void THTMLViewControlAdaptor::SaveToFile(const std::string& fileName,
                                         TWebBrowserSaveStyle style) {
  WriteStringToFile(fileName, FView.SaveToString(style));
}

void THTMLViewControlAdaptor::SaveToStream(TStream& stream, TWebBrowserSaveStyle style) {
  const std::string text = FView.SaveToString(style);
  if (stream.Write(text.data(), static_cast<std::int64_t>(text.size())) !=
      static_cast<std::int64_t>(text.size()))
    throw EWriteError("The HTML viewer's page could not be written whole");
}

std::string THTMLViewControlAdaptor::SaveToString(TWebBrowserSaveStyle style) {
  return FView.SaveToString(style);
}

void THTMLViewControlAdaptor::SetZoom(std::uint8_t zoomValue) { FView.SetZoom(zoomValue); }

TRef<THTMLPageEvent> MakeFormSubmissionEvent(THTMLControlAdaptor* viewer, IORXList* orxList,
                                             const THTMLFormSubmission& form) {
  return MakeRef<THTMLPageEvent>(viewer, orxList, form.Action, form.Target, form.EncType,
                                 form.Method, std::make_unique<TStringList>(form.FormVars));
}

}  // namespace halyard
