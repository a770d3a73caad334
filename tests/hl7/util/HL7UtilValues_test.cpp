// Value routines: range and comparator texts, comma texts, observation keys, names and the
// provider and address display texts.
#include "hl7/util/HL7UtilValues.h"

#include <gtest/gtest.h>

#include "hl7/HL7Asserts.h"
#include "hl7/HL7Fakes.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

// Feeds texts and HL7 data types to free functions and compares the text they produce, mostly row
// by row from tables. Output variables start with values that differ from the expected ones, so a
// call that fails to set them is noticed. The provider tests need the registrar fixture, because a
// practice location is looked up by provider number: a staff record is stored in the fake
// registrar, the display function asks for it, and the recorded queries show whether and how it
// asked.
TEST(HL7UtilValues, SplitNumericRange) {
  struct Case {
    std::string text;
    bool matched;
    const char* low;
    const char* high;
  };
  // The results stay texts, so signs and exponents survive. In "1--2" the first hyphen separates
  // and the second is the sign of the high end. A leading hyphen is taken as the separator, never
  // as a minus, so "-5" means no low end and a high end of 5. A lone hyphen still matches, with
  // both ends empty.
  const Case cases[] = {
      {"1--2", true, "1", "-2"},
      {"2.5-7.0E1", true, "2.5", "7.0E1"},
      {"-5", true, "", "5"},
      {"3.5 - 4.2", true, "3.5", "4.2"},
      {"+1 -+2", true, "+1", "+2"},
      {"-", true, "", ""},
      {"abc", false, "", ""},
      {"1-2\n", false, "", ""},  // the whole text, a final line break included
      {"1 to 2", false, "", ""},
      {std::string(5000, '1') + "-", true, "", ""},  // long text: bounded, low is all the 1s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    // The unmatched rows expect both ends to come back empty, so the function has to clear them
    // even when it returns false.
    std::string low = "x", high = "x";
    EXPECT_EQ(SplitNumericRange(c.text, low, high), c.matched);
    // The 5000-digit row does not carry its real low end in the table, so only its match and its
    // empty high end are compared.
    if (c.text.size() < 100) {
      EXPECT_EQ(low, c.low);
    }
    EXPECT_EQ(high, c.high);
  }
}

