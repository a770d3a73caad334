// Every value panel writes its OBX, a new panel reads it back, and writes the same OBX again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "ValuePanelFixture.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype/ConstraintsCoded.h"
#include "archetype/ConstraintsDateTime.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype/ConstraintsText.h"
#include "archetype_ui/ArchetypePanel.h"
#include "archetype_ui/ArchetypePanelsCoded.h"
#include "archetype_ui/ArchetypePanelsDate.h"
#include "archetype_ui/ArchetypePanelsRadio.h"
#include "archetype_ui/ArchetypeRadioGroup.h"
#include "archetype_ui/ArchetypeUIController.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/HL7FromArchetype.h"
#include "archetype_ui/ebHL7Series.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7MenuButton.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/util/HL7UtilMessages.h"
#include "terminology_ui/SnomedControl.h"
#include "terminology_ui/SnomedLookupCombo.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Checks that what a user enters in a value panel survives a trip through an OBX segment. A table
// names the panel class, makes its element, enters a value as the user would, and gives the OBX
// text to expect. One loop takes each row through two panels on the same element: the first
// writes, the second reads that segment and must write identical text. The segment passes between
// them in the fixture's Last, which a further write replaces, so reading has to come in between.
class ValuePanelRoundTrip : public ValuePanelTest {};


