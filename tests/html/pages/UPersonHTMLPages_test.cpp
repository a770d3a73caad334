// The patient and provider pages: the patient page's display data, the provider page's edit link
// by rights, its provider number and cleaned identifiers, the page built once, and the edit and
// view links with an editor that confirms or cancels.
#include "html/pages/UPersonHTMLPages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/PersonPagesTestSupport.h"
#include "html/RequestFormTestSupport.h"
#include "XML/XMLLiteNode.h"
#include "XML/ebDOMObjects.h"
#include "core/ebSecurityIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7client/HL7ClientFixture.h"
#include "ebobj/ebUserLevel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/generators/ebhtmlSTF.h"
#include "security/HL7SecurityObj.h"

namespace halyard {
namespace {

// The capability bit that LogIn grants for editing provider records; without it the user gets an
// empty level.
constexpr int kEditSTFBit = 11;

// An editor that records its calls and answers as told, replacing the record on a change.
class TFakeSTFEditor : public TebInterfacedObject, public virtual IEditSTFRecord {
 public:
  // The record comes by reference and is swapped just when the call may write and Confirm is set.
  // The return value tells the page whether it has a new record. A read-only call reports no
  // change even with Confirm set.
  bool Edit(TRef<ISTF>& stf, bool readOnly) override {
    Calls.push_back(readOnly ? "view" : "edit");
    if (readOnly || !Confirm) return false;
    stf = Replacement;
    return true;
  }
  bool Confirm = false;
  TRef<ISTF> Replacement;
  std::vector<std::string> Calls;
};

class PersonHTMLPagesTest : public PersonPagesTest {
 protected:
  // The editor and the login are global and would outlive the test. The framework gives up the
  // login before FSecurity is reset, because the login was made from that security object.
  void TearDown() override {
    SetEditSTFRecord(nullptr);
    RunningTestFramework().FSecurity = nullptr;
    FSecurity.reset();
    PersonPagesTest::TearDown();
  }
  void LogIn(bool mayEditSTF) {
    FSecurity = THL7Security::CreateForUser(
        "JOE", mayEditSTF ? SingleCapabilityUserLevel(kEditSTFBit) : EmptyUserLevel(), etNone,
        "");
    auto login = MakeRef<TFakeLogin>(FSecurity->HL7Security());
    login->User = "JOE";
    RunningTestFramework().FSecurity = login;
  }
  // Takes pairs of field number and text, so {{1, "PK1"}, {3, "DOC^JO"}} fills STF-1 and STF-3 and
  // leaves the remaining fields empty.
  TRef<ISTF> STF(const std::vector<std::pair<int, std::string>>& fields) {
    return Segment<ISTF>("STF", SegmentWith("STF", 30, fields));
  }
  // Sends one link to the page and returns whether the page took it. The flag starts as false, so
  // a link the page ignores is reported as not handled. Pass null for refresh when it does not
  // matter.
  static bool Handle(IHTMLPage& page, const std::string& link, bool* refresh) {
    TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, nullptr, link);
    bool handled = false;
    page.HandleLink(event, handled);
    if (refresh) *refresh = event->GetRefresh();
    return handled;
  }

  std::unique_ptr<THL7Security> FSecurity;
};

TEST_F(PersonHTMLPagesTest, ThePatientPageIsItsOwnDisplayDataOfKindOther) {
  TRef<IPID> pid = Segment<IPID>("PID", "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F");
  TRef<TPIDHTMLPage> page = MakeRef<TPIDHTMLPage>(pid);
  const TRef<IDisplayData> data = page->GetDisplayData();
  // Compares addresses: the page itself implements the display data interface and hands out no
  // separate object.
  EXPECT_EQ(data.get(), static_cast<IDisplayData*>(page.get()));
  EXPECT_EQ(data->DisplayType(), THL7DisplayType::dtOther);
  EXPECT_EQ(data->GetPID(), pid);
  EXPECT_EQ(Supports<IPID>(data->GetData()), pid);
  EXPECT_TRUE(data->GetHavePID());
  EXPECT_FALSE(data->HaveORXMessage());
  const std::string html = page->GetHTML(0, 0);
  EXPECT_NE(html.find("CITIZEN"), std::string::npos) << html;
  // Print and screen output are identical, the print parameters being empty.
  EXPECT_EQ(page->GetPrintHTML(""), html);
}

TEST_F(PersonHTMLPagesTest, ThePatientPageWithoutAPatientGivesTheErrorDocument) {
  TPIDHTMLPage page(nullptr);
  const std::string html = page.GetHTML(0, 0);
  EXPECT_NE(html.find("Error - "), std::string::npos) << html;
}

TEST_F(PersonHTMLPagesTest, TheEditLinkNeedsTheRequestAndTheRight) {
  struct Case {
    bool showEditLink;
    bool mayEdit;
    bool offered;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  // The link appears when the caller asked for it and the user has the right. ShowsEditLink and
  // the rendered text are both checked, so the two cannot drift apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.showEditLink ? "asked" : "not asked") +
                 (c.mayEdit ? ", may edit" : ", may not edit"));
    LogIn(c.mayEdit);
    TSTFHTMLPage page(STF({{1, "PK1"}, {3, "DOC^JO"}}), c.showEditLink);
    EXPECT_EQ(page.ShowsEditLink(), c.offered);
    const std::string html = page.GetHTML(0, 0);
    EXPECT_EQ(html.find("action=Edit") != std::string::npos, c.offered) << html;
  }
}