TEST(HL7UtilValues, SplitComparatorValue) {
  struct Case {
    const char* text;
    bool matched;
    const char* comparator;
    bool orEqual;
    const char* value;
  };
  // The equals sign is reported through the flag and not in the comparator: ">=-3" gives ">", true
  // and "-3". A minus is accepted before the number but a plus is not, unlike in a range. A bare
  // "<" matches with an empty value, while anything after the number, such as units, makes the
  // whole text fail.
  const Case cases[] = {
      {">=-3", true, ">", true, "-3"},       {"<= 4E-2", true, "<", true, "4E-2"},
      {"<=5.2", true, "<", true, "5.2"},     {"> 10", true, ">", false, "10"},
      {"<", true, "<", false, ""},           {"=5", false, "", false, ""},
      {"<+5", false, "", false, ""},         {">=5 units", false, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string comparator = "x", value = "x";
    // Starts as true so that the unmatched rows prove it is reset to false.
    bool orEqual = true;
    EXPECT_EQ(SplitComparatorValue(c.text, comparator, orEqual, value), c.matched);
    EXPECT_EQ(comparator, c.comparator);
    EXPECT_EQ(orEqual, c.orEqual);
    EXPECT_EQ(value, c.value);
  }
}

TEST(HL7UtilValues, CommaTexts) {
  // Empty components are left out along with their commas, so the missing text between 123 and LN
  // leaves no gap.
  EXPECT_EQ(CEToCommaText(MakeRef<TDefaultCE>("123", "", "LN", "", "", "")), "123, LN");
  EXPECT_EQ(CEToCommaText(MakeRef<TDefaultCE>()), "");
  EXPECT_EQ(CEToCommaText(nullptr), "");
  EXPECT_EQ(HDToCommaText(MakeRef<TDefaultHD>("A", "", "ISO")), "A, ISO");

  TRef<IHL7CX> cx = MakeRef<TFakeCX>();
  cx->SetIDNumber("42");
  cx->SetIdentifierTypeCode("MR");
  cx->SetAssigningAuthority(MakeRef<TDefaultHD>("HOSP", "", ""));
  // The authority is itself a comma text, set in parentheses between the ID number and the type
  // code.
  EXPECT_EQ(CXToCommaText(cx), "42, (HOSP), MR");
  cx->SetAssigningFacility(MakeRef<TDefaultHD>("W", "1.2", ""));
  cx->SetCheckDigit("7");
  // The order is fixed by the function and not by the order of the setters: the check digit, set
  // last, comes second, and the facility follows the type.
  EXPECT_EQ(CXToCommaText(cx), "42, 7, (HOSP), MR, (W, 1.2)");
  // With nothing set there are no empty parentheses either.
  EXPECT_EQ(CXToCommaText(MakeRef<TFakeCX>()), "");

  TRef<IHL7FN> fn = MakeRef<TDefaultFN>();
  fn->SetSurname("Smith");
  EXPECT_EQ(FNSurname(fn), "Smith");
  EXPECT_EQ(FNSurname(nullptr), "");
}

TEST(HL7UtilValues, ObservationIdentifiers) {
  struct Case {
    TRef<IHL7CE> ce;
    const char* key;
  };
  // An LN coding is preferred in whichever half it stands, so the second row gives 2345-7 and not
  // "local". Without one, identifiers come before texts: g1 beats Glucose although it is the
  // alternate. The key is upper-cased, and an element with nothing in it gets a fixed key, so the
  // result is not blank there.
  const Case cases[] = {
      {MakeRef<TDefaultCE>("abc", "Text", "LN", "local", "", "L"), "ABC"},
      {MakeRef<TDefaultCE>("local", "Text", "L", "2345-7", "", "LN"), "2345-7"},
      {MakeRef<TDefaultCE>("", "", "LN", "alt", "", ""), ""},  // LN wins even when empty
      {MakeRef<TDefaultCE>("", "", "", "", "Full blood count", ""), "FULL BLOOD COUNT"},
      {MakeRef<TDefaultCE>("", "Glucose", "", "g1", "", ""), "G1"},
      {MakeRef<TDefaultCE>(), "UNIDENTIFIED RESULT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ObservationIdentifierKey(c.ce), c.key);
  }
  // Either the coding system is PIT, whatever the identifier, or the identifier is PIT under
  // AUSPDI. Case is ignored in both, but the identifier PIT under LN does not count.
  EXPECT_TRUE(IsPITCode(MakeRef<TDefaultCE>("x", "", "pit", "", "", "")));
  EXPECT_TRUE(IsPITCode(MakeRef<TDefaultCE>("pit", "", "AUSPDI", "", "", "")));
  EXPECT_FALSE(IsPITCode(MakeRef<TDefaultCE>("PIT", "", "LN", "", "", "")));
}

TEST(HL7UtilValues, NamePieces) {
  struct Case {
    const char* text;
    const char* properCase;
  };
  // A capital follows a blank, hyphen or apostrophe, and also a leading Mac or Mc. That rule knows
  // no exceptions, so "mack" becomes "MacK", while "mac" and "mc" have no further letter to raise.
  // After the non-ASCII É the M stays a capital and lowering starts at the I.
  const Case cases[] = {
      {"o'brien-smith", "O'Brien-Smith"}, {"MACDONALD", "MacDonald"}, {"mack", "MacK"},
      {"van der berg", "Van Der Berg"},   {"mc", "Mc"},               {"mcintyre", "McIntyre"},
      {"", ""},                           {"mac", "Mac"},             {"ÉMILE", "ÉMile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProperCaseName(c.text), c.properCase);
  }
  // The blank is a separator for joining name parts, so an empty part must not add one.
  EXPECT_EQ(AppendBlank(""), "");
  EXPECT_EQ(AppendBlank("a"), "a ");
  // Blanks alone count as empty, but the blanks around a real text are kept inside the
  // parentheses, and one more follows the closing one.
  EXPECT_EQ(ParenthesisedText(" \t"), "");
  EXPECT_EQ(ParenthesisedText(" x "), "( x ) ");
  EXPECT_EQ(NameInitial("john"), "J");
  EXPECT_EQ(NameInitial(""), "");
  EXPECT_EQ(NameInitial("émile"), "é");  // a whole character, never half of one
}

TEST(HL7UtilValues, FixNamePrefix) {
  struct Case {
    const char* prefix;
    const char* canonical;
  };
  // Case, dots and blanks do not matter for the match: "assoc. prof." and "ASSOCPROF" give the
  // same title. A prefix of dots alone comes out empty.
  const Case cases[] = {{"dr", "Dr"},       {"DR.", "Dr"},      {"mrs", "Mrs"},
                        {"Mr.", "Mr"},      {"miss", "Miss"},   {"assoc. prof.", "Assoc Prof"},
                        {"ASSOCPROF", "Assoc Prof"}, {"prof", "Prof"}, {"sir", "Sir"},
                        {"Sr", "Sr"},       {"master", "Master"}, {"Doctor", "Dr"},
                        {"", ""},           {"...", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(FixNamePrefix(c.prefix), c.canonical);
  }
}

TEST(HL7UtilValues, AddressOnOneLine) {
  TRef<IHL7XAD> xad = MakeRef<TDefaultXAD>();
  xad->SetOtherDesignation("Suite 4");
  xad->SetStreetAddress("1 Main St");
  xad->SetCity("Brisbane");
  xad->SetPostCode("4000");
  // No state is set, and the city and postcode are still only one blank apart. The flag decides
  // whether the other designation leads the line.
  EXPECT_EQ(XADToDisplayText(xad, false), "1 Main St Brisbane 4000");
  EXPECT_EQ(XADToDisplayText(xad, true), "Suite 4 1 Main St Brisbane 4000");
  // An address is required here, whereas the comma texts above accept null and return an empty
  // text.
  ExpectAssertion([] { XADToDisplayText(nullptr, true); }, "Assertion failure");
}

namespace {

class ProviderDisplay : public THL7RegistrarTest {
 protected:
  static TRef<IHL7XCN> Provider(const char* prefix, const char* given, const char* family,
                                const char* id) {
    TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
    xcn->SetPrefix(prefix);
    xcn->SetGivenName(given);
    xcn->SetFamilyName(family);
    xcn->SetIDNumber(id);
    return xcn;
  }

  // A provider record with addresses of the given types and other designations.
  TRef<TFakeXADList> AddStaff(const std::string& providerNumber,
                              std::initializer_list<std::pair<const char*, const char*>> items) {
    TRef<TFakeXADList> addresses = MakeRef<TFakeXADList>();
    for (const auto& [type, designation] : items) {
      // Asking for the item just past the end adds a new one to the list. A careless read could
      // therefore lengthen a record, which is why the location test counts the addresses
      // afterwards.
      TRef<IHL7XAD> address = addresses->GetItem(addresses->GetCount());
      address->SetAddressType(type);
      address->SetOtherDesignation(designation);
    }
    Registrar->FProviders[providerNumber] = MakeRef<TFakeSTF>(addresses);
    return addresses;
  }
};

}  // namespace

TEST_F(ProviderDisplay, Flags) {
  TRef<IHL7XCN> xcn = Provider("dr", "john", "SMITH", "123456a");
  struct Case {
    bool initialOnly, withID, properCaseFamily, withoutGivenName;
    const char* text;
  };
  // The prefix and given name are tidied in all rows that show them, but the family name stays as
  // received unless its flag is set. The ID is upper-cased beside the full name and without a
  // given name, yet keeps its case beside an initial: 123456A against 123456a.
  const Case cases[] = {
      {false, true, false, false, "Dr John SMITH (123456A)"},
      {false, false, false, false, "Dr John SMITH"},
      {true, false, false, false, "Dr J SMITH"},
      {true, true, false, false, "Dr J SMITH (123456a)"},
      {false, false, true, false, "Dr John Smith"},
      {false, true, false, true, "Dr SMITH (123456A)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(XCNToDisplayText(xcn, c.initialOnly, c.withID, false, c.properCaseFamily,
                               c.withoutGivenName),
              c.text);
  }
  // An empty prefix leaves no leading blank.
  EXPECT_EQ(XCNToDisplayText(Provider("", "john", "smith", ""), true, false, false, false, false),
            "J smith");
  // A missing provider gives this fixed text even when the ID and location are asked for.
  EXPECT_EQ(XCNToDisplayText(nullptr, false, true, true, false, false), "Not assigned");
}

TEST_F(ProviderDisplay, LocationFromTheProviderCacheWithoutChangingTheRecord) {
  // A valid provider number: six digits, a location character and a check character.
  const std::string number = "2540617F";
  TRef<TFakeXADList> addresses =
      AddStaff(number, {{"O", "Office wing"}, {"b", "  Northside Clinic  "}, {"H", "home"}});
  TRef<IHL7XCN> xcn = Provider("", "Ann", "Lee", number.c_str());
  // The business address is chosen although the office one is listed first. Its type matches in
  // lower case, and the blanks around its designation are trimmed.
  EXPECT_EQ(XCNToDisplayText(xcn, false, true, true, false, false),
            "Ann Lee (2540617F Northside Clinic)");
  EXPECT_EQ(XCNToDisplayText(xcn, false, false, true, false, false), "Ann Lee (Northside Clinic)");
  // The lookup key is the provider number joined to its ID type.
  EXPECT_EQ(Registrar->FProviderQueries.back(), number + "/UPIN");
  EXPECT_EQ(addresses->GetCount(), 3);

  // No business address: the office's; neither: no location, and the cached record keeps its
  // addresses.
  addresses = AddStaff(number, {{"O", "Office wing"}});
  EXPECT_EQ(XCNToDisplayText(xcn, false, false, true, false, false), "Ann Lee (Office wing)");
  addresses = AddStaff(number, {{"H", "home"}});
  EXPECT_EQ(XCNToDisplayText(xcn, false, true, true, false, false), "Ann Lee (2540617F)");
  EXPECT_EQ(addresses->GetCount(), 1);

  // Not a provider number: the cache is not asked.
  Registrar->FProviderQueries.clear();
  // The log was emptied just before, so it can only hold queries from this call. The short number
  // is still shown as an ID; only the location is missing.
  EXPECT_EQ(XCNToDisplayText(Provider("", "Ann", "Lee", "12"), false, true, true, false, false),
            "Ann Lee (12)");
  EXPECT_TRUE(Registrar->FProviderQueries.empty());
}

}  // namespace halyard
