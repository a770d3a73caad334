// Our RTF as another reader sees it: LibreOffice converts an exported letter to HTML, which keeps
// the text, the bold runs and the table cells. Skipped where LibreOffice is not installed
// (scripts/setup.sh installs it with HALYARD_SETUP_OFFICE=1).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <fstream>
#include <sstream>

#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Reads a fixture letter into a text document, exports it, has LibreOffice convert the export to
// HTML and looks for the letter's content there. The checks search the HTML as text and do not
// parse it, so they rely on tags standing near the words they format. The steps depend on files in
// one scoped folder: the export is written there first, and LibreOffice puts ours.html beside it,
// named after the input.
TEST(RTFLibreOfficeTest, LibreOfficeReadsOurLetterWithItsTextBoldRunsAndCells) {
  const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (office.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  EnsureApplication();
  std::ifstream file(std::string(HALYARD_RTF_DATA) + "/letter.rtf", std::ios::binary);
  std::ostringstream letter;
  letter << file.rdbuf();
  QTextDocument document;
  RTFToTextDocument(letter.str(), document);
  ScopedFolder folder("rtf-office");
  const std::string rtfPath = folder.Write("ours.rtf", TextDocumentToRTF(document));

  QProcess process;
  // A profile of its own inside the folder keeps the run apart from the user's settings and from a
  // LibreOffice that is already open.
  process.start(office, {QStringLiteral("-env:UserInstallation=file://") +
                             QString::fromStdString(folder.File("profile")),
                         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                         QStringLiteral("html"), QStringLiteral("--outdir"),
                         QString::fromStdString(folder.Path()), QString::fromStdString(rtfPath)});
  // The limit is in milliseconds, 100 seconds. The wait also returns false when the process could
  // not start.
  ASSERT_TRUE(process.waitForFinished(100000)) << "LibreOffice did not finish";
  QFile html(QString::fromStdString(folder.File("ours.html")));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << process.readAllStandardError().toStdString();
  // Runs of white space become single spaces, so a phrase that the HTML breaks over two lines is
  // still found.
  const QString text = QString::fromUtf8(html.readAll()).simplified();

  for (const char* piece :
       {"Dear Dr Chen,", "Northside Pathology", "repeat potassium", "Caf\xC3\xA9", "Dr M. Rossi"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece;
  }
  for (const char* bold : {"Ms Anna Example", "6.1 mmol/L", "Test"}) {
    SCOPED_TRACE(bold);
    const qsizetype at = text.indexOf(QString::fromUtf8(bold));
    ASSERT_GE(at, 0);
    // Up to 80 characters before the text are searched, which leaves room for other tags after the
    // bold one. Text at position 30 gives mid(0, 30).
    const QString before = text.mid(std::max<qsizetype>(0, at - 80), std::min<qsizetype>(at, 80));
    EXPECT_TRUE(before.contains(QStringLiteral("<b>")) ||
                before.contains(QStringLiteral("<strong>")))
        << before.toStdString();
  }
  EXPECT_GE(text.count(QStringLiteral("<td")), 9);
  // Each cell's text stands inside its own cell.
  for (const char* cell : {"Potassium", "139 mmol/L",
                           "135\xE2\x80\x93"
                           "145"}) {
    SCOPED_TRACE(cell);
    const qsizetype at = text.indexOf(QString::fromUtf8(cell));
    ASSERT_GE(at, 0);
    const qsizetype open = text.lastIndexOf(QStringLiteral("<td"), at);
    ASSERT_GE(open, 0);
    // A closing tag between the nearest cell start and the text would mean the text stands after
    // that cell, not in it.
    EXPECT_EQ(text.mid(open, at - open).indexOf(QStringLiteral("</td>")), -1);
  }
}

}  // namespace
}  // namespace halyard