TEST_F(ValuePanelRoundTrip, EachPanelWritesReadsAndWritesTheSameOBX) {
  using TMake = std::function<TDataElement&(ValuePanelRoundTrip&)>;
  using TEnter = std::function<void(TArchetypePanel&)>;
  // Make receives the fixture because the rows capture nothing. Expected leaves out "OBX||" and
  // has "@" for the identifier; counting from OBX-2, the six bars after the value lead to the
  // status F in OBX-11.
  const struct Case {
    const char* ClassName;
    TMake Make;
    TEnter Enter;
    const char* Expected;  // the value part of the OBX, from OBX-2
  } cases[] = {
      {"TDateArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtDate);
         Type<TDateData>(e).SetDateMask("YYYYMMDD");
         return e;
       },
       [](TArchetypePanel& p) {
         QTest::keyClicks(As<TDateArchetypePanel>(p).DateControl(), "31/01/2024");
       },
       "DT|@|1|20240131||||||F"},
      {"TDateTimeArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtDateTime);
         // The mask ends in XX after the minutes, and the expected value stops there too: 10:15
         // gives 202401311015, without seconds.
         Type<TDateTimeData>(e).SetDateTimeMask("YYYYMMDDHHMMXX");
         return e;
       },
       [](TArchetypePanel& p) {
         // Typed, a blank would fill in the time of day.
         Edit(*As<TDateArchetypePanel>(p).DateControl(), "31/01/2024 10:15");
       },
       "TS|@|1|202401311015||||||F"},
      {"TBooleanArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtBoolean);
         // The row picks index 2, the third answer, which is the uncertain one, so unknown has to
         // be allowed.
         Type<TBooleanData>(e).SetAllowUnknown(true);
         return e;
       },
       [](TArchetypePanel& p) { Choose(*As<TBooleanArchetypePanel>(p).Answer(), 2); },
       "CE|@|1|64957009^Uncertain^SCT||||||F"},
      {"TBooleanCheckBoxArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtBoolean);
         // With false as the normal value, the click to true is a deviation, which is why this row
         // expects A in OBX-8.
         Type<TBooleanData>(e).SetNormalValue(rtti_false);
         return e;
       },
       [](TArchetypePanel& p) { As<TBooleanCheckBoxArchetypePanel>(p).Answer()->click(); },
       "CE|@|1|31874001^True^SCT|||A|||F"},
      {"TINTArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         return t.Element(TcADLMatchType::mtIntegerRange);
       },
       [](TArchetypePanel& p) {
         // The keys go to the line edit inside the number box, where a user's typing would land.
         QTest::keyClicks(As<TINTArchetypePanel>(p).EditBox()->findChild<QLineEdit*>(), "42");
       },
       "NM|@|1|42||||||F"},
      {"TRealArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtExtendedrange);
         // Three places are needed for 3.125 to keep all its digits.
         Type<TExtendedRangeData>(e).SetDecimalPlaces(3);
         return e;
       },
       [](TArchetypePanel& p) { QTest::keyClicks(As<TRealArchetypePanel>(p).EditBox(), "3.125"); },
       "NM|@|1|3.125||||||F"},
      {"TCodedOrdinalArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         // Index 1 is the second entry, at0002 with value 2. Its SNOMED CT binding fills the first
         // three parts of the CE, and the value goes into the alternate identifier with ORDINAL as
         // its system.
         return t.Ordinals(TCodeDisplayStyle::dsList);
       },
       [](TArchetypePanel& p) { Choose(*As<TCodedOrdinalArchetypePanel>(p).CEList(), 1); },
       "CE|@|1|24484000^Severe^SNOMED-CT^2^^ORDINAL||||||F"},
      {"TCodedOrdinalByDayArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtOrdinalDay);
         Type<TOrdinalDayData>(e).SetDayCount(3);
         return e;
       },
       [](TArchetypePanel& p) {
         // The middle day is left alone and counts as 0, so the text reads "2 + 0 + 5 = 7" and the
         // total 7 becomes the alternate identifier. There is no primary code.
         std::vector<QSpinBox*> days = As<TCodedOrdinalByDayArchetypePanel>(p).Edit()->ValueFields();
         days[0]->setValue(2);
         days[2]->setValue(5);
         // Called after both fields are set, so that the sum covers the two new values.
         As<TCodedOrdinalByDayArchetypePanel>(p).Edit()->Recalculate();
       },
       "CE|@|1|^2 + 0 + 5 = 7^^7^^ORDINAL||||||F"},
      {"TSimpleSnomedArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtReferenceSection);
         // The row types into the panel's date control, so the element needs its date field. That
         // date is expected in OBX-14, apart from the concept in OBX-5.
         e.SetHasDateField(true);
         return e;
       },
       [](TArchetypePanel& p) {
         auto& panel = As<TSimpleSnomedArchetypePanel>(p);
         // The concept is set directly, so the row needs no terminology search.
         panel.SnomedLookup()->SetSelectedConcept(NewCE("71388002", "Procedure", "SCT"));
         QTest::keyClicks(panel.DateControl(), "31/01/2024");
       },
       "CE|@|1|71388002^Procedure^SCT||||||F|||20240131"},
      {"TReferenceSectionRadioArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtReferenceSection);
         // Both codes have SNOMED CT bindings in the fixture. Item 1 is the second one added,
         // at0004, hence 24028007 for Right.
         for (const char* code : {"at0003", "at0004"})
           Type<TReferenceSectionData>(e).Choices().Add(code);
         Type<TReferenceSectionData>(e).SetDisplayStyle(TCodeDisplayStyle::dsRadio);
         return e;
       },
       [](TArchetypePanel& p) {
         As<TReferenceSectionRadioArchetypePanel>(p).RadioGroup()->ClickItem(1);
       },
       "CE|@|1|24028007^Right^SCT||||||F"},
      {"TBooleanRadioButtonPanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtBoolean);
         // With yes and no as the wording, item 1 is the negative answer and its text is "No".
         Type<TBooleanData>(e).SetUseYesNo(true);
         return e;
       },
       [](TArchetypePanel& p) { As<TBooleanRadioButtonPanel>(p).RadioGroup()->ClickItem(1); },
       "CE|@|1|64100000^No^SCT||||||F"},
      {"TCodedOrdinalRadioArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         return t.Ordinals(TCodeDisplayStyle::dsRadio);
       },
       [](TArchetypePanel& p) {
         // Expects the same OBX as the list row above: the display style must not change what is
         // written.
         As<TCodedOrdinalRadioArchetypePanel>(p).RadioGroup()->ClickItem(1);
       },
       "CE|@|1|24484000^Severe^SNOMED-CT^2^^ORDINAL||||||F"},
  };
  // The rows share one fixture, and the checks do not stop the test, so a failing row still lets
  // the later ones run; the trace names the panel class.
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.ClassName);
    TDataElement& element = entry.Make(*this);
    TArchetypePanel* first = Panel(entry.ClassName, element);
    entry.Enter(*first);
    // Shows that the entry reached the panel before its output is judged.
    EXPECT_TRUE(first->HaveData());

    const std::string written = Written(*first);
    EXPECT_EQ(written, std::string("OBX||") + entry.Expected);
    // A fresh panel holds none of the typed input, so its value can come just from the segment it
    // receives.
    TArchetypePanel* second = Panel(entry.ClassName, element);
    Receive(*second, Last);
    EXPECT_TRUE(second->HaveData());
    // Compared with the first panel's text and not with the table, so this check is about the
    // round trip alone. The identifier is masked in both texts and is not compared here.
    EXPECT_EQ(Written(*second), written);
  }
}

}  // namespace
}  // namespace halyard
