// The quantity, duration, text, reference-section, SNOMED search and free-text panels in a real
// window: values entered, the OBX segments built, a screenshot saved in the build folder; every
// editor whole inside its panel.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include "archetype/ConstraintsCoded.h"
#include "archetype/ConstraintsDateTime.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype_ui/ValuePanelsTestSupport.h"
#include "archetype_ui/values/ArchetypePanelsDate.h"
#include "archetype_ui/values/ArchetypePanelsFreeText.h"
#include "archetype_ui/values/ArchetypePanelsQuantity.h"
#include "archetype_ui/values/ArchetypePanelsTerminology.h"
#include "archetype_ui/values/ArchetypePanelsText.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7EditControls.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology_ui/SnomedSelectionCombos.h"

namespace halyard {
namespace {

// What of each visible editor of the panel its widgets leave uncut: an editor must lie inside
// every widget between it and the panel (each clips its children), and a panel at least as tall
// as the editor's size hint. Returns the editors found.
int ExpectEditorsWhole(TArchetypePanel& panel) {
  int editors = 0;
  for (QWidget* editor : panel.findChildren<QWidget*>()) {
    const bool kind = qobject_cast<QLineEdit*>(editor) || qobject_cast<QComboBox*>(editor) ||
                      qobject_cast<QAbstractSpinBox*>(editor) || qobject_cast<QTextEdit*>(editor);
    // A combo box's or spin box's own line edit is checked as the box it belongs to.
    if (!kind || qobject_cast<QComboBox*>(editor->parentWidget()) ||
        qobject_cast<QAbstractSpinBox*>(editor->parentWidget()) || !editor->isVisibleTo(&panel))
      continue;
    ++editors;
    SCOPED_TRACE(editor->objectName().toStdString() + " of " + panel.PanelClassName());
    // A text edit's hint is a page; the free text grows with its text instead.
    if (!qobject_cast<QTextEdit*>(editor)) {
      EXPECT_GE(editor->height(), editor->sizeHint().height()) << "the editor its own height";
    }
    QRect rect = editor->rect();
    for (QWidget* at = editor; at != &panel; at = at->parentWidget()) {
      rect.translate(at->pos());
      QWidget* clip = at->parentWidget();
      EXPECT_TRUE(clip->rect().contains(rect))
          << "cut by " << clip->metaObject()->className() << " " << clip->width() << "x"
          << clip->height() << ": the editor at " << rect.y() << " to " << rect.bottom();
    }
  }
  return editors;
}

class ValuePanelsSmoke : public TValuePanelTest {
 protected:
  template <class T>
  T* Place(TDataElement* element, const std::string& className = "") {
    T* panel = PanelFor<T>(element, className);
    panel->move(0, Top);
    panel->resize(Box->width(), panel->height());
    panel->show();
    Top += panel->height() + 4;
    return panel;
  }
  int Top = 8;
};

TEST_F(ValuePanelsSmoke, EnterValuesBuildAndScreenshot) {
  Box->setWindowTitle(QStringLiteral("Value panels"));
  Box->resize(1100, 360);
  for (auto [code, text] : {std::pair{"at0010", "Left"}, {"at0011", "Right"}})
    Archetype->Ontology().TerminologyDefinition().AddTermDefinition(code, "en", text, "", "", "");

  TDataElement* glucose = AddElement(TcADLMatchType::mtQuantity, "at0001", "fasting glucose");
  TypedDomain<TQuantityData>(glucose)->SetDecimalPlaces(1);
  TypedDomain<TQuantityData>(glucose)->Add("mmol/L", "");
  glucose->SetHasReferenceRange(true);
  glucose->SetReferenceRange("3.5-5.0");
  auto* quantity = Place<TPQArchetypePanel>(glucose);

  TDataElement* interval = AddElement(TcADLMatchType::mtDurationRange, "at0002", "interval");
  TypedDomain<TDurationRangeData>(interval)->SetRangeLow("P1M");
  TypedDomain<TDurationRangeData>(interval)->SetRangeHigh("P3M");
  Place<TDurationArchetypePanel>(interval);

  auto* text = Place<TStringArchetypePanel>(AddElement(TcADLMatchType::mtString, "at0003", "site"));
  auto* count = Place<TINTArchetypePanel>(AddElement(TcADLMatchType::mtIntegerRange, "at0007", "falls"));

  TDataElement* side = AddElement(TcADLMatchType::mtReferenceSection, "at0004", "side");
  TStringList choices;
  choices.Add("at0010");
  choices.Add("at0011");
  TypedDomain<TReferenceSectionData>(side)->SetChoices(choices);
  side->SetHasDateField(true);
  auto* section = Place<TReferenceSectionArchetypePanel>(side);

  auto* snomed = Place<TSQLiteSnomedArchetypePanel>(
      AddElement(TcADLMatchType::mtReferenceSection, "at0005", "procedure"), "TSQLiteSnomedArchetypePanel");

  auto* freeText = Place<TFreeTextArchetypePanel>(AddElement(TcADLMatchType::mtAny, "at0006", "comment"),
                                                  "TFreeTextArchetypePanel");
  Box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Box.get()));

  QTest::keyClicks(quantity->Editor()->EditBox(), "5.14");
  QTest::keyClicks(text->EditBox(), "left knee");
  section->CEList()->setCurrentIndex(1);
  emit section->CEList()->activated(1);
  snomed->SnomedLookup()->SetNewCE(TRef<IHL7CE>(MakeRef<TDefaultCE>("9000201", "Test procedure biopsy", "SCT", "", "", "").get()));
  freeText->EditBox()->setFocus();
  QTest::keyClicks(freeText->EditBox(), "Fasting since midnight; no complaints.");
  QTest::keyClick(freeText->EditBox(), Qt::Key_Return);
  QTest::keyClicks(freeText->EditBox(), "Second line.");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return freeText->EditBox()->height() >= freeText->EditBox()->NeededHeight(); }, 10000))
      << "the editor grows";
  EXPECT_GT(freeText->height(), freeText->EditBox()->height());

  for (TArchetypePanel* panel : std::initializer_list<TArchetypePanel*>{quantity, text, count, section, snomed, freeText})
    EXPECT_GT(ExpectEditorsWhole(*panel), 0) << panel->PanelClassName();

  EXPECT_EQ(Field(Build(quantity).at(0), 8), "H");
  EXPECT_EQ(Build(text).size(), 1u);
  EXPECT_EQ(Field(Build(section).at(0), 5).substr(0, 6), "at0011");
  EXPECT_EQ(Field(Build(snomed).at(0), 5), "9000201^Test procedure biopsy^SCT");
  EXPECT_EQ(Field(Build(freeText).at(0), 2), "FT") << "two paragraphs";
  EXPECT_TRUE(Box->grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/archetype-value-panels.png")));
}

}  // namespace
}  // namespace halyard
