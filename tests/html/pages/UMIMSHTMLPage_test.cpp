// The drug page: the view decides the renderer and what it is given, a PDF document view gets
// its location, the links become requests to the display, and "open_cmi" fetches a PDF into the
// program's temporary folder and opens it, refusing codes that are not plain names.
#include "html/pages/UMIMSHTMLPage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/UserMessages.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "html/OBXRowsTestSupport.h"
#include "html/pages/MimsAccessStubs.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "platform/TempFiles.h"
#include "platform/ebWinExec.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

class TFakeProduct : public TebInterfacedObject,
                     public TStubMimsProductRecord,
                     public TStubMimsAbbreviatedDrug,
                     public TStubMimsCMI,
                     public TStubMimsAccess {
 public:
  explicit TFakeProduct(std::string name) : Name(std::move(name)) {}
  std::string prodcode() override { return "P-" + Name; }
  TRef<IMIMS_PRODDAT> GetPRODDAT() override { return TRef<IMIMS_PRODDAT>(this); }
  std::string GetCMIType() override { return CMIType; }
  std::vector<std::uint8_t> GetSource() override { return {'%', 'P', 'D', 'F', '-'}; }
  TRef<IMIMS_ABBREV_DRUG> GetMIMS_ABBREV_DRUG() override {
    return TRef<IMIMS_ABBREV_DRUG>(this);
  }
  TRef<IMIMS_CMI> GetMIMS_CMI() override { return TRef<IMIMS_CMI>(this); }
  std::string Name;
  std::string CMIType = "pdf";
};

// A display in a view chosen by the test, recording what it is asked.
class TRecordingMimsDisplay : public TebInterfacedObject,
                         public virtual IMimsDisplayData,
                         public virtual IDisplayData {
 public:
  std::string GetManufacturerCode() override { return "M1"; }
  std::string GetProductCode() override { return "ACTIVE"; }
  std::string GetName() override { return "Drug"; }
  TRef<IMIMS_ACCESS> GetProductAccess() override { return Product; }
  TRef<IMIMS_ACCESS> GetFullAccess() override { return Full; }
  TRef<IMIMS_ACCESS> GetCMIListAccess() override { return CMIList; }
  TRef<IMIMS_ACCESS> GetCMIAccess() override { return CMI; }
  std::string GetActiveProdCode() override { return "ACTIVE"; }
  std::string GetCMICode() override { return "C7"; }
  std::string GetTitle() override { return "Title"; }
  void SetView(const std::string& name) override { Calls.push_back("view " + name); }
  void ShowBrief(const std::string& prodCode) override { Calls.push_back("brief " + prodCode); }
  void ShowCMIList(const std::string& prodCode) override { Calls.push_back("cmi " + prodCode); }
  void ShowCMI(const std::string& prodCode, const std::string& cmiCode, const std::string& type,
               const std::string& hint) override {
    Calls.push_back("show " + prodCode + " " + cmiCode + " " + type + " " + hint);
  }
  bool IsFullView() override { return View == "full"; }
  bool IsCMIListView() override { return View == "list"; }
  bool IsCMIView() override { return View == "document"; }

  THL7DisplayType DisplayType() override { return THL7DisplayType::dtMIMS; }
  TRef<IInterface> GetData() override { return nullptr; }
  bool GetHavePID() override { return false; }
  TRef<IPID> GetPID() override { return nullptr; }
  bool HaveORXMessage() override { return false; }

  std::string View;
  std::vector<std::string> Calls;
  TRef<TFakeProduct> Product = MakeRef<TFakeProduct>("product");
  TRef<TFakeProduct> Full = MakeRef<TFakeProduct>("full");
  TRef<TFakeProduct> CMIList = MakeRef<TFakeProduct>("list");
  TRef<TFakeProduct> CMI = MakeRef<TFakeProduct>("document");
};

std::string ProductName(const TRef<IInterface>& message) {
  const TRef<IMIMS_ACCESS> access = Supports<IMIMS_ACCESS>(message);
  return access ? dynamic_cast<TFakeProduct*>(access.get())->Name : "none";
}

