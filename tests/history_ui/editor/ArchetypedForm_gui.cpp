// Under Xvfb (CTest label gui): the archetyped data-entry form in a real window on a fixture
// "HL7V2-VMR.v1" (the history archetype an installation's store supplies), a value typed, the
// window saved as archetyped_form.png, then OK past the validation list builds the result.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <cstdlib>
#include <string>

#include "archetype_ui/EditorBoxTestSupport.h"
#include "archetype_ui/editor/ArchetypeEditingParams.h"
#include "history_ui/editor/FArchetypedEditor.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "pit/RegisterPIT.h"
#include "ui/ClientErrDlg.h"
#include "ui/UiTestSupport.h"
#include "ui/ebDialogs.h"

namespace halyard {
namespace {

using namespace archetype_ui_fixtures;

// The fixture archetype under the history archetype's identifier.
std::string ArchetypedFormFixture() {
  std::string xml = kBPArchetypeXML;
  const std::string oldID = kBPArchetypeID;
  const std::string newID = "HL7V2-VMR.v1";
  for (std::size_t at = xml.find(oldID); at != std::string::npos; at = xml.find(oldID, at + newID.size()))
    xml.replace(at, oldID.size(), newID);
  return xml;
}

class ArchetypedFormGui : public TEditorBoxTest {};

TEST_F(ArchetypedFormGui, TypedValueReachesTheResultAfterValidation) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  RegisterPIT();
  Store->AddQDArchetype(ArchetypedFormFixture(), "vmr.xml", false);
  TRef<TArchetypedEditingParams> params = MakeRef<TArchetypedEditingParams>();
  TRef<IArchetypeCollection> collection;
  ASSERT_TRUE(Store->ArchetypebyID("HL7V2-VMR.v1", collection));
  params->SetArchetypes(collection);
  params->GetIncludedArchetypes()->Add("HL7V2-VMR.v1");
  params->SetReportName(TextToCE("417662000^Past Medical History^SCT"));
  params->SetShowPIDEditor(false);

  bool saved = false;
  SetArchetypedEditorRunner([&](TfrmArchetypedEditor& form) {
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The form sized to its panels: the editor box fills the form between its bars and shows
    // the panels whole, with no empty band below them.
    TQDArchetypeEditorBox& box = *form.QDArchetypeEditorBox;
    const int panels = box.RootFrame()->height();
    EXPECT_GE(box.viewport()->height(), panels) << "no panel cut off";
    EXPECT_LE(box.viewport()->height() - panels, 4) << "no empty band below the panels";
    EXPECT_FALSE(box.verticalScrollBar()->isVisible());
    EXPECT_EQ(box.geometry().bottom() + 1, form.ebButtons1->geometry().top());
    EXPECT_GE(box.height(), form.height() - form.ebButtons1->height() - form.RzStatusBar1->height())
        << "the box takes all the form but its buttons and status line";
    auto* systolic = dynamic_cast<TFixtureValuePanel*>(
        ElementPanel(*form.QDArchetypeEditorBox->RootFrame(), "at0001"));
    EXPECT_NE(systolic, nullptr);
    if (!systolic) return false;
    systolic->SetDelayedChangeIntervals(20, 20);
    systolic->Edit()->setFocus();
    QTest::keyClicks(systolic->Edit(), QStringLiteral("135"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.actOK->isEnabled(); }, 3000));
    QApplication::processEvents();
    EXPECT_EQ(form.memHelp->parentWidget(), form.RzStatusBar1) << "the hints in the status line";
    saved = form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/archetyped_form.png"));
    form.RzErrorHandler1->SetDialogRunner([](TFrmErrorDlg&) { return mrProceed; });
    form.actOK->trigger();
    return form.result() == QDialog::Accepted;
  });
  EXPECT_TRUE(TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get())));
  SetArchetypedEditorRunner({});
  EXPECT_TRUE(saved);
  EXPECT_NE(Lines(params->GetACombo()->AsString(), "OBX").find("|1.1|135|"), std::string::npos);
}

}  // namespace
}  // namespace halyard
