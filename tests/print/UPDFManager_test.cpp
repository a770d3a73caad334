/*
 * Checks how PDF documents are kept in a temporary folder and how a viewer is picked to show them.
 * Streams go in under a file name and come back as a path, which later serves as the key for
 * finding the document. Viewers are registered by name, and a setting decides which of them
 * receives a panel. The last test takes the same route through the shared document store that
 * pages use.
 */
#include "print/UPDFManager.h"

#include <gtest/gtest.h>

#include "html/seams/PDFDocumentStoreIntf.h"
#include "print/PrintTestSupport.h"

namespace halyard::testing {
namespace {

// Stands in for a real viewer and records the file names it is given, so a test can tell which
// viewer was picked and how often.
class PDFManagerTestViewer : public TebInterfacedObject, public virtual IPDFViewer {
 public:
  explicit PDFManagerTestViewer(std::string name) : Name(std::move(name)) {}
  void SetupPanel(void*, const std::string& fileName) override { Shown.push_back(fileName); }
  std::string Name;
  std::vector<std::string> Shown;
};

class PDFViewManagerTest : public ::testing::Test {
 protected:
  TPrintScratchFolder Folder;
  // Declared after Folder because it is built from the folder's path; members are destroyed in
  // reverse, so the scope ends before the folder does.
  TPrintFrameworkScope Scope{Folder.Path()};
};

TEST_F(PDFViewManagerTest, StartsWithAPrivateFolderEmptiedOfLeftOverPDFs) {
  std::filesystem::create_directories(Folder.Path() + "TEMP");
  PrintTestWrite(Folder.Path() + "TEMP/left.PDF", "old");
  PrintTestWrite(Folder.Path() + "TEMP/notes.txt", "kept");
  TRef<TPDFViewManager> manager = MakeRef<TPDFViewManager>(PrintTempFolder());
  EXPECT_EQ(manager->TempFolder(), Folder.Path() + "TEMP/");
  EXPECT_EQ(PrintTestMode(Folder.Path() + "TEMP"), 0700u);
  EXPECT_FALSE(PrintTestExists(Folder.Path() + "TEMP/left.PDF"));
  EXPECT_TRUE(PrintTestExists(Folder.Path() + "TEMP/notes.txt"));
}

TEST_F(PDFViewManagerTest, TwoDocumentsUnderOneNameEachKeepTheirOwnPages) {
  std::string first, second, again;
  {
    TRef<TPDFViewManager> manager = MakeRef<TPDFViewManager>(PrintTempFolder());
    TPrintTestStream one("xxfirst");
    one.SetPosition(2);  // written from the stream's position
    TPrintTestStream two("second");
    // The first stream was read from offset 2 of "xxfirst", so it was stored as "first"; this one
    // has equal content and must get the same path back.
    TPrintTestStream three("first");
    first = manager->AddDocumentStream("leaflet.pdf", one);
    second = manager->AddDocumentStream("leaflet.pdf", two);
    again = manager->AddDocumentStream("leaflet.pdf", three);
    EXPECT_EQ(PrintTestRead(first), "first");
    EXPECT_EQ(PrintTestRead(second), "second");
    EXPECT_NE(first, second);
    EXPECT_EQ(again, first);
    std::vector<std::uint8_t> found;
    ASSERT_TRUE(manager->FindDocument(second, found));
    EXPECT_EQ(std::string(found.begin(), found.end()), "second");
    EXPECT_FALSE(manager->FindDocument(Folder.Path() + "TEMP/../x", found));
    manager->RemoveDocument("leaflet.pdf");
    EXPECT_FALSE(PrintTestExists(first));
    EXPECT_TRUE(PrintTestExists(second));
  }
  EXPECT_FALSE(PrintTestExists(second));  // the manager's own files go with it
}

TEST_F(PDFViewManagerTest, PanelsUseTheConfiguredViewerElseTheFirstRegistered) {
  TRef<TPDFViewManager> manager = MakeRef<TPDFViewManager>(PrintTempFolder());
  manager->SetupPanel(nullptr, "nothing.pdf");  // no viewers: nothing happens
  auto wptools = MakeRef<PDFManagerTestViewer>("first");
  auto other = MakeRef<PDFManagerTestViewer>("other");
  auto replacement = MakeRef<PDFManagerTestViewer>("replacement");
  manager->RegisterViewer("WPTools", wptools);
  manager->RegisterViewer("OTHER", other);
  struct Case {
    std::string Setting;
    PDFManagerTestViewer* Expected;
  };
  const Case cases[] = {{"", wptools.get()}, {"other", other.get()}, {"NoSuch", wptools.get()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Setting);
    // The empty row is stored as WPTOOLS, which must still find the viewer registered as
    // "WPTools", so names match regardless of case.
    Scope.Settings->Set("PDFVIEWER", "IMPLEMENTER", c.Setting.empty() ? "WPTOOLS" : c.Setting);
    wptools->Shown.clear();
    other->Shown.clear();
    manager->SetupPanel(nullptr, "a.pdf");
    EXPECT_EQ(c.Expected->Shown, std::vector<std::string>{"a.pdf"});
    // The total over both viewers shows that the panel went to one of them and was not also
    // offered to the other.
    EXPECT_EQ(wptools->Shown.size() + other->Shown.size(), 1u);
  }
  // Registering under a name already taken, here in another case, replaces the earlier viewer
  // instead of adding a second.
  manager->RegisterViewer("wptools", replacement);
  Scope.Settings->Set("PDFVIEWER", "IMPLEMENTER", "WPTOOLS");
  manager->SetupPanel(nullptr, "b.pdf");
  EXPECT_EQ(replacement->Shown, std::vector<std::string>{"b.pdf"});
}

TEST_F(PDFViewManagerTest, PagesStoreTheirDocumentsInTheTemporaryFolder) {
  TPrintTestStream pdf("%PDF-1.4 page");
  const std::string reference = PDFDocumentStore()->AddDocumentStream("page.pdf", pdf);
  EXPECT_EQ(reference, Folder.Path() + "TEMP/page.pdf");
  std::vector<std::uint8_t> found;
  ASSERT_TRUE(PDFDocumentStore()->FindDocument(reference, found));
  EXPECT_EQ(std::string(found.begin(), found.end()), "%PDF-1.4 page");
  // Releasing the shared manager removes its stored files, so a reference handed out earlier no
  // longer leads to a document.
  ReleasePDFViewManager();
  EXPECT_FALSE(PrintTestExists(reference));
}

}  // namespace
}  // namespace halyard::testing