// The provider number is the identifier with authority AUSHICPR and type UPIN. In the first row
// the second repetition has that authority and type but no number, and is dropped; X1 of another
// authority is kept, yet gives no provider number.
TEST_F(PersonHTMLPagesTest, TheProviderNumberIsTakenAndInvalidIdentifiersDropped) {
  LogIn(false);
  struct Case {
    const char* identifiers;
    const char* provider;
    const char* kept;
  } cases[] = {
      {"123456AB^^^AUSHICPR^UPIN~^^^AUSHICPR^UPIN", "123456AB", "123456AB"},
      {"X1^^^OTHER^MR", "", "X1"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifiers);
    TRef<ISTF> stf = STF({{1, "PK1"}, {2, c.identifiers}});
    TSTFHTMLPage page(stf, false);
    EXPECT_EQ(page.ProviderNumber(), c.provider);
    // Read from the record the test passed in, not from the page: the constructor cleans the
    // identifiers in the caller's own record.
    const TRef<IHL7CXList> list = stf->GetStaff_ID_Code_List();
    std::string kept;
    for (std::int32_t index = 0; index < list->GetCount(); ++index)
      kept += (index ? "," : "") + list->GetItem(index)->GetIDNumber();
    EXPECT_EQ(kept, c.kept);
  }
}

TEST_F(PersonHTMLPagesTest, WithoutARecordThePageSaysSo) {
  TSTFHTMLPage page(TRef<ISTF>(), true);
  EXPECT_EQ(page.GetHTML(0, 0), std::string(kNoStaffDataStart) + kNoStaffDataEnd);
  bool refresh = true;
  // There is nothing to edit and no editor is set, yet the page still claims the link and asks for
  // a refresh.
  EXPECT_TRUE(Handle(page, "action=Edit", &refresh));
  EXPECT_TRUE(refresh);
}

TEST_F(PersonHTMLPagesTest, AProviderNumberIsLookedUpOnTheDefaultServer) {
  TRef<TNamedConnections> manager = MakeRef<TNamedConnections>();
  TRef<TFakeHL7Connection> server = MakeRef<TFakeHL7Connection>("Main");
  manager->Servers["Main"] = server;
  // The page reaches its server through this global accessor, which is reset at the end of the
  // test. The lambda keeps the manager alive until then.
  SetConnectionManagerAccessor([manager] { return TRef<IConnectionManager>(manager); });
  const std::string reply = "MSH|^~\\&|SRV|REMOTEFAC||C|20240601||MFR^M02|R1|P|2.3.1\rMSA|AA\r";
  // The replies are used in the order they are queued: the first page gets a record, the second an
  // acknowledgement without one.
  server->QueueReply(reply + "STF|PK7||DOC^JO\r");
  server->QueueReply(reply);
  TSTFHTMLPage known("2540617F", false);
  ASSERT_TRUE(known.GetSTF());
  EXPECT_EQ(known.GetSTF()->GetPrimary_Key_Value_STF()->GetIdentifier(), "PK7");
  // The reply has no identifiers in its STF, so the provider number can come just from the text
  // the page was created with.
  EXPECT_EQ(known.ProviderNumber(), "2540617F");
  EXPECT_EQ(manager->Asked, std::vector<std::string>{"DEFAULT"});
  // A number the server does not know: the page says so, the number encoded.
  TSTFHTMLPage unknown("<b>99", false);
  EXPECT_FALSE(unknown.GetSTF());
  EXPECT_EQ(unknown.GetHTML(0, 0),
            std::string(kNoStaffDataStart) + "&lt;b&gt;99" + kNoStaffDataEnd);
  SetConnectionManagerAccessor(nullptr);
}

