// The configuration search: what a page's description and caption put into its index, and which
// search texts match, over a description given as text and one built as a model.
#include "config/ConfigurationSearch.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

using VT = TDFMObjectPropertyValueType;

const char* const kProviderPageText =
    "object IgnoreProviderIDs: TIgnoreProviderIDs\n"
    "  object Panel1: TPanel\n"
    "    object Label2: TLabel\n      Caption = 'Providers Ignored:'\n    end\n"
    "    object RzListBox1: TRzListBox\n      Align = alClient\n    end\n"
    "  end\n"
    "  object Panel2: TPanel\n"
    "    object Label1: TLabel\n      Caption = 'Provider ID'\n    end\n"
    "    object edtID: TEdit\n      Text = ''\n    end\n"
    "    object Button1: TButton\n      Action = actAdd\n    end\n"
    "    object Button2: TButton\n      Action = actDelete\n    end\n"
    "  end\n"
    "  object ActionList1: TActionList\n"
    "    object actAdd: TAction\n      Caption = '&Add'\n    end\n"
    "    object actDelete: TAction\n      Caption = '&Delete'\n    end\n"
    "    object actLookup: TAction\n      Caption = '&Lookup'\n    end\n"
    "  end\n"
    "end\n";

TRef<IDFMObject> Component(const std::string& name, const std::string& nameOfClass,
                           std::vector<std::pair<std::string, std::string>> texts,
                           std::vector<TRef<IDFMObject>> children = {}) {
  TRef<IDFMObjectPropertyList> properties = NewDFMObjectPropertyList();
  for (const auto& [property, text] : texts) {
    properties->New(property, VT::vtString)->Value()->SetAsString(text);
  }
  TRef<IDFMObjectList> list = NewDFMObjectList();
  for (const TRef<IDFMObject>& child : children) list->Add(child);
  return NewDFMObject(name, nameOfClass, false, false, properties, list);
}

// A list property of the given strings; an empty one stands for an integer element.
void AddList(const TRef<IDFMObject>& object, const std::string& property,
             const std::vector<std::string>& values) {
  TRef<IDFMObjectPropertyValue> list = object->Properties()->New(property, VT::vtList)->Value();
  for (const std::string& value : values) {
    if (value.empty()) {
      list->AsList()->New(VT::vtInteger);
    } else {
      list->AsList()->New(VT::vtString)->SetAsString(value);
    }
  }
}

// A second page as its controls would describe it.
TRef<IDFMObject> NetworkPageModel() {
  TRef<IDFMObject> combo = Component("cboKind", "TComboBox", {});
  AddList(combo, "Items.Strings", {"Webservice", "Other"});
  TRef<IDFMObject> memo = Component("memNotes", "TMemo", {});
  AddList(memo, "Lines.Strings", {"Mixture", ""});
  return Component(
      "NetworkPage", "TFrame", {{"Caption", "Frameword"}},
      {Component("GroupBox1", "TGroupBox", {{"Caption", "Proxy"}}),
       Component("Tree1", "TTreeView", {{"Text", "Treeword"}},
                 {Component("lblOnTree", "TLabel", {{"Caption", "Server password"}})}),
       combo, memo,
       Component("chkHint", "TCheckBox",
                 {{"Caption", "Show server hint"}, {"Hint", "Logging key"}, {"Name", "Named"}})});
}

class ConfigurationSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFormDescription("TIgnoreProviderIDs", kProviderPageText);
    ASSERT_TRUE(Search->AddToIndex("TIgnoreProviderIDs"));
    Search->AddToIndex("TIgnoreProviderIDs", "Ignore these providers in capture", "");
    Search->AddToIndex("TNetworkPage", NetworkPageModel());
  }
  void TearDown() override { UnregisterFormDescription("TIgnoreProviderIDs"); }

  TRef<IConfigurationSearch> Search = NewConfigurationSearch();
};

TEST_F(ConfigurationSearchTest, IndexHoldsWordsInOrderFound) {
  EXPECT_EQ(Search->Output(),
            "[tignoreproviderids]\r\n"
            "providers=label2\r\nignored=label2\r\nprovidersignored=label2\r\n"
            "provider=label1\r\nproviderid=label1\r\n"
            "delete=actdelete\r\nlookup=actlookup\r\n"
            "ignore=\r\nthese=\r\ncapture=\r\nignoretheseprovidersincapture=\r\n"
            "\r\n"
            "[tnetworkpage]\r\n"
            "proxy=groupbox1\r\n"
            "server=lblontree\r\npassword=lblontree\r\nserverpassword=lblontree\r\n"
            "webservice=cbokind\r\nother=cbokind\r\n"
            "show=chkhint\r\nhint=chkhint\r\nshowserverhint=chkhint\r\n"
            "logging=chkhint\r\nloggingkey=chkhint\r\n");
}

