// Under Xvfb (CTest label gui): the family-history editor on a three-generation family in a real
// window, two quick-view conditions shown, a node dragged with the mouse and "Print" sent to a PDF
// printer; then a genetic risk typed on the "Genetic Risks" tab that the check refuses. The
// screenshots family-history.png and family-history-risks.png are saved in the build folder.
// Then a list of finding rows (family-history-findings.png).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "controls_ui/ebControlGrid.h"
#include "history/FamilyFixture.h"
#include "history_ui/RegisterHistoryUI.h"
#include "history_ui/family/Genogram.h"
#include "history_ui/family/fraFamilyHistory.h"
#include "history_ui/family/fraFamilyHistoryV2.h"
#include "history_ui/family/fraGeneticDisease.h"
#include "history_ui/family/fraGeneticDiseaseList.h"
#include "history_ui/family/fraSimpleGraphFamilyTree.h"
#include "hl7/RegisterHL7.h"
#include "print/PrintTestSupport.h"
#include "print/ebPrinterManager.h"
#include "terminology/RegisterTerminology.h"
#include "ui/UiTestSupport.h"
#include "util/ebConst.h"

namespace halyard {
namespace {

TEST(FamilyHistoryV2Gui, ShowsDragsPrintsAndRefusesABadRisk) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  RegisterHL7();
  TRef<TFamilyHistory> history = history_test::ThreeGenerations();
  history->SetRelativeName("Pat Proband");
  for (const auto& [id, code, text] : {std::tuple{"M", "73211009", "Diabetes mellitus"},
                                       std::tuple{"F", "195967001", "Asthma"},
                                       std::tuple{"MGM", "73211009", "Diabetes mellitus"}}) {
    const TRef<IClinicalGenomicChoice> choice =
        history->RelativeWithID(id)->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
    choice->GetClinicalObservation()->SetIdentifier(code);
    choice->GetClinicalObservation()->SetText(text);
    choice->GetClinicalObservation()->SetNameOfCodingSystem(std::string(kCodingSystemSCT));
  }
  const TRef<IGeneticRisk> risk = history->GetGeneticRisks()->AddNewGeneticRisk();
  risk->GetGeneticDiseaseAssessed()->SetIdentifier("190905008");
  risk->GetGeneticDiseaseAssessed()->SetText("Cystic fibrosis");
  risk->FirstProbabilityOfDisease()->SetProbabilityType(ptPercentageRisk);
  risk->FirstProbabilityOfDisease()->SetRisk(25);

  TFamilyHistoryV2 editor;
  editor.setWindowTitle(QStringLiteral("Family History"));
  editor.resize(1200, 720);
  editor.SetFamilyHistory(history);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  TGenogram& genogram = editor.fraFamilyTree->Genogram();
  EXPECT_EQ(genogram.DisplayConditions().Count(), 2) << "two quick-view conditions";

  TGenoGramNode* unrelated = genogram.NodeWithRelativeID("UNR");
  ASSERT_NE(unrelated, nullptr);
  genogram.ensureVisible(unrelated);
  const QPoint from = genogram.mapFromScene(unrelated->pos() + QPointF(40, 15));
  const QPointF before = unrelated->pos();
  QTest::mousePress(genogram.viewport(), Qt::LeftButton, {}, from);
  for (int step = 1; step <= 5; ++step) {
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(12 * step, 8 * step)),
                     genogram.viewport()->mapToGlobal(QPointF(from + QPoint(12 * step, 8 * step))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(genogram.viewport(), &move);
  }
  QTest::mouseRelease(genogram.viewport(), Qt::LeftButton, {}, from + QPoint(60, 40));
  EXPECT_TRUE(QTest::qWaitFor([&] { return unrelated->pos() != before; }, 10000))
      << "the node follows the mouse";
  ASSERT_TRUE(editor.fraFamilyTree->SelectedRelative());
  EXPECT_EQ(editor.fraFamilyTree->SelectedRelative()->GetRelativeID(), "UNR");

