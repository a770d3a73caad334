// The program's registration installs the clinical windows: the EHR edit form's medication lists
// and their rows, the script history and the prescription writer, and the history editors' rows,
// each as the form or grid makes it (by seam or by class name). A library that falls out of the
// program's link or registration fails here, where the form itself would only say "Medications
// are not available".
#include "Halyard/HalyardServices.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls_ui/ebControlGrid.h"
#include "history_ui/editor/EHRMedicationsIntf.h"
#include "history_ui/family/fraGeneticDisease.h"
#include "history_ui/grid/fraPastHistory.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/pages/FraAllergies.h"
#include "medication_ui/fraMedication.h"
#include "prescribing_ui/EHRPrescribingSeams.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class HalyardServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  TUiFramework FFramework{[] { RegisterHalyardServices(); }};
  QWidget FHost;
};

template <typename T>
bool IsA(TebControlPanel* panel) {
  return dynamic_cast<T*>(panel) != nullptr;
}

std::string ClassOf(const QObject* object) {
  return object ? object->metaObject()->className() : "(none)";
}

TEST_F(HalyardServicesTest, TheEHRFormsMedicationSheetsScriptHistoryAndWriterAreInstalled) {
  ASSERT_TRUE(EHRMedicationsInstalled()) << kMedicationsNotAvailable;

  const TRef<IEHRMedicationListFrame> list = CreateEHRMedicationListFrame(&FHost);
  ASSERT_TRUE(list);
  EXPECT_EQ(ClassOf(list->Widget()), "halyard::TfrMedicationList");

  const TRef<IEHRScriptHistoryFrame> history = CreateEHRScriptHistoryFrame(&FHost);
  ASSERT_TRUE(history);
  EXPECT_EQ(ClassOf(history->Widget()), "halyard::TfrScriptHistory");

  // The form's prescribing calls are the prescription model's: its writer is the real window.
  const TRef<IEHRPrescribing> prescribing = EHRPrescribing();
  ASSERT_TRUE(prescribing);
  EXPECT_NE(dynamic_cast<TEHRPrescribing*>(prescribing.get()), nullptr);
}

// The rows of the medication, history and family-history lists are made by class name in their
// control grids.
TEST_F(HalyardServicesTest, TheClinicalListsRowsAreMadeByClassName) {
  const std::vector<std::pair<std::string, std::function<bool(TebControlPanel*)>>> rows = {
      {"TebMedicationPanel", IsA<TebMedicationPanel>},
      {"TebPastHistoryPanel", IsA<TebPastHistoryPanel>},
      {"TebAllergiesPanel", IsA<TebAllergiesPanel>},
      {"TebPastIllnessPanel", IsA<TebPastIllnessPanel>},
      {"TebGeneticDiseasePanel", IsA<TebGeneticDiseasePanel>},
  };
  for (const auto& [name, made] : rows) {
    SCOPED_TRACE(name);
    TebControlGrid grid(&FHost);
    ASSERT_NO_THROW(grid.SetPanelClassName(name));
    TebControlPanel* panel = grid.Add("1", 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(made(panel));
  }
}

}  // namespace
}  // namespace halyard
