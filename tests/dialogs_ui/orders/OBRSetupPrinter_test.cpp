// The report printing behind the editing model's Print: a long report written to a PDF file
// comes out with every page, each carrying the model's header and footer texts and its number.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/orders/OBRSetupPrinter.h"
#include "editing/HL7EditingModel.h"
#include "editing/ModelPrinterIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "print_ui/ReportPages.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// Keeps the job the model hands over instead of printing it.
class TCapturingPrinter : public TebInterfacedObject, public virtual IModelPrinter {
 public:
  // Copies the job, so it is still there once the model that built it has gone out of scope at the
  // end of JobOf.
  void Print(const TModelPrintJob& job, std::uintptr_t) override { Jobs.push_back(job); }
  std::vector<TModelPrintJob> Jobs;
};

// The "-" sends the text to standard output, where pdftotext ends each page with a form feed; the
// page loop of the test splits on that. If the tool does not start, the result is an empty string.
std::string PDFText(const std::string& file, const char* option = nullptr) {
  QProcess process;
  QStringList arguments;
  if (option) arguments << option;
  arguments << QString::fromStdString(file) << "-";
  process.start("pdftotext", arguments);
  process.waitForFinished(120000);
  return process.readAllStandardOutput().toStdString();
}

// Answers -1 when the output has no "Pages:" entry, so a missing file fails the comparison instead
// of making std::stoi throw. The 6 skips "Pages:", and std::stoi skips the blanks after it.
int PDFPages(const std::string& file) {
  QProcess process;
  process.start("pdfinfo", {QString::fromStdString(file)});
  process.waitForFinished(60000);
  const std::string info = process.readAllStandardOutput().toStdString();
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

class OBRSetupPrinterTest : public TDataTypeEditorsTest {
 protected:
  void TearDown() override {
    // JobOf leaves its capturing printer installed, so it is taken out here before the base
    // fixture is torn down.
    SetModelPrinter(nullptr);
    TDataTypeEditorsTest::TearDown();
  }
  // The model's print job (its header and footer texts) over a body of `lines` numbered lines.
  TModelPrintJob JobOf(int lines) {
    THL7EditingModel model;
    model.ORUSetupNewMessage();
    model.PID()->GetPatient_Name(0)->SetFamilyName("CITIZEN");
    model.PID()->GetPatient_Name(0)->SetGivenName("Jane");
    model.SetSimpleOBXString("A long report.");
    TRef<TCapturingPrinter> printer = MakeRef<TCapturingPrinter>();
    SetModelPrinter(printer);
    model.ORUPrint(0, false);
    EXPECT_EQ(printer->Jobs.size(), 1u);
    // An empty job stands in when nothing was captured, because front() of an empty vector is
    // undefined.
    TModelPrintJob job = printer->Jobs.empty() ? TModelPrintJob{} : printer->Jobs.front();
    // Only the body is replaced; the header and footer texts stay as the model made them.
    job.HTML = "<html><body>";
    for (int line = 1; line <= lines; ++line)
      job.HTML += "<p>Line " + std::to_string(line) + " of the long report.</p>";
    job.HTML += "</body></html>";
    return job;
  }
  ScopedFolder Folder;
};

TEST_F(OBRSetupPrinterTest, A120PageReportBecomesA120PagePDFWithItsBands) {
  if (QProcess::execute("pdfinfo", {"-v"}) < 0) GTEST_SKIP() << "pdfinfo is not installed";
  // The number of lines that makes exactly 120 pages, found from the pages one page holds.
  int lines = 200;
  TModelPrintJob job = JobOf(lines);
  int pages = TOBRSetupModelPrinter::BuildPages(job)->PageCount();
  ASSERT_GT(pages, 1);
  for (int attempt = 0; attempt < 8 && pages != 120; ++attempt) {
    // Scales the line count by the pages wanted over the pages got. If 200 lines gave 5 pages, the
    // next try is 200 * 120 / 5 + 1 = 4801 lines; if those gave 121, the next is 4761 - 1 = 4760.
    // The extra step makes up for the integer division, and at least one line is kept.
    lines = std::max(1, lines * 120 / pages + (pages < 120 ? 1 : -1));
    job = JobOf(lines);
    pages = TOBRSetupModelPrinter::BuildPages(job)->PageCount();
  }
  ASSERT_EQ(pages, 120) << lines << " lines";
  EXPECT_EQ(job.PatientHeader.Text, "Patient: Jane Citizen");

  const std::string file = Folder.Path() + "/report.pdf";
  ASSERT_TRUE(TOBRSetupModelPrinter::PrintToPDF(job, file));
  EXPECT_EQ(PDFPages(file), 120);
  const std::string text = PDFText(file);
  std::size_t pagesWithBands = 0;
  std::size_t start = 0;
  for (int page = 1; page <= 120; ++page) {
    const std::size_t end = text.find('\f', start);
    // With no form feed left, `end` is npos and the length is larger than what remains, so substr
    // takes the rest of the text.
    const std::string pageText = text.substr(start, end - start);
    if (pageText.find(job.PatientHeader.Text) != std::string::npos &&
        pageText.find("Printed by:") != std::string::npos &&
        pageText.find("Printed: ") != std::string::npos &&
        pageText.find("Page " + std::to_string(page)) != std::string::npos)
      ++pagesWithBands;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(pagesWithBands, 120u) << text.substr(0, 300);
  EXPECT_NE(text.find("Line 1 of the long report."), std::string::npos);
  EXPECT_NE(text.find("Line " + std::to_string(lines) + " of the long report."), std::string::npos);
}

}  // namespace
}  // namespace halyard