  // "Print" goes through the EHR printer setting; a fake printer system stands in for CUPS.
  testing::TPrintScratchFolder folder;
  testing::TPrintFrameworkScope scope{folder.Path()};
  const TRef<testing::TFakePrinterSystem> printers = MakeRef<testing::TFakePrinterSystem>();
  printers->AddPrinter("Front desk");
  SetPrinterSystem(printers);
  const std::string pdf = folder.Path() + "family_history.pdf";
  int chosen = 0;
  editor.fraFamilyTree->ChoosePrinter = [&](QPrinter& printer) {
    ++chosen;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  EXPECT_TRUE(editor.fraFamilyTree->Execute(TFamilyTreeAction::Print));
  EXPECT_EQ(chosen, 1);
  QFile file(QString::fromStdString(pdf));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
            1)
      << "one page";
  file.close();
  ReleasePrinterManager();
  SetPrinterSystem(nullptr);
  int width = 0, height = 0;
  genogram.GetMinimumBounds(width, height);
  EXPECT_EQ(genogram.AsBitmap().size(), QSize(width + 1, height + 1));
  EXPECT_TRUE(editor.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/family-history.png")));

  // The risks tab: the stored risk and a new one whose 150 % the check refuses.
  editor.Pages()->setCurrentIndex(1);
  TfrGeneticDiseaseList& list = *editor.GeneticDiseaseList;
  ASSERT_EQ(list.Count(), 1);
  list.actADD->trigger();
  ASSERT_EQ(list.Count(), 2);
  TfrGeneticDisease* typed = list.Row(1)->Frame();
  typed->cbxProbability->setCurrentIndex(1);
  QTest::keyClicks(typed->edProbability, QStringLiteral("150"));
  QTest::keyClicks(typed->edGeneticAlgorithm, QStringLiteral("BRCAPRO"));
  editor.CleanupInvalidEntries();
  EXPECT_EQ(history->GetGeneticRisks()->GetCount(), 2) << "a typed risk is not dropped";
  std::string message;
  EXPECT_FALSE(editor.CheckInvalidEntries(message));
  EXPECT_EQ(message,
            std::string(kInvalidGeneticRiskText) + "\n\nGenetic risk 2: no disease was chosen.");
  EXPECT_TRUE(QTest::qWaitFor([&] { return typed->LabelsShown(); }, 10000))
      << "the refused row has the focus";
  EXPECT_TRUE(editor.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/family-history-risks.png")));
}

// A list of two finding rows in a real window, the second expanded with a cause of death; the
// screenshot family-history-findings.png is saved in the build folder.
TEST(FamilyHistoryFindingGui, RowsCollapsedAndExpanded) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  {
    TUiFramework framework([] {
      RegisterXML();
      RegisterTerminology();
    });
    RegisterHL7();
    RegisterHistoryUI();
    {
      TebControlGrid grid;
      grid.setWindowTitle(QStringLiteral("Family history findings"));
      grid.resize(700, 260);
      grid.SetPanelClassName("TebFamilyHistoryPanel");
      grid.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
      const struct {
        const char* Code;
        const char* Text;
        const char* Context;
        bool CauseOfDeath;
      } findings[] = {{"195967001", "Asthma", "410594000", false},
                      {"73211009", "Diabetes mellitus", "410515003", true}};
      for (const auto& f : findings) {
        auto* row = dynamic_cast<TebFamilyHistoryPanel*>(
            grid.Add("." + std::to_string(grid.Count()), 0));
        ASSERT_NE(row, nullptr);
        TRef<TCENSnomedFamilyHistoryContextObject> finding =
            MakeRef<TCENSnomedFamilyHistoryContextObject>();
        finding->GetFocusConcept()->SetIdentifier(f.Code);
        finding->GetFocusConcept()->SetText(f.Text);
        finding->GetFocusConcept()->SetNameOfCodingSystem("SCT");
        finding->GetSpecificContext()->SetIdentifier(f.Context);
        finding->GetSpecificContext()->SetNameOfCodingSystem("SCT");
        finding->GetSubjectRelationShipContext()->SetText("Mother");
        finding->SetAgeAtOnset(40);
        finding->SetAgeAtDeath(71);
        finding->SetCauseofDeath(f.CauseOfDeath);
        finding->SetNotes("Noted at the last visit");
        row->ReadExistingdata(finding);
      }
      auto* second = dynamic_cast<TebFamilyHistoryPanel*>(grid.GetPanel(1));
      QTest::mouseClick(second->Frame()->imgCollapsed, Qt::LeftButton);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return second->Expanded() && second->height() == TfrFamilyHistory::kExpandedHeight;
          },
          10000));
      EXPECT_TRUE(second->Expanded());
      EXPECT_EQ(second->height(), TfrFamilyHistory::kExpandedHeight);
      EXPECT_TRUE(second->Frame()->edAgeDeath->isVisible());
      EXPECT_TRUE(dynamic_cast<TebFamilyHistoryPanel*>(grid.GetPanel(0))->Frame()->cbNotPresent->isChecked());
      EXPECT_EQ(second->y(), TfrFamilyHistory::kCollapsedHeight) << "stacked under the first";
      EXPECT_TRUE(grid.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/family-history-findings.png")));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReleaseFrameworkConfig();
  }
}

}  // namespace
}  // namespace halyard