TEST_F(PersonHTMLPagesTest, ThePageIsBuiltOnceUntilTheRecordChanges) {
  LogIn(true);
  TSTFHTMLPage page(STF({{1, "PK1"}, {3, "DOC^JO"}}), true);
  const std::string first = page.GetHTML(0, 0);
  // A second rendering reads the built document: a mark put into it shows.
  page.GetDOM()->GetDocumentObject()->Root()->NodeNew("mark");
  const std::string second = page.GetHTML(0, 0);
  EXPECT_NE(second.find("<mark"), std::string::npos);
  page.SetSTF(STF({{1, "PK2"}, {3, "NURSE^AL"}}));
  const std::string third = page.GetHTML(0, 0);
  EXPECT_EQ(third.find("<mark"), std::string::npos);
  EXPECT_NE(third.find("NURSE"), std::string::npos) << third;
  EXPECT_EQ(page.GetSTF()->GetPrimary_Key_Value_STF()->GetIdentifier(), "PK2");
}

TEST_F(PersonHTMLPagesTest, EditAndViewGoThroughTheEditor) {
  LogIn(true);
  TRef<TFakeSTFEditor> editor = MakeRef<TFakeSTFEditor>();
  editor->Replacement = STF({{1, "PK9"}, {3, "EDITED^ED"}});
  SetEditSTFRecord(editor);
  const TRef<ISTF> original = STF({{1, "PK1"}, {3, "DOC^JO"}});
  TSTFHTMLPage page(original, true);
  const std::string before = page.GetHTML(0, 0);

  // The rows run on one page, and the confirmed edit must stay last, since it replaces PK1 by PK9
  // for good. The view rows set confirm and still keep PK1. An edit asks for a refresh even when
  // cancelled, a view never does, and the action's case does not matter.
  struct Case {
    const char* link;
    bool confirm;
    const char* call;
    bool refresh;
    const char* key;
  } cases[] = {
      {"action=VIEWSTF&hint=View", true, "view", false, "PK1"},
      {"action=viewstf", true, "view", false, "PK1"},
      {"action=Edit&hint=Edit+staff+details&refresh=1", false, "edit", true, "PK1"},
      {"action=edit", true, "edit", true, "PK9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    editor->Confirm = c.confirm;
    editor->Calls.clear();
    bool refresh = !c.refresh;
    EXPECT_TRUE(Handle(page, c.link, &refresh));
    EXPECT_EQ(refresh, c.refresh);
    EXPECT_EQ(editor->Calls, std::vector<std::string>{c.call});
    EXPECT_EQ(page.GetSTF()->GetPrimary_Key_Value_STF()->GetIdentifier(), c.key);
    // While the record is the original one, the page must render exactly as before the link was
    // handled.
    if (std::string(c.key) == "PK1") { EXPECT_EQ(page.GetHTML(0, 0), before); }
  }
  EXPECT_NE(page.GetHTML(0, 0).find("EDITED"), std::string::npos);
  // Other actions stay the host's.
  EXPECT_FALSE(Handle(page, "action=SEND", nullptr));
}

// An edit link can arrive although the page offers none. The right is checked again at that point
// and the editor is opened read-only, so its readiness to confirm changes nothing. The refresh
// still follows the link, not the mode.
TEST_F(PersonHTMLPagesTest, WithoutTheRightAnEditLinkOnlyShowsTheRecord) {
  LogIn(false);
  TRef<TFakeSTFEditor> editor = MakeRef<TFakeSTFEditor>();
  editor->Confirm = true;
  editor->Replacement = STF({{1, "PK9"}});
  SetEditSTFRecord(editor);
  TSTFHTMLPage page(STF({{1, "PK1"}}), true);
  bool refresh = false;
  EXPECT_TRUE(Handle(page, "action=Edit", &refresh));
  EXPECT_TRUE(refresh);
  EXPECT_EQ(editor->Calls, std::vector<std::string>{"view"});
  EXPECT_EQ(page.GetSTF()->GetPrimary_Key_Value_STF()->GetIdentifier(), "PK1");
}

// No editor is registered here. The page claims both links all the same, and the refresh answers
// match those given with an editor: yes for an edit, no for a view.
TEST_F(PersonHTMLPagesTest, WithoutAnEditorTheLinksAreHandledAndNothingChanges) {
  LogIn(true);
  TSTFHTMLPage page(STF({{1, "PK1"}}), true);
  bool refresh = false;
  EXPECT_TRUE(Handle(page, "action=Edit", &refresh));
  EXPECT_TRUE(refresh);
  EXPECT_TRUE(Handle(page, "action=VIEWSTF", &refresh));
  EXPECT_FALSE(refresh);
  EXPECT_EQ(page.GetSTF()->GetPrimary_Key_Value_STF()->GetIdentifier(), "PK1");
}

}  // namespace
}  // namespace halyard
