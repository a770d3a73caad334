// The search over pages described by their own controls: the Qt classes by the component class
// they stand for, the exact index of two small pages and of a page that ships its description as
// text, and searches over them.
#include "config_ui/ConfigPageDescription.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "ConfigTestPages.h"
#include "PKI_ui/PKIConfigFrames.h"

namespace halyard {
namespace {

// Checks how a page becomes searchable: its widgets are mapped to component classes, described,
// split into index words and then searched. The first test covers the mapping alone; the others
// use a fixture whose list holds the proxy and logging pages, or describe a page built on the
// spot. Expected indexes are compared as exact text, so a changed caption, object name or control
// order in the test pages shows up here. The list builds its index once, on the first call of
// ConfigurationSearch, so pages and shipped descriptions have to be registered before that call.
TEST(ConfigComponentClass, QtControlsStandForTheComponentsTheSearchKnows) {
  // No fixture starts the application here, and a QWidget cannot be created without one.
  EnsureApplication();
  // Declared first so that it is destroyed last: the children on the stack then detach themselves
  // before the page deletes the children it still has, which are those made with new.
  QWidget page;
  QGroupBox radios("Choice", &page);
  // This one child makes the difference between the two group boxes: with a radio button a box
  // counts as TRzRadioGroup, without one as TGroupBox.
  QRadioButton one("One", &radios);
  QGroupBox plainBox("Box", &page);
  QTabWidget tabs(&page);
  QTableWidget grid(&page);
  // QLabel, the lists, the grid and the memo all derive from QFrame, so the mapping has to
  // recognise them before it falls back to TPanel for a bare frame.
  QFrame frame(&page);
  struct TCase {
    QWidget* Widget;
    const char* ComponentClass;
  } cases[] = {
      {new QLabel(&page), "TLabel"},          {new QCheckBox(&page), "TCheckBox"},
      {new QPushButton(&page), "TButton"},    {new QLineEdit(&page), "TEdit"},
      {new QComboBox(&page), "TComboBox"},    {new QPlainTextEdit(&page), "TMemo"},
      {&radios, "TRzRadioGroup"},             {&plainBox, "TGroupBox"},
      {&one, "TRadioButton"},                 {new QTreeWidget(&page), "TTreeView"},
      {new QListWidget(&page), "TListBox"},   {&grid, "TStringGrid"},
      {&tabs, "TPageControl"},                {&frame, "TPanel"},
      {new QWidget(&page), "TPanel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ComponentClass);
    EXPECT_EQ(ConfigComponentClassOf(*c.Widget), c.ComponentClass);
  }
}

class ConfigPageSearchTest : public ::testing::Test, public TConfigEditorFixture {
 protected:
  ConfigPageSearchTest() {
    FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
    FList->AddEditor("TTestLoggingPage", "Log & Trace (new)", nullptr);
  }
  TRef<TConfigItemList> FList = MakeRef<TConfigItemList>();
};

TEST_F(ConfigPageSearchTest, PagesAreIndexedFromTheirControlsThenTheirCaptions) {
  // A text gives its words of four letters or more, then all its words run together, if not yet
  // indexed for that page. "Use a proxy server" therefore adds only "useaproxyserver": "use" and
  // "a" are too short, and "proxy" and "server" already belong to lblproxy. The caption "Proxy"
  // adds nothing for the same reason, while "logtracenew" comes from a page caption and so names
  // no control. The tree's own header is absent, but the label placed on it is indexed.
  EXPECT_EQ(FList->ConfigurationSearch()->Output(),
            "[ttestproxypage]\r\n"
            "proxy=lblproxy\r\n"
            "server=lblproxy\r\n"
            "address=lblproxy\r\n"
            "proxyserveraddress=lblproxy\r\n"
            "host=edtproxy\r\n"
            "name=edtproxy\r\n"
            "numeric=edtproxy\r\n"
            "hostnameornumericaddress=edtproxy\r\n"
            "useaproxyserver=cbxuseproxy\r\n"
            "\r\n"
            "[ttestloggingpage]\r\n"
            "file=lbllogfile\r\n"
            "path=lbllogfile\r\n"
            "logfilepath=lbllogfile\r\n"
            "trace=rgtrace\r\n"
            "level=rgtrace\r\n"
            "tracelevel=rgtrace\r\n"
            "errors=rgtrace\r\n"
            "only=rgtrace\r\n"
            "errorsonly=rgtrace\r\n"
            "everything=rgtrace\r\n"
            "password=lblontree\r\n"
            "hint=lblontree\r\n"
            "passwordhint=lblontree\r\n"
            "logtracenew=\r\n");
  // Built once: a page listed afterwards is not indexed.
  FList->AddEditor("TTestThird", "Third page", nullptr);
  EXPECT_FALSE(FList->ConfigurationSearch()->Search("TTestThird", "third"));
}

TEST_F(ConfigPageSearchTest, AShippedDescriptionTakesThePlaceOfTheControls) {
  RegisterFormDescription("TTestProxyPage",
                          "object TTestProxyPage: TTestProxyPage\n"
                          "  object lblPort: TLabel\n"
                          "    Caption = 'Listening port'\n"
                          "  end\n"
                          "end\n");
  TRef<IConfigurationSearch> search = FList->ConfigurationSearch();
  // The index is already built at this point, so the searches below still see the description
  // after it has been unregistered.
  UnregisterFormDescription("TTestProxyPage");
  std::string value, name;
  // The start of a word is enough for a hit. The value returned is the whole indexed word, and the
  // control name comes back in lower case.
  EXPECT_TRUE(search->Search("TTestProxyPage", "listen", value, name));
  EXPECT_EQ(value, "listening");
  EXPECT_EQ(name, "lblport");
  EXPECT_FALSE(search->Search("TTestProxyPage", "numeric")) << "the controls are not indexed";
  EXPECT_TRUE(search->Search("TTestProxyPage", "proxy")) << "the caption still is";
}

TEST_F(ConfigPageSearchTest, SearchesOverDescribedPages) {
  struct TCase {
    const char* Text;
    bool Proxy, Logging;
    const char* Value;  // of the proxy page's hit, else of the logging page's
    const char* Name;
  } cases[] = {
      {"serv", true, false, "server", "lblproxy"},
      {"log", false, true, "logfilepath", "lbllogfile"},
      {"password hint", false, true, "password", "lblontree"},
      {"password+hint", false, true, "password", "lblontree"},
      {"password+proxy", false, false, "", ""},
      {"ab+cd", true, true, "", ""},
      {"123", false, false, "", ""},
      {"p1r2", false, false, "", ""},
      {"message", false, false, "", ""},
      {"NUMERIC", true, false, "numeric", "edtproxy"},
      {"new", false, true, "logtracenew", ""},
  };
  // What the cases show: "log" returns "logfilepath" and not the later "logtracenew", so the first
  // entry in index order wins. "password+proxy" fails because neither page has both words.
  // "ab+cd", made of words too short to search for, matches every page without naming a hit,
  // whereas digits alone match none.
  TRef<IConfigurationSearch> search = FList->ConfigurationSearch();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // Fresh for each case, since a search that misses is expected to leave both empty.
    std::string value, name;
    // Searched without the output arguments, so that value and name are filled by the logging page
    // first and replaced below only if the proxy page was hit.
    EXPECT_EQ(search->Search("TTestProxyPage", c.Text), c.Proxy);
    const bool logging = search->Search("TTestLoggingPage", c.Text, value, name);
    EXPECT_EQ(logging, c.Logging);
    if (c.Proxy) search->Search("TTestProxyPage", c.Text, value, name);
    EXPECT_EQ(value, c.Value);
    EXPECT_EQ(name, c.Name);
  }
}

TEST_F(ConfigPageSearchTest, TabPagesComboItemsAndMemoLinesAreDescribed) {
  QWidget page;
  auto* tabs = new QTabWidget(&page);
  auto* sheet = new QWidget;
  auto* combo = new QComboBox(sheet);
  combo->setObjectName("cbxMode");
  combo->addItems({"Immediate delivery", "Scheduled"});
  // addTab takes ownership of the sheet, which was made without a parent, so the sheet and its
  // combo box become part of the page being described.
  tabs->addTab(sheet, "Delivery");
  auto* memo = new QPlainTextEdit("first line\nsecond", &page);
  memo->setObjectName("memNotes");
  TRef<IConfigurationSearch> search = NewConfigurationSearch();
  search->AddToIndex("TPage", DescribeConfigurationWidget(page, "TPage"));
  // The tab caption comes first and names no control. It already holds "delivery", so the combo
  // item "Immediate delivery" adds just "immediate" and the joined form. Memo lines are taken one
  // by one: "firstline" is joined within its line, and "second" is not appended to it.
  EXPECT_EQ(search->Output(),
            "[tpage]\r\n"
            "delivery=\r\n"
            "immediate=cbxmode\r\n"
            "immediatedelivery=cbxmode\r\n"
            "scheduled=cbxmode\r\n"
            "first=memnotes\r\n"
            "line=memnotes\r\n"
            "firstline=memnotes\r\n"
            "second=memnotes\r\n");
}

// A secret typed into a password field is neither found by the search nor in the index that
// the hidden word copies to the clipboard.
TEST_F(ConfigPageSearchTest, PasswordFieldsAreNeverIndexed) {
  // These are all the echo modes other than Normal. A check for Password alone would let the other
  // two into the index.
  for (const QLineEdit::EchoMode mode :
       {QLineEdit::Password, QLineEdit::NoEcho, QLineEdit::PasswordEchoOnEdit}) {
    SCOPED_TRACE(static_cast<int>(mode));
    QWidget page;
    auto* user = new QLineEdit("clinicadmin", &page);
    user->setObjectName("edtUser");
    auto* password = new QLineEdit("swordfishsecret", &page);
    password->setObjectName("edtPassword");
    password->setEchoMode(mode);
    TRef<IConfigurationSearch> search = NewConfigurationSearch();
    search->AddToIndex("TPage", DescribeConfigurationWidget(page, "TPage"));
    // The ordinary edit's text is indexed, which shows that the password is missing because of its
    // echo mode and not because edits are passed over.
    EXPECT_EQ(search->Output(), "[tpage]\r\nclinicadmin=edtuser\r\n");
    EXPECT_FALSE(search->Search("TPage", "swordfishsecret"));
    EXPECT_TRUE(search->Search("TPage", "clinicadmin"));
  }
}

TEST_F(ConfigPageSearchTest, ThePKISetupPageIsFoundByItsControlsWords) {
  // Has to come first: a class that is not registered has no description, and the index would then
  // hold none of the page's words.
  RegisterPKIConfigFrames();
  TRef<IConfigurationSearch> search = NewConfigurationSearch();
  search->AddToIndex("TFrPKISetup", DescribeConfigurationPage("TFrPKISetup"));
  struct TCase {
    const char* Text;
    bool Found;
    const char* Value;
    const char* Name;
  } cases[] = {
      // The page's controls carry no object names: the control names stay empty.
      {"keyring", true, "keyring", ""},    // a form row's label
      {"quandrel", true, "quandrel", ""},  // a radio group's items
      {"scheme", true, "scheme", ""},
      {"refresh", true, "refresh", ""},
      {"sha1", false, "", ""},  // digits are dropped from the search text: "sha"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string value, name;
    EXPECT_EQ(search->Search("TFrPKISetup", c.Text, value, name), c.Found);
    // On a miss only the result is checked, not the two outputs.
    if (c.Found) {
      EXPECT_EQ(value, c.Value);
      EXPECT_EQ(name, c.Name);
    }
  }
}

TEST_F(ConfigPageSearchTest, AClassNotRegisteredHasOnlyItsCaption) {
  // Listed before the first call of ConfigurationSearch, since a page added later would not be
  // indexed.
  FList->AddEditor("TTestUnknown", "Unknown page", nullptr);
  EXPECT_EQ(DescribeConfigurationPage("TTestUnknown"), nullptr);
  TRef<IConfigurationSearch> search = FList->ConfigurationSearch();
  EXPECT_TRUE(search->Search("TTestUnknown", "unknown"));
  // The word is in the index, but under the proxy page; a search looks only at the entries of the
  // class it is given.
  EXPECT_FALSE(search->Search("TTestUnknown", "proxy"));
}

}  // namespace
}  // namespace halyard