// One renderer for every view: the page it renders lists what it was given.
class TFakeMIMSRenderer : public TebInterfacedObject,
                          public virtual IHTMLForMIMSReport,
                          public virtual IHTMLForMIMSAbbreviated,
                          public virtual IHTMLForMIMSCMI {
 public:
  explicit TFakeMIMSRenderer(std::string kind) : Kind(std::move(kind)) {}
  void SetMIMSMessage(const TRef<IMIMS_ACCESS>& value) override { Message = ProductName(value); }
  void SetMIMSMessage(const TRef<IMIMS_ABBREV_DRUG>& value) override {
    Message = ProductName(value);
  }
  void SetMIMSMessageAB(const TRef<IMIMS_ABBREV_DRUG>& value) override {
    MessageAB = ProductName(value);
  }
  void SetMIMSMessageFull(const TRef<IMIMS_ACCESS>& value) override {
    MessageFull = ProductName(value);
  }
  void SetActiveProdCode(const std::string& value) override { ProdCode = value; }
  void SetTitle(const std::string& value) override { Title = value; }
  void SetLocation(const std::string& value) override { Location = value; }
  std::string RenderHTML(const TRef<IHTMLDisplayParams>&) override {
    ++Renderings;
    return Kind + "|" + Message + "|" + MessageAB + "|" + MessageFull + "|" + ProdCode + "|" +
           Title + "|" + Location;
  }
  std::string Kind, Message, MessageAB, MessageFull, ProdCode, Title, Location;
  int Renderings = 0;
};

class TFakeMIMSRenderers : public TebInterfacedObject, public virtual IMIMSRendererFactory {
 public:
  TRef<IHTMLForMIMSReport> CreateReport(const TRef<IMedicationHTMLAdapter>&) override {
    return Made("full");
  }
  TRef<IHTMLForMIMSAbbreviated> CreateAbbreviated(const TRef<IMedicationHTMLAdapter>&) override {
    return Made("brief");
  }
  TRef<IHTMLForMIMSCMIList> CreateCMIList() override { return Made("list"); }
  TRef<IHTMLForMIMSCMI> CreateCMI() override { return Made("document"); }
  TRef<TFakeMIMSRenderer> Made(const std::string& kind) {
    Kinds.push_back(kind);
    return MakeRef<TFakeMIMSRenderer>(kind);
  }
  std::vector<std::string> Kinds;
};

class MIMSPageTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    OBXRowsTest::SetUp();
    SetMIMSRenderers(Renderers);
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Boxes.push_back(text); });
    SetPDFDocumentStore(Store);
  }
  void TearDown() override {
    SetMIMSRenderers(nullptr);
    SetCMIDocumentFetcher(nullptr);
    SetMessageBoxHook(nullptr);
    SetPDFDocumentStore(nullptr);
    SetShellCommands(TShellCommands{});
    OBXRowsTest::TearDown();
  }
  // A page whose opener records the paths it is given and what they held.
  std::unique_ptr<TMIMSHTMLPage> Page() {
    auto page = std::make_unique<TMIMSHTMLPage>(Display, nullptr);
    page->SetDocumentOpener([this](const std::string& path) {
      std::ifstream file(path, std::ios::binary);
      Opened.push_back(path);
      OpenedBytes.push_back(std::string(std::istreambuf_iterator<char>(file), {}));
    });
    return page;
  }
  static bool Handle(TMIMSHTMLPage& page, const std::string& link, bool* refresh) {
    TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, nullptr, link);
    bool handled = false;
    page.HandleLink(event, handled);
    *refresh = event->GetRefresh();
    return handled;
  }
  void FetchGives(const std::string& bytes) {
    SetCMIDocumentFetcher([this, bytes](const std::string& code, std::unique_ptr<TStream>& out) {
      Fetched.push_back(code);
      auto stream = std::make_unique<TMemoryStream>();
      stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      stream->SetPosition(0);
      out = std::move(stream);
      return true;
    });
  }

  TRef<TFakeMIMSRenderers> Renderers = MakeRef<TFakeMIMSRenderers>();
  TRef<TRecordingMimsDisplay> Display = MakeRef<TRecordingMimsDisplay>();
  TRef<TMemoryPDFDocumentStore> Store = MakeRef<TMemoryPDFDocumentStore>();
  std::vector<std::string> Boxes, Fetched, Opened, OpenedBytes;
};

