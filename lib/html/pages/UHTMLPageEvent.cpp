// Page events and what pages ask of their hosts through them.
#include "html/pages/UHTMLPageEvent.h"

#include "html/pages/UHTMLPageIntf.h"

namespace halyard {

// Carries one user action to a page and the page's answer back to the host in the same object. The
// constructors fill in what happened, and the page reads it through the getters. Its requests,
// made through GetNavigation, land in the key, page and refresh fields that the host reads
// afterwards. The last request wins, because each Navigate call clears what the other one set.
THTMLPageEvent::THTMLPageEvent(THTMLControlAdaptor* htmlViewer, IORXList* orxList,
                               std::string src)
    : FORXList(orxList),
      FSRC(std::move(src)),
      FFormVars(std::make_unique<TStringList>()),
      FHTMLViewer(htmlViewer) {}

// A null field list is replaced by an empty one, because GetFormVars dereferences the pointer
// unchecked.
THTMLPageEvent::THTMLPageEvent(THTMLControlAdaptor* htmlViewer, IORXList* orxList,
                               std::string action, std::string target, std::string encType,
                               std::string method, std::unique_ptr<TStringList> formVars)
    : FORXList(orxList),
      FAction(std::move(action)),
      FEncType(std::move(encType)),
      FMethod(std::move(method)),
      FTarget(std::move(target)),
      FFormVars(formVars ? std::move(formVars) : std::make_unique<TStringList>()),
      FHTMLViewer(htmlViewer) {}

THTMLPageEvent::~THTMLPageEvent() = default;

TRef<THTMLPageEvent> THTMLPageEvent::CreateForWebBrowser(
    THTMLControlAdaptor* ieViewer, IORXList* orxList, std::string action, std::string target,
    std::string encType, std::string method, std::unique_ptr<TStringList> formVars) {
  // The viewer argument is null here, so GetHTMLViewer answers null and only WebBrowserIntf and
  // MSViewer reveal the adaptor.
  TRef<THTMLPageEvent> event =
      MakeRef<THTMLPageEvent>(nullptr, orxList, std::move(action), std::move(target),
                              std::move(encType), std::move(method), std::move(formVars));
  event->FWebBrowser = ieViewer;
  return event;
}

TRef<IHTMLPageEventNavigation> THTMLPageEvent::GetNavigation() {
  return TRef<IHTMLPageEventNavigation>(static_cast<IHTMLPageEventNavigation*>(this));
}

TORXManagerBase* THTMLPageEvent::ORXByName(const std::string& folderName) {
  return FORXList ? FORXList->ORXByName(folderName) : nullptr;
}

TRef<IHTMLPage> THTMLPageEvent::GetHTMLPage() { return FHTMLPage; }

void THTMLPageEvent::NavigateToKey(std::int32_t key) {
  // Dropped because a host looks at a requested page before the key.
  FHTMLPage = nullptr;
  FORXKey = key;
  FRefresh = true;
}

void THTMLPageEvent::NavigateToPage(const TRef<IHTMLPage>& page) {
  FHTMLPage = page;
  FORXKey = 0;
  FRefresh = true;
}

}  // namespace halyard
