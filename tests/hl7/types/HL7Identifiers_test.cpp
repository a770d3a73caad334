// Identifiers and the message-control types: every part at its place, the designators a CX
// holds at components 4 and 6, an EI nested in a component, the CK that is its own designator,
// the version identifier's sub-component and coded children, and what a CX copies and keeps.
#include <gtest/gtest.h>

#include "hl7/HL7DataTypeCases.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Identifiers.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/THL7CXGen.h"
#include "hl7/THL7DLNGen.h"
#include "hl7/THL7EIGen.h"
#include "hl7/THL7HDGen.h"
#include "hl7/THL7JCCGen.h"
#include "hl7/THL7MSGGen.h"
#include "hl7/THL7PTGen.h"
#include "hl7/THL7VIDGen.h"

namespace halyard {
namespace {

TEST(HL7IdentifiersTest, EveryPartSitsAtItsPlace) {
  // HL7_PART rows give one position, for types whose parts may be components or, when nested,
  // sub-components. HL7_AT rows give component and sub-component, where 0 means the component
  // itself. CX components 4 and 6 are designators and are tested separately below.
  WalkDataTypeCases({
      HL7_PART(THL7HD, NameSpaceID, 1),
      HL7_PART(THL7HD, UniversalID, 2),
      HL7_PART(THL7HD, UniversalIDType, 3),
      HL7_PART(THL7EI, EntityIdentifier, 1),
      HL7_PART(THL7EI, NameSpaceID, 2),
      HL7_PART(THL7EI, UniversalID, 3),
      HL7_PART(THL7EI, UniversalIDType, 4),
      HL7_AT(THL7CX, IDNumber, 1, 0),
      HL7_AT(THL7CX, CheckDigit, 2, 0),
      HL7_AT(THL7CX, CheckDigitSchemeCode, 3, 0),
      HL7_AT(THL7CX, IdentifierTypeCode, 5, 0),
      HL7_AT(THL7CX, EffectiveDate, 7, 0),
      HL7_AT(THL7CX, ExpirationDate, 8, 0),
      HL7_AT(THL7CK, IDNumber, 1, 0),
      HL7_AT(THL7CK, CheckDigit, 2, 0),
      HL7_AT(THL7CK, CheckDigitSchemeCode, 3, 0),
      HL7_AT(THL7CK, NameSpaceID, 4, 1),
      HL7_AT(THL7CK, UniversalID, 4, 2),
      HL7_AT(THL7CK, UniversalIDType, 4, 3),
      HL7_AT(THL7DLN, LicenseNumber, 1, 0),
      HL7_AT(THL7DLN, IssuingState, 2, 0),
      HL7_AT(THL7DLN, ExpirationDate, 3, 0),
      HL7_AT(THL7JCC, JobCode, 1, 0),
      HL7_AT(THL7JCC, JobClass, 2, 0),
      HL7_AT(THL7MSG, MessageType, 1, 0),
      HL7_AT(THL7MSG, TriggerEvent, 2, 0),
      HL7_AT(THL7MSG, MessageStructureID, 3, 0),
      HL7_AT(THL7PT, ProcessingID, 1, 0),
      HL7_AT(THL7PT, ProcessingMode, 2, 0),
      HL7_AT(THL7VID, VersionID, 1, 1),
  });
}

TEST(HL7IdentifiersTest, DesignatorsAndNestedIdentifiersReadTheirSubComponents) {
  // The text starts at field 1, so two leading bars put the CX in field 3 and the EI in field 4.
  TDataTypeFixture f("||ID^C^S^NS&UID&ISO^MR^FNS&FUID&FTYPE|E1^E2&N2&U2&T2^E3^E4");
  auto cx = f.Make<THL7CX>(3);
  auto ei = f.Make<THL7EI>(4);
  // The second argument places the EI inside component 2, where its four parts are the
  // sub-components E2, N2, U2 and T2. With no such argument, the EI above takes its parts from the
  // field's components, E1 to E4.
  auto nested = f.Make<THL7EI>(4, 2);
  struct Case {
    const char* Name;
    // Reads are held as callables so that each runs inside the loop, under the trace with its own
    // name.
    std::function<std::string()> Read;
    const char* Expected;
  };
  for (const Case& c : std::vector<Case>{
           {"CX authority namespace", [&] { return cx->GetAssigningAuthority()->GetNameSpaceID(); }, "NS"},
           {"CX authority universal ID", [&] { return cx->GetAssigningAuthority()->GetUniversalID(); }, "UID"},
           {"CX authority type", [&] { return cx->GetAssigningAuthority()->GetUniversalIDType(); }, "ISO"},
           {"CX facility namespace", [&] { return cx->GetAssigningFacility()->GetNameSpaceID(); }, "FNS"},
           {"CX facility type", [&] { return cx->GetAssigningFacility()->GetUniversalIDType(); }, "FTYPE"},
           {"CX type code", [&] { return cx->GetIdentifierTypeCode(); }, "MR"},
           {"EI at 0, identifier", [&] { return ei->GetEntityIdentifier(); }, "E1"},
           {"EI at 0, type", [&] { return ei->GetUniversalIDType(); }, "E4"},
           {"EI at 2, identifier", [&] { return nested->GetEntityIdentifier(); }, "E2"},
           {"EI at 2, type", [&] { return nested->GetUniversalIDType(); }, "T2"},
           {"EI at 2 as designator", [&] {
              // The same object seen through the designator interface: the namespace comes from
              // the EI's second part, so the identifier E2 is skipped.
              return Supports<IHL7HD>(TRef<IHL7EI>(nested.get()))->GetNameSpaceID();
            }, "N2"},
       }) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Read(), c.Expected);
  }
  // Writing through the designator a CX hands out changes the message at once.
  cx->GetAssigningFacility()->SetUniversalID("changed");
  // Arguments here are field, component and sub-component, with no repeat number.
  EXPECT_EQ(f.Read(3, 6, 2), "changed");
}