TEST_F(MIMSPageTest, TheViewChoosesTheRendererAndWhatItIsGiven) {
  std::unique_ptr<TMIMSHTMLPage> page = Page();
  struct Case {
    const char* view;
    const char* cmiType;
    std::string html;
  } cases[] = {
      {"", "pdf", "brief|product|||P-product||"},
      {"full", "pdf", "full|full|||||"},
      {"list", "pdf", "list|list|product|full|ACTIVE||"},
      {"document", "PDF", "document|document|product|full|ACTIVE|Title|MIMS_CMI_C7.pdf"},
      {"document", "html", "document|document|product|full|ACTIVE|Title|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " " + c.cmiType);
    Display->View = c.view;
    Display->CMI->CMIType = c.cmiType;
    if (std::string(c.view) == "document" && std::string(c.cmiType) == "html") {
      // A fresh page: a renderer keeps the location it was given before.
      std::unique_ptr<TMIMSHTMLPage> other = Page();
      EXPECT_EQ(other->GetHTML(0, 0), c.html);
      continue;
    }
    EXPECT_EQ(page->GetHTML(0, 0), c.html);
    EXPECT_EQ(page->GetPrintHTML("QDPRINT"), c.html);
  }
  // Each renderer is made once for the page's life.
  EXPECT_EQ(Renderers->Kinds, (std::vector<std::string>{"brief", "full", "list", "document",
                                                        "document"}));
  std::vector<std::uint8_t> stored;
  ASSERT_TRUE(Store->FindDocument("MIMS_CMI_C7.pdf", stored));
  EXPECT_EQ(std::string(stored.begin(), stored.end()), "%PDF-");
}

TEST_F(MIMSPageTest, TheViewLinksAskTheDisplayAndRefresh) {
  std::unique_ptr<TMIMSHTMLPage> page = Page();
  struct Case {
    const char* link;
    bool handled;
    const char* call;
  } cases[] = {
      {"action=FULL", true, "view full"},
      {"action=Brief&prodcode=P1", true, "brief P1"},
      {"action=cmi&prodcode=P2", true, "cmi P2"},
      {"action=open_cmi&prodcode=P3&cmicode=C3&cmitype=html&hint=Leaflet", true,
       "show P3 C3 html Leaflet"},
      {"action=ClearGraphs", false, nullptr},
      {"action=CHANGE_DISPLAY_TYPE&display_type=PDF", false, nullptr},
      {"action=PARK_RESULT", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Display->Calls.clear();
    bool refresh = false;
    EXPECT_EQ(Handle(*page, c.link, &refresh), c.handled);
    EXPECT_EQ(refresh, c.handled);
    EXPECT_EQ(Display->Calls,
              c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
  EXPECT_EQ(page->GetActiveDisplayTypes(), "");
}

TEST_F(MIMSPageTest, APDFDocumentIsWrittenToTheTemporaryFolderAndOpened) {
  FetchGives("%PDF-1.4 leaflet");
  std::unique_ptr<TMIMSHTMLPage> page = Page();
  bool refresh = true;
  EXPECT_FALSE(Handle(*page, "action=OPEN_CMI&prodcode=P1&cmicode=AB-12_c&cmitype=PDF", &refresh));
  EXPECT_FALSE(refresh);
  EXPECT_TRUE(Display->Calls.empty());
  EXPECT_EQ(Fetched, std::vector<std::string>{"AB-12_c"});
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(OpenedBytes[0], "%PDF-1.4 leaflet");
  EXPECT_EQ(std::filesystem::path(Opened[0]).extension(), ".pdf");
  EXPECT_TRUE(IsSafeShellOpenTarget(Opened[0])) << Opened[0];
  EXPECT_TRUE(Boxes.empty());
  std::filesystem::remove(Opened[0]);
}

TEST_F(MIMSPageTest, OpenCMIRefusesWhatItCannotTrust) {
  struct Case {
    const char* name;
    const char* code;
    bool fetcher;
    const char* bytes;
    const char* box;
  } cases[] = {
      {"a path", "../x", true, "%PDF-", kInvalidCMICode},
      {"a separator", "a/b", true, "%PDF-", kInvalidCMICode},
      {"an encoded separator", "a%2Fb", true, "%PDF-", kInvalidCMICode},
      {"no code", "", true, "%PDF-", kInvalidCMICode},
      {"not fetched", "C1", false, "", kUnableToRetrieveCMI},
      {"not a PDF", "C1", true, "<html>", kNotACMIPDF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boxes.clear();
    Fetched.clear();
    if (c.fetcher)
      FetchGives(c.bytes);
    else
      SetCMIDocumentFetcher(nullptr);
    std::unique_ptr<TMIMSHTMLPage> page = Page();
    bool refresh = true;
    EXPECT_FALSE(Handle(
        *page, std::string("action=open_cmi&cmicode=") + c.code + "&cmitype=pdf", &refresh));
    EXPECT_FALSE(refresh);
    EXPECT_EQ(Boxes, std::vector<std::string>{c.box});
    EXPECT_TRUE(Opened.empty());
    if (std::string(c.box) == kInvalidCMICode) { EXPECT_TRUE(Fetched.empty()); }
  }
}

TEST_F(MIMSPageTest, AFailingOpenerIsReportedToTheUser) {
  FetchGives("%PDF-1.4");
  struct Case {
    const char* failure;
    std::string box;
  } cases[] = {{"No viewer", std::string(kCouldNotOpenCMIPDF) + "No viewer"},
               {"Application not found", kCMIApplicationNotFound}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    Boxes.clear();
    TMIMSHTMLPage page(Display, nullptr);
    std::string path;
    page.SetDocumentOpener([&](const std::string& opened) {
      path = opened;
      throw EWinExError(c.failure);
    });
    bool refresh = true;
    EXPECT_FALSE(Handle(page, "action=open_cmi&cmicode=C1&cmitype=pdf", &refresh));
    EXPECT_EQ(Boxes, std::vector<std::string>{c.box});
    std::filesystem::remove(path);
  }
}

TEST_F(MIMSPageTest, TheShellOpensTheWrittenDocument) {
  // The real opener, with a stand-in program that does nothing.
  SetShellCommands(TShellCommands{{"true"}, {"true"}});
  FetchGives("%PDF-1.7");
  // This process's documents in the temporary folder, which other test processes share.
  const std::string ours = "-" + std::to_string(::getpid()) + ".pdf";
  const auto pdfs = [&ours] {
    std::set<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(GetLocalTempDirectory()))
      if (entry.path().filename().string().ends_with(ours)) found.insert(entry.path());
    return found;
  };
  const std::set<std::filesystem::path> before = pdfs();
  TMIMSHTMLPage page(Display, nullptr);
  bool refresh = true;
  EXPECT_FALSE(Handle(page, "action=open_cmi&cmicode=C9&cmitype=pdf", &refresh));
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  int written = 0;
  for (const std::filesystem::path& path : pdfs())
    if (!before.count(path)) written += std::filesystem::remove(path) ? 1 : 0;
  EXPECT_EQ(written, 1);
}

TEST_F(MIMSPageTest, TheDisplayDataIsTheDisplays) {
  TMIMSHTMLPage page(Display, nullptr);
  EXPECT_EQ(page.GetDisplayData()->DisplayType(), THL7DisplayType::dtMIMS);
  SetMIMSRenderers(nullptr);
  EXPECT_THROW(page.GetHTML(0, 0), EHL7UnknownMethod);
}

}  // namespace
}  // namespace halyard
