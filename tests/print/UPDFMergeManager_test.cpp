/*
 * Covers merging PDFs from three sides: the group folders that hold the inputs, the merge of a
 * list of paths into a stream, and the helper that joins a report with its attachments. Inputs are
 * small generated PDFs, and the results are written to disk so that page counts and text can be
 * read back. The view manager works in the same temporary folder, so the tests also check that
 * neither manager's start or clean-up disturbs the other's files.
 */
#include "print/UPDFMergeManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/Exception.h"
#include "images/PDFReadBack.h"
#include "images/ResultPDFOutput.h"
#include "print/PrintTestSupport.h"
#include "print/UPDFManager.h"

namespace halyard::testing {
namespace {

class PDFMergeManagerTest : public ::testing::Test {
 protected:
  // The folder is shared with the view manager and ends in a slash, so group names can be appended
  // directly.
  std::string Base() const { return Folder.Path() + "TEMP/"; }
  // The merge of `paths` written to a file for poppler; "" when it raised (message in `error`).
  std::string MergeToFile(const std::vector<std::string>& paths, std::string& error) {
    TMemoryStream out;
    try {
      TMergePDFInMainThread::GenerateInMainThread(out, paths);
    } catch (const std::exception& e) {
      error = e.what();
      // A failed merge must leave the output stream empty, because the caller could otherwise
      // mistake a partial result for a document.
      EXPECT_EQ(out.Size(), 0);
      return {};
    }
    // The counter gives each merge in a test its own file, so a later result does not overwrite
    // one still being compared.
    const std::string path = Folder.Path() + "merged" + std::to_string(++FMerges) + ".pdf";
    out.SaveToFile(path);
    return path;
  }

