// Addresses, locations, organisations and telecommunication numbers: every part at its place,
// the street address through its child (and where a nested address keeps it), the location as
// its own facility designator, and the phone number kept as digits.
#include <gtest/gtest.h>

#include "hl7/HL7DataTypeCases.h"
#include "hl7/types/HL7Addresses.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/THL7SADGen.h"
#include "hl7/THL7XONGen.h"

namespace halyard {
namespace {

// HL7_PART gives a component number; HL7_AT adds a sub-component, with 0 for a part that fills the
// whole component. The facility parts of THL7PL therefore sit at 4,1 to 4,3. The phone number of
// THL7XTN and the designators of THL7XON are left to the tests below, because they do not behave
// as plain text parts.
TEST(HL7AddressesTest, EveryPartSitsAtItsPlace) {
  WalkDataTypeCases({
      HL7_PART(THL7SAD, StreetAddress, 1),
      HL7_PART(THL7SAD, StreetName, 2),
      HL7_PART(THL7SAD, DwellingNumber, 3),
      HL7_PART(THL7XAD, StreetAddress, 1),
      HL7_PART(THL7XAD, OtherDesignation, 2),
      HL7_PART(THL7XAD, City, 3),
      HL7_PART(THL7XAD, State, 4),
      HL7_PART(THL7XAD, PostCode, 5),
      HL7_PART(THL7XAD, Country, 6),
      HL7_PART(THL7XAD, AddressType, 7),
      HL7_PART(THL7XAD, OtherGeographicDesignation, 8),
      HL7_PART(THL7XAD, County, 9),
      HL7_PART(THL7XAD, CensusTract, 10),
      HL7_AT(THL7PL, PointOfCare, 1, 0),
      HL7_AT(THL7PL, Room, 2, 0),
      HL7_AT(THL7PL, Bed, 3, 0),
      HL7_AT(THL7PL, NameSpaceID, 4, 1),
      HL7_AT(THL7PL, UniversalID, 4, 2),
      HL7_AT(THL7PL, UniversalIDType, 4, 3),
      HL7_AT(THL7PL, LocationStatus, 5, 0),
      HL7_AT(THL7PL, PersonLocationType, 6, 0),
      HL7_AT(THL7PL, Building, 7, 0),
      HL7_AT(THL7PL, Floor, 8, 0),
      HL7_AT(THL7PL, LocationDescription, 9, 0),
      HL7_AT(THL7XON, OrganisationName, 1, 0),
      HL7_AT(THL7XON, OrganisationTypeCode, 2, 0),
      HL7_AT(THL7XON, IDNumber, 3, 0),
      HL7_AT(THL7XON, CheckDigit, 4, 0),
      HL7_AT(THL7XON, CheckDigitSchemeCode, 5, 0),
      HL7_AT(THL7XON, IdentifierTypeCode, 7, 0),
      HL7_PART(THL7XTN, FullNumber, 1),
      HL7_PART(THL7XTN, TelecommunicationUseCode, 2),
      HL7_PART(THL7XTN, TelecommunicationEquipmentType, 3),
      HL7_PART(THL7XTN, EmailAddress, 4),
      HL7_PART(THL7XTN, CountryCode, 5),
      HL7_PART(THL7XTN, AreaCode, 6),
      HL7_PART(THL7XTN, Extension, 8),
      HL7_PART(THL7XTN, AnyText, 9),
  });
}

TEST(HL7AddressesTest, StreetAddressAndNestedAddresses) {
  // The text starts at field 1, so one leading bar puts the address in field 2 and the two bars
  // further down put it in field 3.
  TDataTypeFixture f("|1 Main St&Main&12^Unit 3^Sydney^NSW^2000^AU^H");
  auto xad = f.Make<THL7XAD>(2);
  EXPECT_EQ(xad->GetStreetAddress(), "1 Main St");
  EXPECT_EQ(xad->GetStreetAddressEx()->GetStreetName(), "Main");
  EXPECT_EQ(xad->GetStreetAddressEx()->GetDwellingNumber(), "12");
  EXPECT_EQ(xad->GetCity(), "Sydney");
  // The same object must also answer to the plain address interface.
  EXPECT_EQ(Supports<IHL7AD>(TRef<IHL7XAD>(xad.get()))->GetPostCode(), "2000");

  // Nested at component 9 of field 3: its parts are the sub-components of component 9, its
  // street address included; the street name and dwelling number have no place there.
  TDataTypeFixture g("||^^^^^^^^Nested St&Other&Perth&WA");
  // With component 9 given, City moves from component 3 to sub-component 3, which is Perth.
  auto nested = g.Make<THL7XAD>(3, 9);
  EXPECT_EQ(nested->GetCity(), "Perth");
  EXPECT_EQ(nested->GetStreetAddress(), "Nested St");
  TRef<IHL7SAD> street = nested->GetStreetAddressEx();
  EXPECT_EQ(street->GetStreetAddress(), "Nested St");
  EXPECT_EQ(street->GetStreetName(), "");
  // This write must vanish: sub-component 2 belongs to Other, and storing the name there would
  // overwrite it.
  street->SetStreetName("dropped");
  street->SetStreetAddress("2 New Rd");
  EXPECT_EQ(g.Fields(), "||^^^^^^^^2 New Rd&Other&Perth&WA");
  auto sad = MakeRef<TDefaultSAD>();
  sad->SetStreetAddress("3 Copy Ln");
  sad->SetStreetName("Copy");
  // Copying a whole street address follows the same rule: the first part lands and Copy is
  // dropped.
  nested->SetStreetAddressEx(TRef<IHL7SAD>(sad));
  EXPECT_EQ(g.Fields(), "||^^^^^^^^3 Copy Ln&Other&Perth&WA");
}

TEST(HL7AddressesTest, WritingTheStreetAddressExCopiesItsThreeParts) {
  TDataTypeFixture f("|Old&OldName&1^^City");
  auto xad = f.Make<THL7XAD>(2);
  auto sad = MakeRef<TDefaultSAD>();
  sad->SetStreetAddress("5 High St");
  sad->SetStreetName("High");
  // The source has no dwelling number, so the old 1 is cleared as well and its trailing separator
  // goes with it.
  xad->SetStreetAddressEx(TRef<IHL7SAD>(sad));
  EXPECT_EQ(f.Fields(), "|5 High St&High^^City");
  // Source and target are the same stored text here, so the copy must not lose a part by clearing
  // it before reading it.
  xad->SetStreetAddressEx(xad->GetStreetAddressEx());
  EXPECT_EQ(f.Fields(), "|5 High St&High^^City");
  // Null empties component 1 but keeps its separator, so City stays the third component.
  xad->SetStreetAddressEx(nullptr);
  EXPECT_EQ(f.Fields(), "|^^City");
}

TEST(HL7AddressesTest, ALocationIsTheDesignatorOfItsFacility) {
  TDataTypeFixture f("|Ward^12^B^NS&UID&ISO^A^N^Main^2^Desc");
  auto pl = f.Make<THL7PL>(2);
  // The last argument is the full field after the helper's writes: component 4 has become Y and
  // the other eight components are untouched. The lambdas let the helper fetch and assign the
  // facility itself.
  ExpectOwnDesignator(
      f, *pl, [&] { return pl->GetFacility(); },
      [&](const TRef<IHL7HD>& value) { pl->SetFacility(value); }, "|Ward^12^B^Y^A^N^Main^2^Desc");
}

TEST(HL7AddressesTest, OrganisationDesignatorsAndTypeCode) {
  TDataTypeFixture f("|Practice^L^123^4^M10^AUTH&1.2&ISO^XX^FAC");
  auto xon = f.Make<THL7XON>(2);
  // The authority is read from component 6 and the facility from component 8, with the identifier
  // type XX between them.
  EXPECT_EQ(xon->GetAssigningAuthority()->GetUniversalID(), "1.2");
  EXPECT_EQ(xon->GetAssigningFacility()->GetNameSpaceID(), "FAC");
  xon->SetOrganisationTypeCode("D");
  EXPECT_EQ(xon->GetOrganisationName(), "Practice");
  // Clearing the last component also removes its separator, so the text ends at XX.
  xon->SetAssigningFacility(nullptr);
  EXPECT_EQ(f.Fields(), "|Practice^D^123^4^M10^AUTH&1.2&ISO^XX");
}

TEST(HL7AddressesTest, ThePhoneNumberKeepsItsDigitsAndTheFullNumberEverything) {
  struct Case {
    const char* Written;
    const char* Stored;
  };
  // Only the digits 0 to 9 count: plus signs, brackets, spaces and hyphens go, and so do the
  // Arabic-Indic digits, which leaves just 4 in the last case.
  for (const Case& c : {Case{"+61 (2) 9999 0000", "61299990000"}, Case{"02-9999-0000", "0299990000"},
                        Case{"no digits", ""}, Case{"١٢٣ 4", "4"}}) {
    SCOPED_TRACE(c.Written);
    TDataTypeFixture f;
    auto xtn = f.Make<THL7XTN>(2);
    // The two writes do not collide: the phone number goes to component 7 and the full number to
    // component 1.
    xtn->SetPhoneNumber(c.Written);
    xtn->SetFullNumber(c.Written);
    // The raw component is read as well, because the getter filters too and would hide punctuation
    // left behind by the setter.
    EXPECT_EQ(f.Read(2, 7), c.Stored);
    EXPECT_EQ(xtn->GetPhoneNumber(), c.Stored);
    EXPECT_EQ(xtn->GetFullNumber(), c.Written);
  }
  // A number stored with its punctuation reads back as its digits, unchanged in the message.
  TDataTypeFixture f("|^^^^^^^^^^^^^^^^+61 (2) 9999 0000");
  auto nested = f.Make<THL7XTN>(2, 17);
  EXPECT_EQ(nested->GetFullNumber(), "+61 (2) 9999 0000");
  TDataTypeFixture g("|^PRN^PH^^^^(02) 9999-0000");
  auto xtn = g.Make<THL7XTN>(2);
  // Filtering happens on the way out only; the read below confirms that the stored text keeps its
  // brackets and hyphen.
  EXPECT_EQ(xtn->GetPhoneNumber(), "0299990000");
  EXPECT_EQ(g.Read(2, 7), "(02) 9999-0000");
}

}  // namespace
}  // namespace halyard
