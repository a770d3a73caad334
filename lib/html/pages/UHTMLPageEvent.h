// Page events: what the user did on a shown page (rested on or clicked a link, submitted a form),
// wrapped by the host and handed to the page, and, on the way back, what the page asks the host
// to do next: show a result by key, show a page the page made, or render the page again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class IHTMLPage;
class THTMLControlAdaptor;
class TORXManagerBase;

// The host's results navigator as a page event reaches it: the results store of a folder by
// name, null when there is no such folder.
class IORXList : public virtual IInterface {
 public:
  virtual TORXManagerBase* ORXByName(const std::string& folderName) = 0;
};

// What the page asks of the host. A requested page comes first, then a requested key, then a
// rendering of the current page.
class IHTMLPageEventNavigation : public virtual IInterface {
 public:
  // 0 when no key was requested.
  virtual std::int32_t GetORXKey() = 0;
  virtual TRef<IHTMLPage> GetHTMLPage() = 0;
  virtual bool GetRefresh() = 0;
  // Forgets a requested page, keeps the key and asks for a rendering.
  virtual void NavigateToKey(std::int32_t key) = 0;
  // Keeps the page, sets the key to 0 and asks for a rendering.
  virtual void NavigateToPage(const TRef<IHTMLPage>& page) = 0;
  virtual void RefreshPage() = 0;
};

// What happened, as the page reads it.
class IHTMLPageEvent : public virtual IInterface {
 public:
  virtual std::string GetAction() = 0;
  virtual std::string GetEncType() = 0;
  virtual std::string GetMethod() = 0;
  // The link text: an action link, an "http" link or another reference.
  virtual std::string GetSRC() = 0;
  virtual std::string GetTarget() = 0;
  // The submitted form fields as name=value lines, owned by the event; empty for a link.
  virtual TStringList& GetFormVars() = 0;
  virtual TRef<IHTMLPageEventNavigation> GetNavigation() = 0;
  // The folder's results store from the host's navigator; null without a navigator or folder.
  virtual TORXManagerBase* ORXByName(const std::string& folderName) = 0;
  // The viewer the event came from, or null.
  virtual THTMLControlAdaptor* GetHTMLViewer() = 0;
  // True when the event came from a browser-engine adaptor (CreateForWebBrowser).
  virtual bool MSViewer() = 0;
  virtual THTMLControlAdaptor* WebBrowserIntf() = 0;
};

// One user action. The event holds no counted reference to the viewer, the adaptor or the
// navigator: they must outlive it. Made and used on the user-interface thread.
class THTMLPageEvent : public TebInterfacedObject,
                       public virtual IHTMLPageEventNavigation,
                       public virtual IHTMLPageEvent {
 public:
  // A link rested on or clicked in a viewer; either may be null.
  THTMLPageEvent(THTMLControlAdaptor* htmlViewer, IORXList* orxList, std::string src);
  // A form submitted in a viewer; the event takes the form fields (null: none).
  THTMLPageEvent(THTMLControlAdaptor* htmlViewer, IORXList* orxList, std::string action,
                 std::string target, std::string encType, std::string method,
                 std::unique_ptr<TStringList> formVars);
  // A form submitted in a browser-engine adaptor; the event takes the form fields.
  static TRef<THTMLPageEvent> CreateForWebBrowser(THTMLControlAdaptor* ieViewer,
                                                  IORXList* orxList, std::string action,
                                                  std::string target, std::string encType,
                                                  std::string method,
                                                  std::unique_ptr<TStringList> formVars);
  ~THTMLPageEvent() override;

  // IHTMLPageEvent
  std::string GetAction() override { return FAction; }
  std::string GetEncType() override { return FEncType; }
  std::string GetMethod() override { return FMethod; }
  std::string GetSRC() override { return FSRC; }
  std::string GetTarget() override { return FTarget; }
  TStringList& GetFormVars() override { return *FFormVars; }
  TRef<IHTMLPageEventNavigation> GetNavigation() override;
  TORXManagerBase* ORXByName(const std::string& folderName) override;
  THTMLControlAdaptor* GetHTMLViewer() override { return FHTMLViewer; }
  bool MSViewer() override { return FWebBrowser != nullptr; }
  THTMLControlAdaptor* WebBrowserIntf() override { return FWebBrowser; }

  // IHTMLPageEventNavigation
  std::int32_t GetORXKey() override { return FORXKey; }
  TRef<IHTMLPage> GetHTMLPage() override;
  bool GetRefresh() override { return FRefresh; }
  void NavigateToKey(std::int32_t key) override;
  void NavigateToPage(const TRef<IHTMLPage>& page) override;
  void RefreshPage() override { FRefresh = true; }

 private:
  IORXList* FORXList = nullptr;
  std::string FAction;
  std::string FEncType;
  std::string FMethod;
  std::string FSRC;
  std::string FTarget;
  std::unique_ptr<TStringList> FFormVars;
  THTMLControlAdaptor* FHTMLViewer = nullptr;
  THTMLControlAdaptor* FWebBrowser = nullptr;
  TRef<IHTMLPage> FHTMLPage;
  std::int32_t FORXKey = 0;
  bool FRefresh = false;
};

}  // namespace halyard