TEST_F(ConfigurationSearchTest, SearchTable) {
  struct Case {
    const char* Page;
    const char* Text;
    bool Match;
    const char* Value;
    const char* Name;
  } cases[] = {
      {"TNetworkPage", "Proxy", true, "proxy", "groupbox1"},
      {"TNetworkPage", "serv", true, "server", "lblontree"},
      {"TNetworkPage", "log", true, "logging", "chkhint"},
      {"TNetworkPage", "key", true, "loggingkey", "chkhint"},
      {"TNetworkPage", "treeword", false, "", ""},
      {"TNetworkPage", "frameword", false, "", ""},
      {"TNetworkPage", "mixture", false, "", ""},
      {"TNetworkPage", "12345", false, "", ""},
      {"TNetworkPage", "p1r2", false, "", ""},
      {"TNetworkPage", "nothing", false, "", ""},
      {"TNetworkPage", "ab+cd", true, "", ""},
      {"TNetworkPage", "password hint", true, "password", "lblontree"},
      {"TNetworkPage", "zzzz hint", true, "hint", "chkhint"},
      {"TNetworkPage", "password+hint", true, "password", "lblontree"},
      {"TNetworkPage", "password+hint zzzz", false, "", ""},
      {"TNetworkPage", "pass+wo", true, "password", "lblontree"},
      {"TIgnoreProviderIDs", "password hint", false, "", ""},
      {"TIgnoreProviderIDs", "provider hint", true, "providers", "label2"},
      {"TIgnoreProviderIDs", "provider+hint", false, "", ""},
      {"TIgnoreProviderIDs", "providers+CAPTURE", true, "providers", "label2"},
      {"TIgnoreProviderIDs", "look-up!", true, "lookup", "actlookup"},
      {"TIgnoreProviderIDs", "add", false, "", ""},
      {"TNeverIndexed", "proxy", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Page) + " / " + c.Text);
    std::string value = "stale", name = "stale";
    EXPECT_EQ(Search->Search(c.Page, c.Text, value, name), c.Match);
    EXPECT_EQ(value, c.Value);
    EXPECT_EQ(name, c.Name);
    EXPECT_EQ(Search->Search(c.Page, c.Text), c.Match);
  }
}

TEST(DFMSearcher, SwitchedOffSearchesJoinTheWords) {
  TDFMSearchList list{"password=a", "hint=b"};
  TRef<IDFMSearcher> searcher = NewDFMSearcher();
  std::string value, name;
  searcher->SetAllowAllSearch(false);
  EXPECT_FALSE(searcher->Search(list, "password+hint", value, name));  // "passwordhint"
  EXPECT_TRUE(searcher->Search(list, "hint+", value, name));
  searcher->SetAllowAnySearch(false);
  EXPECT_FALSE(searcher->Search(list, "zzzz hint", value, name));  // "zzzzhint"
  EXPECT_TRUE(searcher->Search(list, "pass word", value, name));   // "password"
  EXPECT_EQ(name, "a");
}

TEST(ConfigurationSearch, UnusableDescriptionsAddNothing) {
  TRef<IConfigurationSearch> search = NewConfigurationSearch();
  EXPECT_FALSE(search->AddToIndex("TPageWithoutDescription"));
  RegisterFormDescription("TBrokenPage", "object Broken: TBrokenPage\n Caption = 'Lost");
  EXPECT_FALSE(search->AddToIndex("TBrokenPage"));
  UnregisterFormDescription("TBrokenPage");
  EXPECT_EQ(search->Output(), "");
  EXPECT_FALSE(search->Search("TBrokenPage", "lost"));

  // A model that holds an object inside itself is walked once.
  TRef<IDFMObject> label = Component("Loop", "TLabel", {{"Caption", "Looping"}});
  label->Children()->Add(label);
  search->AddToIndex("TLoopPage", label);
  EXPECT_EQ(search->Output(), "[tlooppage]\r\nlooping=loop\r\n");
  label->Children()->Clear();
}

TEST(DFMSearchMap, KeysIgnoreCaseAndTheFirstListStays) {
  TRef<IDFMSearchMap> map = NewDFMSearchMap();
  map->Add("TPage", std::make_unique<TDFMSearchList>(TDFMSearchList{"first=a"}));
  map->Add("TPAGE", std::make_unique<TDFMSearchList>(TDFMSearchList{"second=b"}));
  ASSERT_EQ(map->Count(), 1);
  EXPECT_EQ(map->GetKey(0), "tpage");
  TDFMSearchList* list = nullptr;
  ASSERT_TRUE(map->Retrieve("tPage", list));
  EXPECT_EQ(list->front(), "first=a");
  map->Delete("unknown");
  map->Delete("TPage");
  EXPECT_FALSE(map->Exists("tpage"));
  EXPECT_FALSE(map->Retrieve("tpage", list));
  EXPECT_EQ(list, nullptr);
}

}  // namespace
}  // namespace halyard
