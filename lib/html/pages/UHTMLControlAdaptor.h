// The abstract face of a viewer control that shows pages: loading, navigating, printing, saving,
// zooming and running script. The program's own HTML viewer implements it; pages never hold one.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

class TStream;
struct TMessage;

// What the save operations write.
enum class TWebBrowserSaveStyle { wbsAll, wbsBodyHTML, wbsBodyText };

// A loaded module's handle, for resources named by module.
using TModuleHandle = std::uintptr_t;

class THTMLControlAdaptor {
 public:
  THTMLControlAdaptor() = default;
  THTMLControlAdaptor(const THTMLControlAdaptor&) = delete;
  THTMLControlAdaptor& operator=(const THTMLControlAdaptor&) = delete;
  virtual ~THTMLControlAdaptor();

  // Runs nothing and answers false unless a control can run script; ours never does.
  virtual bool ExecuteJavaScript(const std::string& jsCode);
  virtual void HandleKeyEvent(TMessage& msg, bool& handled) = 0;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void LoadFromString(const std::string& html) = 0;
  virtual bool NavigateToLocalFile(const std::string& fileName) = 0;
  virtual void NavigateToResource(const std::string& moduleName, const std::string& resName,
                                  const std::string& resType) = 0;
  virtual void NavigateToResource(TModuleHandle module, const std::string& resName,
                                  const std::string& resType) = 0;
  virtual void NavigateToURL(const std::string& url) = 0;
  virtual void PageSetup() = 0;
  virtual void Print() = 0;
  virtual void PrintDialog() = 0;
  virtual void PrintPreview() = 0;
  virtual void SaveToFile(const std::string& fileName, TWebBrowserSaveStyle style) = 0;
  virtual void SaveToStream(TStream& stream, TWebBrowserSaveStyle style) = 0;
  virtual std::string SaveToString(TWebBrowserSaveStyle style) = 0;
  virtual void SetZoom(std::uint8_t zoomValue) = 0;
};

}  // namespace halyard
