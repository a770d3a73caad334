// Page events: what a fresh event asks, the order in which page and key requests replace each
// other, where an event came from, the navigator behind ORXByName and the form fields it owns.
#include "html/pages/UHTMLPageEvent.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Streams.h"
#include "html/pages/UHTMLControlAdaptor.h"
#include "html/pages/UHTMLPage.h"

namespace halyard {
namespace {

// Stands in for a results store: only ever compared, never used.
TORXManagerBase* StoreStandIn(int which) {
  // Static storage gives each index one fixed address, so StoreStandIn(1) equals itself on every
  // call and differs from StoreStandIn(0). Only 0 and 1 are valid.
  static char places[2];
  return reinterpret_cast<TORXManagerBase*>(&places[which]);
}

class TFolderNavigator : public TebInterfacedObject, public virtual IORXList {
 public:
  TORXManagerBase* ORXByName(const std::string& folderName) override {
    // The name is noted before the look-up, so names that are not found are recorded too.
    Asked.push_back(folderName);
    // find is used because operator[] would add an entry for an unknown name.
    const auto found = Folders.find(folderName);
    return found == Folders.end() ? nullptr : found->second;
  }
  std::map<std::string, TORXManagerBase*> Folders;
  std::vector<std::string> Asked;
};

// A viewer control that does nothing.
class TIdleControlAdaptor : public THTMLControlAdaptor {
 public:
  void HandleKeyEvent(TMessage&, bool& handled) override { handled = false; }
  void LoadFromFile(const std::string&) override {}
  void LoadFromStream(TStream&) override {}
  void LoadFromString(const std::string&) override {}
  bool NavigateToLocalFile(const std::string&) override { return false; }
  void NavigateToResource(const std::string&, const std::string&, const std::string&) override {}
  void NavigateToResource(TModuleHandle, const std::string&, const std::string&) override {}
  void NavigateToURL(const std::string&) override {}
  void PageSetup() override {}
  void Print() override {}
  void PrintDialog() override {}
  void PrintPreview() override {}
  void SaveToFile(const std::string&, TWebBrowserSaveStyle) override {}
  void SaveToStream(TStream&, TWebBrowserSaveStyle) override {}
  std::string SaveToString(TWebBrowserSaveStyle) override { return {}; }
  void SetZoom(std::uint8_t) override {}
};

// Form fields that note when they are freed.
class TNotingFormVars : public TStringList {
 public:
  // The flag is held by reference and set in the destructor, so it has to be declared outside the
  // scope in which the fields die.
  explicit TNotingFormVars(bool& freed) : FFreed(freed) {}
  ~TNotingFormVars() override { FFreed = true; }

 private:
  bool& FFreed;
};

// Each line is a "name=value" pair such as "a=1", the form in which Values looks a field up by its
// name.
std::unique_ptr<TStringList> FormVars(std::initializer_list<const char*> lines) {
  auto vars = std::make_unique<TStringList>();
  for (const char* line : lines) vars->Add(line);
  return vars;
}

TEST(HTMLPageEventTest, AFreshEventAsksForNothing) {
  TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, nullptr, "action=X");
  TRef<IHTMLPageEventNavigation> navigation = event->GetNavigation();
  // Key 0 stands for no key requested, in the same way as the null page below.
  EXPECT_EQ(navigation->GetORXKey(), 0);
  EXPECT_FALSE(navigation->GetHTMLPage());
  EXPECT_FALSE(navigation->GetRefresh());
  EXPECT_EQ(event->GetSRC(), "action=X");
  // An event made without form fields still hands out a list, an empty one, so callers can count
  // it without a null check.
  EXPECT_EQ(event->GetFormVars().Count(), 0);
}

TEST(HTMLPageEventTest, TheLastRequestOfPageOrKeyWins) {
  TRef<IHTMLPage> page = MakeRef<TStaticHTMLPage>("<p>next</p>");
  {
    // Each order gets its own event, so nothing requested in one block can carry over to the
    // other.
    TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, nullptr, "");
    event->NavigateToKey(42);
    // The page request takes back the key: 42 returns to 0, while the refresh stays requested. In
    // the other order the key request sets the page back to null.
    event->NavigateToPage(page);
    EXPECT_EQ(event->GetORXKey(), 0);
    EXPECT_EQ(event->GetHTMLPage().get(), page.get());
    EXPECT_TRUE(event->GetRefresh());
  }
  {
    TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, nullptr, "");
    event->NavigateToPage(page);
    event->NavigateToKey(42);
    EXPECT_EQ(event->GetORXKey(), 42);
    EXPECT_FALSE(event->GetHTMLPage());
    EXPECT_TRUE(event->GetRefresh());
  }
}

