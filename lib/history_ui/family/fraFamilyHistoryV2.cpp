#include "history_ui/family/fraFamilyHistoryV2.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "history_ui/family/fraGeneticDiseaseList.h"
#include "history_ui/family/fraSimpleGraphFamilyTree.h"

namespace halyard {

TFamilyHistoryV2::TFamilyHistoryV2(QWidget* parent)
    : QWidget(parent),
      fraFamilyTree(new TfraFamilyTree(this)),
      GeneticDiseaseList(new TfrGeneticDiseaseList(this)),
      FPages(new QTabWidget(this)) {
  setObjectName(QStringLiteral("FamilyHistoryV2"));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  FPages->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 150px; height: 25px; }"));
  FPages->addTab(fraFamilyTree, QStringLiteral("Relatives"));
  FPages->addTab(GeneticDiseaseList, QStringLiteral("Genetic Risks"));
  FPages->setCurrentIndex(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPages);
}

TFamilyHistoryV2::~TFamilyHistoryV2() = default;

void TFamilyHistoryV2::SetFamilyHistory(const TRef<IFamilyHistory>& value) {
  FFamilyHistory = value;
  fraFamilyTree->SetFamilyHistory(value);
  fraFamilyTree->DisplayAll();
  GeneticDiseaseList->SetFamilyHistory(value);
}

void TFamilyHistoryV2::CleanupInvalidEntries() { GeneticDiseaseList->CleanupInvalidEntries(); }

std::string TFamilyHistoryV2::RowsNotWritten() const {
  return "genetic risks\n" + GeneticDiseaseList->RowsNotWritten() + "relatives\n" +
         fraFamilyTree->RelativesNotKept();
}

bool TFamilyHistoryV2::CheckInvalidEntries(std::string& message) {
  std::string problem;
  const int row = GeneticDiseaseList->FirstInvalidEntry(&problem);
  if (row < 0) {
    std::string id;
    std::string name;
    if (!fraFamilyTree->FirstRelativeNotKept(id, name, problem)) return true;
    message = std::string(kInvalidRelativeText) + "\n\nRelative \"" + name + "\": " + problem + ".";
    FPages->setCurrentWidget(fraFamilyTree);
    fraFamilyTree->SelectByIdentity(id);
    return false;
  }
  message = std::string(kInvalidGeneticRiskText) + "\n\nGenetic risk " + std::to_string(row + 1) +
            ": " + problem + ".";
  FPages->setCurrentWidget(GeneticDiseaseList);
  GeneticDiseaseList->ShowRow(row);
  return false;
}

void TFamilyHistoryV2::RefreshGenogram() {
  if (fraFamilyTree) fraFamilyTree->RefreshGenogram();
}

}  // namespace halyard