  TPrintScratchFolder Folder;
  TPrintFrameworkScope Scope{Folder.Path()};
  int FMerges = 0;
};

TEST_F(PDFMergeManagerTest, StartsWithoutOldGroupsAndKeepsTheViewManagersFiles) {
  std::filesystem::create_directories(Base() + "17/inner");
  PrintTestWrite(Base() + "17/inner/old.pdf", "x");
  TMemoryStream shown;
  shown.WriteBuffer("shown", 5);
  // Writing left the position at 5, the end; the view manager stores from the current position, so
  // without the rewind the document would be empty.
  shown.SetPosition(0);
  const std::string page = PDFViewManager()->AddDocumentStream("shown.pdf", shown);
  // Created only after the page is stored, since it is the start of this manager that clears the
  // numbered group folders.
  TRef<TPDFMergeManager> manager = MakeRef<TPDFMergeManager>(Base());
  EXPECT_FALSE(PrintTestExists(Base() + "17"));
  EXPECT_EQ(PrintTestRead(page), "shown");  // a page still showing it keeps its document
  EXPECT_EQ(PrintTestMode(Base()), 0700u);
  ReleasePDFViewManager();
}

TEST_F(PDFMergeManagerTest, GroupsAreSeparateFoldersRemovedWithEverythingInThem) {
  TRef<TPDFMergeManager> manager = MakeRef<TPDFMergeManager>(Base());
  const std::string one = manager->NewPDFMergeGroup();
  const std::string two = manager->NewPDFMergeGroup();
  ASSERT_NE(one, two);
  EXPECT_EQ(one.back(), '/');
  EXPECT_EQ(PrintTestMode(one), 0700u);
  TPrintTestStream a("a");
  TPrintTestStream b("b");
  EXPECT_EQ(manager->AddPDFStream(one, "report.pdf", a), one + "report.pdf");
  EXPECT_EQ(manager->AddPDFStream(two, "report.pdf", b), two + "report.pdf");
  EXPECT_EQ(manager->AddPDFStream(Base() + "nosuch/", "x.pdf", b), "");
  // The group did not add this file itself, yet removing the group has to take it along, or the
  // folder could not be deleted.
  PrintTestWrite(one + "stray.txt", "not the group's");
  manager->RemovePDFMergeGroup(Base() + "nosuch/");
  manager->RemovePDFMergeGroup(one);
  EXPECT_FALSE(PrintTestExists(one));
  EXPECT_EQ(PrintTestRead(two + "report.pdf"), "b");
  manager->RemovePDF(two, "report.pdf");
  EXPECT_FALSE(PrintTestExists(two + "report.pdf"));
  EXPECT_TRUE(PrintTestExists(two));
}

TEST_F(PDFMergeManagerTest, MergesThePagesInListOrder) {
  const std::string report = Folder.Path() + "report.pdf";
  const std::string sheet = Folder.Path() + "sheet.pdf";
  PrintTestWrite(report, HandMadePDF("Report", 2));
  PrintTestWrite(sheet, HandMadePDF("Sheet", 1));
  std::string error;
  const std::string single = MergeToFile({report}, error);
  EXPECT_EQ(PDFInfoField(single, "Pages"), "2");
  // The report is listed twice and counts twice: 2 + 1 + 2 = 5 pages.
  const std::string merged = MergeToFile({report, sheet, report}, error);
  ASSERT_FALSE(merged.empty()) << error;
  EXPECT_EQ(PDFInfoField(merged, "Pages"), "5");
  const std::string text = PDFText(merged);
  const std::size_t r2 = text.find("Report 2");
  const std::size_t s1 = text.find("Sheet 1");
  ASSERT_NE(r2, std::string::npos);
  ASSERT_NE(s1, std::string::npos);
  // find returns the first match, so this compares the report's first copy with the sheet; the
  // second copy, after the sheet, does not affect it.
  EXPECT_LT(r2, s1);
}

TEST_F(PDFMergeManagerTest, AnUnreadableFileFailsTheMergeNamingItAndWritesNothing) {
  const std::string report = Folder.Path() + "report.pdf";
  const std::string damaged = Folder.Path() + "damaged.pdf";
  PrintTestWrite(report, HandMadePDF("Report", 1));
  PrintTestWrite(damaged, "%PDF-1.4 not really");
  const std::string missing = Folder.Path() + "missing.pdf";
  struct Case {
    std::vector<std::string> Paths;
    std::string Error;
  };
  // A later input that fails is named by its path, while a failing first input is named by its
  // list index. In the first row two good files come before the missing one, so the empty output
  // also shows that pages already gathered are not written.
  const Case cases[] = {
      {{report, report, missing},
       "Unable to load " + missing + " to merge with primary PDF report"},
      {{report, damaged}, "Unable to load " + damaged + " to merge with primary PDF report"},
      {{damaged, report},
       "Unable to load FAttachmentStringList[0] to merge with other PDF attachments"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(MergeToFile(c.Paths, error), "");
    EXPECT_EQ(error, c.Error);
  }
}

TEST_F(PDFMergeManagerTest, AWorkerThreadMergesAndGetsItsOwnFailure) {
  const std::string report = Folder.Path() + "report.pdf";
  PrintTestWrite(report, HandMadePDF("Report", 1));
  TMemoryStream merged;
  std::string failure;
  std::thread worker([&] {
    TMergePDFInMainThread::GenerateInMainThread(merged, {report, report});
    TMemoryStream none;
    // The exception has to be caught inside the thread function, because one that leaves it would
    // end the whole process through std::terminate.
    try {
      TMergePDFInMainThread::GenerateInMainThread(none, {report, Folder.Path() + "gone.pdf"});
    } catch (const EQDException& e) {
      failure = e.what();
    }
  });
  // The join must come before the worker's results are read, since merged and failure are shared
  // without a lock.
  worker.join();
  merged.SaveToFile(Folder.Path() + "worker.pdf");
  EXPECT_EQ(PDFInfoField(Folder.Path() + "worker.pdf", "Pages"), "2");
  EXPECT_EQ(failure,
            "Unable to load " + Folder.Path() + "gone.pdf to merge with primary PDF report");
}

}  // namespace
}  // namespace halyard::testing

namespace halyard::testing {
namespace {

TEST_F(PDFMergeManagerTest, ReportsWithAttachmentsMergeThroughAGroupThatIsRemovedAfter) {
  TMemoryStream out;
  // The damaged attachment is left out and reported by name instead of failing the merge, so the
  // total is 2 + 1 = 3 pages. The "../" name checks that an attachment cannot place its file
  // outside the group folder.
  const std::vector<std::string> skipped = MergePDFAttachments(
      HandMadePDF("Report", 2),
      {{"../odd name.pdf", HandMadePDF("Sheet", 1)}, {"broken.pdf", "%PDF-1.4 no"}}, out);
  EXPECT_EQ(skipped, std::vector<std::string>{"broken.pdf"});
  out.SaveToFile(Folder.Path() + "merged.pdf");
  EXPECT_EQ(PDFInfoField(Folder.Path() + "merged.pdf", "Pages"), "3");
  EXPECT_NE(PDFText(Folder.Path() + "merged.pdf").find("Sheet 1"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(Base()));  // the group went with the merge
  EXPECT_FALSE(PrintTestExists(Folder.Path() + "odd name.pdf"));
  ReleasePDFMergeManager();
}

}  // namespace
}  // namespace halyard::testing