TEST(HTMLPageEventTest, OnlyEventsFromABrowserAdaptorComeFromTheMSViewer) {
  // Both adaptors are declared ahead of the cases, so they outlive the events that are built with
  // their addresses.
  TIdleControlAdaptor viewer;
  TIdleControlAdaptor browser;
  struct Case {
    const char* name;
    TRef<THTMLPageEvent> event;
    bool msViewer;
    THTMLControlAdaptor* htmlViewer;
    THTMLControlAdaptor* webBrowser;
  };
  // The constructor files its adaptor as the HTML viewer, and CreateForWebBrowser files it as the
  // web browser; the other getter then gives null. The last case shows that the adaptor decides,
  // not the way of creation: without one, MSViewer is false even for a browser form.
  const Case cases[] = {
      {"link", MakeRef<THTMLPageEvent>(&viewer, nullptr, "action=X"), false, &viewer, nullptr},
      {"form",
       MakeRef<THTMLPageEvent>(&viewer, nullptr, "go", "_self", "text/plain", "post",
                               FormVars({"a=1"})),
       false, &viewer, nullptr},
      {"browser form",
       THTMLPageEvent::CreateForWebBrowser(&browser, nullptr, "go", "", "", "get", nullptr), true,
       nullptr, &browser},
      {"browser form without adaptor",
       THTMLPageEvent::CreateForWebBrowser(nullptr, nullptr, "go", "", "", "get", nullptr), false,
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.event->MSViewer(), c.msViewer);
    EXPECT_EQ(c.event->GetHTMLViewer(), c.htmlViewer);
    EXPECT_EQ(c.event->WebBrowserIntf(), c.webBrowser);
  }
  // TIdleControlAdaptor does not override ExecuteJavaScript, so this is the answer of the base
  // class: the script was not run.
  EXPECT_FALSE(browser.ExecuteJavaScript("document.body.innerHTML = ''"));
}

TEST(HTMLPageEventTest, FoldersAreFoundThroughTheNavigatorOnly) {
  // Without a navigator each name gives null, the empty one included, and nothing is raised.
  TRef<THTMLPageEvent> alone = MakeRef<THTMLPageEvent>(nullptr, nullptr, "action=X");
  for (const char* folder : {"Inbox", "", "Parked"}) EXPECT_EQ(alone->ORXByName(folder), nullptr);

  TRef<TFolderNavigator> navigator = MakeRef<TFolderNavigator>();
  navigator->Folders = {{"Inbox", StoreStandIn(0)}, {"Parked", StoreStandIn(1)}};
  // The event gets a plain pointer here. The navigator's own reference is declared earlier and so
  // is released after the event.
  TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, navigator.get(), "action=X");
  EXPECT_EQ(event->ORXByName("Parked"), StoreStandIn(1));
  EXPECT_EQ(event->ORXByName("Reviewed"), nullptr);
  // The names arrive unchanged and once each, in the order asked, and the one without a folder is
  // passed on as well.
  EXPECT_EQ(navigator->Asked, (std::vector<std::string>{"Parked", "Reviewed"}));
}

TEST(HTMLPageEventTest, AFormEventCarriesItsSubmissionAndFreesItsFields) {
  bool freed = false;
  auto vars = std::make_unique<TNotingFormVars>(freed);
  vars->Add("name=Smith");
  vars->Add("given=Jo");
  {
    // The move hands the fields to the event, so the test must not use vars after this. They are
    // later freed through a base class pointer, which reaches the noting destructor because it is
    // virtual.
    TRef<IHTMLPageEvent> event = MakeRef<THTMLPageEvent>(
        nullptr, nullptr, "action=SEARCH", "_blank", "application/x-www-form-urlencoded",
        "post", std::move(vars));
    EXPECT_EQ(event->GetAction(), "action=SEARCH");
    EXPECT_EQ(event->GetTarget(), "_blank");
    EXPECT_EQ(event->GetEncType(), "application/x-www-form-urlencoded");
    EXPECT_EQ(event->GetMethod(), "post");
    // A form event keeps its text as the action and leaves SRC empty, whereas the three-argument
    // constructor puts a link's text into SRC.
    EXPECT_EQ(event->GetSRC(), "");
    EXPECT_EQ(event->GetFormVars().Values("given"), "Jo");
    EXPECT_FALSE(freed);
  }
  // The only reference to the event ended with the block, and the fields went with it.
  EXPECT_TRUE(freed);
}

}  // namespace
}  // namespace halyard