TEST(HL7IdentifiersTest, AnAuthorityWrittenFromADesignatorReplacesAllThreeParts) {
  TDataTypeFixture f("||ID^^^OLD&OLDUID&ISO");
  auto cx = f.Make<THL7CX>(3);
  auto hd = MakeRef<TDefaultHD>();
  // Just the namespace is set. The old universal ID and type must then be emptied, not merged with
  // the new value.
  hd->SetNameSpaceID("NEW");
  cx->SetAssigningAuthority(TRef<IHL7HD>(hd));
  EXPECT_EQ(f.Read(3, 4), "NEW");
  EXPECT_EQ(cx->GetAssigningAuthority()->GetUniversalID(), "");
  // Copying the authority onto itself keeps it.
  cx->SetAssigningAuthority(cx->GetAssigningAuthority());
  // The designator passed in reads from the very component being written, so its parts have to be
  // taken before the target is emptied, or "NEW" would be lost.
  EXPECT_EQ(cx->GetAssigningAuthority()->GetNameSpaceID(), "NEW");
  // Nil empties it.
  cx->SetAssigningAuthority(nullptr);
  // With component 4 empty, the separators after the ID are dropped too.
  EXPECT_EQ(f.Fields(), "||ID");
}

TEST(HL7IdentifiersTest, ACXKeepsWhatItIsGivenUnchecked) {
  TDataTypeFixture f;
  auto cx = f.Make<THL7CX>(2);
  cx->SetIDNumber("2123456701");
  // The digit is stored as given, neither computed from nor compared with the ID number.
  cx->SetCheckDigit("9");
  cx->SetIdentifierTypeCode("anything");
  EXPECT_EQ(cx->GetCheckDigit(), "9");
  // Components 3 and 4 were never set but keep their separators, because the type code sits at
  // component 5.
  EXPECT_EQ(f.Fields(), "|2123456701^9^^^anything");
}

TEST(HL7IdentifiersTest, ACheckDigitIdentifierIsItsOwnDesignator) {
  TDataTypeFixture f("|ID^7^M10^NS&UID&ISO");
  auto ck = f.Make<THL7CK>(2);
  // The getter and setter are passed as callables. In the expected result component 4 has shrunk
  // to a single value, so UID and ISO are replaced along with NS, while the ID, check digit and
  // scheme in components 1 to 3 stay.
  ExpectOwnDesignator(
      f, *ck, [&] { return ck->GetAssigningAuthority(); },
      [&](const TRef<IHL7HD>& value) { ck->SetAssigningAuthority(value); }, "|ID^7^M10^Y");
}

TEST(HL7IdentifiersTest, VersionIdentifierKeepsFurtherSubComponentsAndHoldsTwoCodes) {
  TDataTypeFixture f("|2.3&keep^AUS&Australia^I1&I2");
  auto vid = f.Make<THL7VID>(2);
  EXPECT_EQ(vid->GetVersionID(), "2.3");
  // Writes sub-component 1 alone. Writing component 1 as a whole would wipe out the "keep" beside
  // it.
  vid->SetVersionID("2.4");
  EXPECT_EQ(f.Read(2, 1, 2), "keep");
  // Components 2 and 3 are each a coded element with its parts as sub-components, so the text is
  // the second one: "Australia" and "I2".
  EXPECT_EQ(vid->GetInternationalization_Code()->GetText(), "Australia");
  EXPECT_EQ(vid->GetInternational_VersionID()->GetText(), "I2");
  auto code = MakeRef<TDefaultCE>();
  // With no text set on the new code, assigning it replaces the whole of component 2:
  // "AUS&Australia" becomes "NZL". The code in component 3 is unaffected.
  code->SetIdentifier("NZL");
  vid->SetInternationalization_Code(TRef<IHL7CE>(code));
  EXPECT_EQ(f.Fields(), "|2.4&keep^NZL^I1&I2");
}

}  // namespace
}  // namespace halyard
