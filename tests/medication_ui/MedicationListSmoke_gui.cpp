// Smoke test in a real window (Xvfb, CTest label gui): a current medication list of three
// medications with its interaction bar takes a fourth through Add; the screenshot is saved in the
// build folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "controls_ui/ebControlGrid.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "hl7/types/HL7DateTime.h"
#include "medication/UMIMSIntegration.h"
#include "medication/UMIMSSeverity.h"
#include "medication/ebMimsCache.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "medication_ui/fraMedication.h"
#include "medication_ui/fraMedicationList.h"
#include "parsers/RegisterParsers.h"
#include "prescribing/ebMedicationItem.h"
#include "terminology/RegisterTerminology.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Shows a TfrMedicationList in a real window, fills three rows through AddPanel, triggers the Add
// action and waits for the fourth row, a drug check and both severities in the interaction bar.
// The list lives in an inner block, so it is gone before the deferred deletes are run and before
// the MIMS integration, the disk cache and the framework config are released. The framework object
// is declared outside that block and is destroyed last, when the test body ends.
TEST(MedicationListSmoke, AListOfThreeTakesAFourthThroughAdd) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  auto framework = std::make_unique<TUiFramework>([] {
    RegisterXML();
    RegisterTerminology();
    RegisterLookupTables();
    RegisterHL7Registrar();
  });
  RegisterParsers();
  RegisterHL7();
  {
    TfrMedicationList list;
    list.setWindowTitle(QStringLiteral("Current medications"));
    const TRef<TMIMSSeverityList> severities = MakeRef<TMIMSSeverityList>();
    severities->Add(MakeRef<TMIMSSeverity>(11, 1, "Minor"));
    severities->Add(MakeRef<TMIMSSeverity>(12, 3, "Severe"));
    // The first callback captures the severity list by value, so its reference keeps the list
    // alive as long as the choice holds the callback. Its two entries are what the combo count of
    // 2 below comes from.
    list.SeverityChoice() = TMedicationSeverityChoice(
        [severities] { return TRef<IMIMSSeverityList>(severities); },
        [] { return TRef<IebStorage>(); }, [] { return std::string("U1"); });
    list.resize(1000, 520);
    list.move(100, 200);
    list.show();
    const char* names[] = {"Warfarin", "Aspirin", "Metformin"};
    for (const char* name : names) {
      TRef<IQDMedicationItem> item(new TQDMedicationItem());
      item->SetName(name);
      item->SetFrequency("mane");
      item->SetStrength("5 mg");
      item->SetStartDate(EncodeDate(2026, 3, 1));
      item->SetEndDate(kHL7NullDate);
      list.AddPanel(item, "");
    }
    list.actADD->trigger();
    // qWaitFor keeps the event loop running, which the added row and the check need, and gives up
    // after 10 seconds. The same three conditions are tested singly afterwards, so a timeout also
    // tells which of them did not hold.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return list.Count() == 4 && list.DrugChecks() >= 1 &&
                 list.InteractionsDisplay().SeverityCombo()->count() == 2;
        },
        10000))
        << "the added row and the interaction check";
    EXPECT_EQ(list.Count(), 4);
    EXPECT_GE(list.DrugChecks(), 1);
    EXPECT_EQ(list.InteractionsDisplay().SeverityCombo()->count(), 2);
    // The filled rows, the focus in the one added, keep their captions.
    for (int row = 0; row < 3; ++row) {
      // A missing panel becomes a null frame, and the assertion stops the test before the captions
      // are read through it.
      TfrMedication* frame = list.Panel(row) ? list.Panel(row)->Frame() : nullptr;
      ASSERT_NE(frame, nullptr);
      EXPECT_FALSE(frame->isAncestorOf(QApplication::focusWidget())) << row;
      for (QLabel* caption : {frame->lbMedication, frame->lbDose, frame->lbRepeatPattern,
                              frame->lbStartdate, frame->lbEnddate, frame->lbRoute})
        EXPECT_TRUE(caption->isVisible()) << row << " " << caption->text().toStdString();
    }
    // HALYARD_SCREENSHOT_DIR has to be a string literal, because it is joined to the file name at
    // compile time.
    EXPECT_TRUE(list.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/medication_list.png")));
  }
  // Objects passed to deleteLater are destroyed here, since no event loop runs after this point to
  // do it. It has to come before the releases, so that no widget outlives what it may still use.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ReleaseMIMSIntegration();
  ReleaseMimsDiskCache();
  ReleaseFrameworkConfig();
}

}  // namespace
}  // namespace halyard
