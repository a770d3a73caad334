// The display layouts of names, name lists, addresses and telecommunication entries: the
// prefix setting, the degree and ID fallbacks, the name and address type texts, the preferred
// and partner names, Australian addresses and the country table, the microformat spans, the
// e-mail and phone layouts, and the list searches from the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/StringList.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/HL7ClientServicesFixture.h"
#include "hl7client/VQQTestSupport.h"
#include "hl7client/registrar/UHL7TypeDisplay.h"
#include "support/FakeStorage.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The tables below fill this by position, family name first and type last. Parts left out at the
// end are empty, so {} is a name with nothing in it.
struct TNameParts {
  std::string Family, Given, Middle, Suffix, Prefix, Degree, Type;
};

// Returns the concrete type, not the interface, and sets each part even when it is empty.
TRef<TDefaultXPN> MakeName(const TNameParts& parts) {
  auto xpn = MakeRef<TDefaultXPN>();
  xpn->SetFamilyName(parts.Family);
  xpn->SetGivenName(parts.Given);
  xpn->SetMiddleName(parts.Middle);
  xpn->SetSuffix(parts.Suffix);
  xpn->SetPrefix(parts.Prefix);
  xpn->SetDegree(parts.Degree);
  xpn->SetNameTypeCode(parts.Type);
  return xpn;
}

TRef<TDefaultXPN> NameOfType(const std::string& type) {
  return MakeName({"", "", "", "", "", "", type});
}

// Filled by position like the name parts. The geographic designation comes after the type, so the
// type is the seventh value, not the last.
struct TAddressParts {
  std::string Street, Other, City, State, PostCode, Country, Type, Geographic;
};

TRef<TDefaultXAD> MakeAddress(const TAddressParts& parts) {
  auto xad = MakeRef<TDefaultXAD>();
  xad->SetStreetAddress(parts.Street);
  xad->SetOtherDesignation(parts.Other);
  xad->SetCity(parts.City);
  xad->SetState(parts.State);
  xad->SetPostCode(parts.PostCode);
  xad->SetCountry(parts.Country);
  xad->SetAddressType(parts.Type);
  xad->SetOtherGeographicDesignation(parts.Geographic);
  return xad;
}

TRef<TDefaultXAD> AddressOfType(const std::string& type) {
  return MakeAddress({"", "", "", "", "", "", type, ""});
}

// The order matters when adding a case: use code and equipment type, then the full number and
// e-mail address, then the pieces a number is put together from.
struct TPhoneParts {
  std::string Use, Equipment, Full, Email, Country, Area, Number, Extension, Any;
};

TRef<TDefaultXTN> MakePhone(const TPhoneParts& parts) {
  auto xtn = MakeRef<TDefaultXTN>();
  xtn->SetTelecommunicationUseCode(parts.Use);
  xtn->SetTelecommunicationEquipmentType(parts.Equipment);
  xtn->SetFullNumber(parts.Full);
  xtn->SetEmailAddress(parts.Email);
  xtn->SetCountryCode(parts.Country);
  xtn->SetAreaCode(parts.Area);
  xtn->SetPhoneNumber(parts.Number);
  xtn->SetExtension(parts.Extension);
  xtn->SetAnyText(parts.Any);
  return xtn;
}

// Copies the list into a vector, so one comparison checks the count, the order and the text, and a
// failure prints the lines.
std::vector<std::string> LinesOf(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

// Lists holding the values they are given; only reading is needed here.
class TTestXPNList : public TebInterfacedObject, public virtual IHL7XPNList {
 public:
  // Open to the tests, which fill it directly and, in the telecommunication test's twin of this
  // class, also change it after the display was made.
  std::vector<TRef<IHL7XPN>> Items;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(Items.size()); }
  // at() throws on an index outside the list. A negative index becomes a huge unsigned one and
  // throws too.
  TRef<IHL7XPN> GetItem(std::int32_t index) override { return Items.at(index); }
  // Gives null for any type, so a name the display finds must come from its own walk over GetCount
  // and GetItem.
  TRef<IHL7XPN> GetSpecificItem(TXPNType) override { return nullptr; }
  void SetSpecificItem(TXPNType, const TRef<IHL7XPN>&) override {}
  void Delete(std::int32_t) override {}
  void Swap(std::int32_t, std::int32_t) override {}
  void Delete_Invalid_Items() override {}
};

class TTestXTNList : public TebInterfacedObject, public virtual IHL7XTNList {
 public:
  std::vector<TRef<IHL7XTN>> Items;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(Items.size()); }
  TRef<IHL7XTN> GetItem(std::int32_t index) override { return Items.at(index); }
  void Delete(std::int32_t) override {}
  void Delete(TXTNType) override {}
  void Swap(std::int32_t, std::int32_t) override {}
  void SetItem(std::int32_t, const TRef<IHL7XTN>&) override {}
  TRef<IHL7XTN> GetSpecificItem(TXTNType) override { return nullptr; }
  void SetSpecificItem(TXTNType, const TRef<IHL7XTN>&) override {}
  void Delete_Invalid_Items() override {}
  // Denies every type, as GetSpecificItem above gives null: a search that relied on either would
  // find nothing, and the tests of the list display would fail.
  bool ItemExists(TXTNType) override { return false; }
};

class UHL7TypeDisplayTest : public THL7ClientServicesTest {
 protected:
  void SetUp() override {
    // The base comes first, because the next line changes the running framework. The global
    // storage is replaced with this test's own, so settings made by one test do not reach another.
    THL7ClientServicesTest::SetUp();
    RunningTestFramework().FGlobalStorage = FSettings;
  }
  void TearDown() override {
    // The storage is taken out and the configuration released before the base tears down the
    // framework they belong to.
    RunningTestFramework().FGlobalStorage = nullptr;
    ReleaseFrameworkConfig();
    THL7ClientServicesTest::TearDown();
  }
  void SetShowPrefix(bool value) { FrameworkConfig()->HTMLConfig()->SetShowPrefix(value); }

  TRef<TFakeStorage> FSettings = MakeRef<TFakeStorage>();
};

TEST_F(UHL7TypeDisplayTest, NamesFollowThePrefixSettingAndTheDegree) {
  struct Case {
    const char* Label;
    TNameParts Parts;
    bool ShowPrefix;
    std::string Display, Full, FullWithoutDegree, NHS;
  };
  // The setting governs DisplayName and FullDisplayName, but the NHS form shows the prefix either
  // way: with the setting off, " mRs " is still trimmed and re-cased to "(Mrs)". The other two
  // keep the prefix as stored, "DR". The degree brings its own spaces on both sides, which stay
  // even when it stands alone as "  - PhD  ". The comma of the NHS form also stays when there is
  // no name.
  const Case cases[] = {
      {"every part", {"Smith", "John", "Paul", "Jr", "DR", "MBBS", ""}, true,
       "DR John Smith", "DR John Paul Smith Jr  - MBBS  ", "DR John Paul Smith Jr",
       "SMITH, John Paul (Dr)"},
      {"prefix off", {"Smith", "John", "Paul", "", " mRs ", "", ""}, false, "John Smith",
       "John Paul Smith", "John Paul Smith", "SMITH, John Paul (Mrs)"},
      {"only a degree", {"", "", "", "", "", "PhD", ""}, true, "", "  - PhD  ", "", ","},
      {"no family name", {"", "Ann", "", "", "", "", ""}, true, "Ann", "Ann", "Ann", ", Ann"},
      {"empty", {}, true, "", "", "", ","},
  };
  // The prefix shows while nothing is stored.
  EXPECT_EQ(TXPNDisplay(MakeName({"Lee", "Al", "", "", "Ms", "", ""})).DisplayName(), "Ms Al Lee");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    SetShowPrefix(c.ShowPrefix);
    TRef<IXPNDisplay> display = TXPNDisplay::CreateInterface(MakeName(c.Parts));
    EXPECT_EQ(display->DisplayName(), c.Display);
    EXPECT_EQ(display->FullDisplayName(true), c.Full);
    EXPECT_EQ(display->FullDisplayName(false), c.FullWithoutDegree);
    EXPECT_EQ(display->GetNHS_DisplayName(), c.NHS);
  }
}

TEST_F(UHL7TypeDisplayTest, AnXCNWithoutNamePartsShowsItsIDNumber) {
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber("049960CT");
  // The display keeps the object and reads it anew on each call, so the family name set further
  // down shows without making another display.
  TRef<IXCNDisplay> display = TXCNDisplay::CreateInterface(xcn);
  EXPECT_EQ(display->FullDisplayName(false), "049960CT");
  // The ID number stands in for the full name only. The short name stays empty.
  EXPECT_EQ(display->DisplayName(), "");
  xcn->SetFamilyName("Jones");
  EXPECT_EQ(display->FullDisplayName(false), "Jones");
  // A bare XXN display never falls back to the ID.
  xcn->SetFamilyName("");
  // Same value, same empty name parts: the fallback belongs to TXCNDisplay, not to the class used
  // here.
  EXPECT_EQ(MakeRef<TXXNDisplay>(xcn)->FullDisplayName(false), "");
}

TEST_F(UHL7TypeDisplayTest, NoValueGivesNoDisplayAndEmptyNames) {
  EXPECT_FALSE(TXPNDisplay::CreateInterface(nullptr));
  EXPECT_FALSE(TXCNDisplay::CreateInterface(nullptr));
  EXPECT_FALSE(TXADDisplay::CreateInterface(nullptr, TWorkHomeBias::biasHome));
  EXPECT_FALSE(TXTNDisplay::CreateInterface(nullptr));
  EXPECT_FALSE(TXPNListDisplay::CreateInterface(nullptr));
  EXPECT_FALSE(TXTNListDisplay::CreateInterface(nullptr));
  // CreateInterface turns null into null, but a display built directly over null exists and must
  // cope with it. Its NHS name is fully empty, unlike that of an empty name, which gives a lone
  // comma.
  TRef<IXPNDisplay> display = MakeRef<TXPNDisplay>(nullptr);
  EXPECT_EQ(display->DisplayName(), "");
  EXPECT_EQ(display->GetNHS_DisplayName(), "");
}

TEST_F(UHL7TypeDisplayTest, NameTypesHaveTheirTextsAndOtherCodesTheirCode) {
  struct Case {
    std::string Code, Text;
    bool Other;
  };
  // Codes match in either letter case, and as a whole: "DL" is not read as D or L but falls
  // through to "Code-" and the code. The flag is false for no code, L and P, and true for the
  // rest, including codes without a text.
  const Case cases[] = {
      {"", "", false},
      {"d", "Display Name", true},
      {"L", "Legal Name", false},
      {"p", "Name of Partner/Spouse", false},
      {"M", "Maiden Name", true},
      {"t", "Tribal/Community Name", true},
      {"DL", "Code-DL", true},
      {"X", "Code-X", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    TRef<IXPNDisplay> display = TXPNDisplay::CreateInterface(NameOfType(c.Code));
    EXPECT_EQ(display->NameTypeText(), c.Text);
    EXPECT_EQ(display->IsOtherNameType(), c.Other);
  }
}

TEST_F(UHL7TypeDisplayTest, PreferredAndPartnerNamesAreChosenByType) {
  struct Case {
    std::vector<std::string> Types;
    int Preferred, Partner;  // indexes, -1 for none
  };
  // D is preferred over L and B, L over M and U, and B over U, wherever they stand in the list.
  // When no type is preferred the first name is taken, as with {"M"}. For the partner the last P
  // counts, so {"p", "P", "M"} gives index 0 as preferred and index 1 as partner.
  const Case cases[] = {
      {{}, -1, -1},
      {{"M"}, 0, -1},
      {{"M", "U", "L"}, 2, -1},
      {{"U", "b", "l", "d"}, 3, -1},
      {{"U", "B"}, 1, -1},
      {{"p", "P", "M"}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Types));
    auto list = MakeRef<TTestXPNList>();
    for (const std::string& type : c.Types) list->Items.push_back(NameOfType(type));
    TRef<IXPNListDisplay> display = TXPNListDisplay::CreateInterface(list);
    TRef<IHL7XPN> preferred = display->PreferredName();
    TRef<IHL7XPN> partner = display->PartnerName();
    // Compares addresses, since two names of the same type have the same content and could not be
    // told apart by text.
    EXPECT_EQ(preferred.get(), c.Preferred < 0 ? nullptr : list->Items[c.Preferred].get());
    EXPECT_EQ(partner.get(), c.Partner < 0 ? nullptr : list->Items[c.Partner].get());
  }
}

TEST_F(UHL7TypeDisplayTest, AddressLayoutsLeaveOutEmptyParts) {
  struct Case {
    const char* Label;
    TAddressParts Parts;
    std::string Line0, Line1, Full, OneLine, CityFirst, Brief, CityStreet;
  };
  const Case cases[] = {
      {"every part",
       {"1 High St", "Suite 2", "Sydney", "NSW", "2000", "AUS", "H", "East"},
       "1 High St Suite 2", "Sydney NSW 2000", "Suite 2 1 High St Sydney NSW 2000 AUS East",
       "1 High St Suite 2 Sydney 2000", "Sydney Suite 2 1 High St",
       "1 High St <BR> Suite 2 Sydney 2000", "Sydney 1 High St"},
      {"no street", {"", "", "Perth", "", "6000", "", "", ""}, "", "Perth 6000",
       "Perth 6000", "Perth 6000", "Perth", "<BR> Perth 6000", "Perth"},
      {"street only", {"<Lot> & 5", "", "", "", "", "", "", ""}, "<Lot> & 5", "",
       "<Lot> & 5", "<Lot> & 5", "<Lot> & 5", "&lt;Lot&gt; &amp; 5 <BR>", "<Lot> & 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TRef<IXADDisplay> display =
        TXADDisplay::CreateInterface(MakeAddress(c.Parts), TWorkHomeBias::biasHome);
    EXPECT_EQ(display->AddressLine(0), c.Line0);
    EXPECT_EQ(display->AddressLine(1), c.Line1);
    EXPECT_EQ(display->FullAddress(), c.Full);
    EXPECT_EQ(display->OneLineAddress(), c.OneLine);
    EXPECT_EQ(display->CityFirstAddress(), c.CityFirst);
    EXPECT_EQ(display->GetBriefAddressWithHTMLBreak(), c.Brief);
    EXPECT_EQ(display->CityAndStreet(), c.CityStreet);
    // The practice name is simply the other designation, so the test compares it with the input
    // instead of a column of its own.
    EXPECT_EQ(display->GetPracticeName(), c.Parts.Other);
  }
}

TEST_F(UHL7TypeDisplayTest, AustralianCountriesCanBeHiddenAndOthersAreLookedUp) {
  // One reply with a single row serves the whole test. NZ is in it and shows its name, XY is not
  // and shows its code.
  Main->QueueReply(TBRBatch("RDF|3|CODE^ST~DESC^ST~SCHEME^ST\rRDT|NZ|New Zealand|\r"));
  struct Case {
    std::string PostCode, Country;
    bool Australian;
    std::string CountryLine;
    std::vector<std::string> Lines;  // with the country shown
  };
  // With no country the postcode decides: four digits as in 2000 count as Australian, five as in
  // 20000 do not. A given country decides by itself, in either letter case. AddressLine(2) keeps
  // the text as stored, while AddressLines puts it in capitals and leaves it out for the exact
  // code "AU".
  const Case cases[] = {
      {"2000", "", true, "", {"1 Main Rd", "Town ST 2000"}},
      {"20000", "", false, "", {"1 Main Rd", "Town ST 20000"}},
      {"3000", "Aus", true, "Aus", {"1 Main Rd", "Town ST 3000", "AUS"}},
      {"3000", "au", true, "au", {"1 Main Rd", "Town ST 3000", "AU"}},
      {"3000", "AU", true, "AU", {"1 Main Rd", "Town ST 3000"}},
      {"6011", "NZ", false, "New Zealand", {"1 Main Rd", "Town ST 6011", "NEW ZEALAND"}},
      {"1", "XY", false, "XY", {"1 Main Rd", "Town ST 1", "XY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.PostCode + "/" + c.Country);
    TRef<IXADDisplay> display = TXADDisplay::CreateInterface(
        MakeAddress({"1 Main Rd", "", "Town", "ST", c.PostCode, c.Country, "", ""}),
        TWorkHomeBias::biasWork);
    EXPECT_FALSE(display->GetHideCountryIfAustralia());
    // Counts the lines that can be asked for, not those with text: it is 3 even when the country
    // line is empty and AddressLines gives two.
    EXPECT_EQ(display->LineCount(), 3);
    EXPECT_EQ(display->AddressLine(2), c.CountryLine);
    TStringList lines;
    display->AddressLines(lines);
    EXPECT_EQ(LinesOf(lines), c.Lines);

    // Switched on for the same display, so the flag must take effect on results that were already
    // read once.
    display->SetHideCountryIfAustralia(true);
    EXPECT_EQ(display->LineCount(), c.Australian ? 2 : 3);
    EXPECT_EQ(display->AddressLine(2), c.Australian ? "" : c.CountryLine);
    TStringList hidden;
    display->AddressLines(hidden);
    std::vector<std::string> expected = c.Lines;
    // The country is the third line, so cutting to two drops it and changes nothing when it was
    // not listed.
    if (c.Australian) expected.resize(2);
    EXPECT_EQ(LinesOf(hidden), expected);
  }
  // Valid indexes are 0 to 2, even for an empty address. The message carries the index that was
  // asked for.
  ExpectRaises<EListError>(
      [] { MakeRef<TXADDisplay>(MakeAddress({}), TWorkHomeBias::biasHome)->AddressLine(3); },
      "Out of range (3)");
  ExpectRaises<EListError>(
      [] { MakeRef<TXADDisplay>(MakeAddress({}), TWorkHomeBias::biasHome)->AddressLine(-1); },
      "Out of range (-1)");
}

TEST_F(UHL7TypeDisplayTest, AddressLinesStartWithTheOtherDesignationWhenThereIsOne) {
  TStringList lines;
  TXADDisplay(MakeAddress({"", "Clinic", "", "", "", "", "", ""}), TWorkHomeBias::biasHome)
      .AddressLines(lines);
  // Empty parts are not dropped here: the street keeps its empty line, and the last line is the
  // two spaces that join an empty city, state and postcode. AddressLine(1) does drop them, as
  // "Perth 6000" shows above.
  EXPECT_EQ(LinesOf(lines), (std::vector<std::string>{"Clinic", "", "  "}));
}

TEST_F(UHL7TypeDisplayTest, AddressCategoriesFollowTheBias) {
  struct Case {
    std::string Type;
    int Home, Work;  // category with biasHome, with biasWork
  };
  // Category 0 is home, 1 is work and 2 is neither. The bias decides for no type and for C, L and
  // P; H and M stay home and B and O stay work under both. The whole code counts, so "BDL" is 2
  // although it begins with B.
  const Case cases[] = {
      {"", 0, 1},  {"c", 0, 1},  {"L", 0, 1}, {"P", 0, 1}, {"h", 0, 0},
      {"M", 0, 0}, {"b", 1, 1},  {"O", 1, 1}, {"N", 2, 2}, {"BDL", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    auto xad = AddressOfType(c.Type);
    EXPECT_EQ(TXADDisplay::CreateInterface(xad, TWorkHomeBias::biasHome)->AddressCategory(),
              c.Home);
    EXPECT_EQ(TXADDisplay::CreateInterface(xad, TWorkHomeBias::biasWork)->AddressCategory(),
              c.Work);
  }
}

TEST_F(UHL7TypeDisplayTest, AddressTypesHaveTheirTexts) {
  struct Case {
    std::string Code, Text;
  };
  // Codes of one to three letters match in either letter case. An unknown code keeps its full text
  // after "Code-", so "HX" is not taken for H.
  const Case cases[] = {
      {"", ""},          {"c", "Current or Temporary"}, {"B", "Firm/Business"},
      {"bdl", "Birth Delivery Location"}, {"BR", "Residence at Birth"},
      {"RH", "Registry Home"}, {"ba", "Bad Address"}, {"Z", "Code-Z"}, {"HX", "Code-HX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(AddressTypeText(c.Code), c.Text);
    // The free function and the method must give the same text, so both are checked against one
    // column.
    EXPECT_EQ(MakeRef<TXADDisplay>(AddressOfType(c.Code), TWorkHomeBias::biasHome)
                  ->AddressTypeText(),
              c.Text);
  }
}

TEST_F(UHL7TypeDisplayTest, TheMicroformatSpansEndEveryGroupWithTheLineBreak) {
  struct Case {
    const char* Label;
    TAddressParts Parts;
    std::string HTML;
  };
  // The groups are the other designation, the street, then city, state and postcode together, and
  // last the country. A group with at least one part ends with the break, an empty one adds
  // nothing, and the country has no break after it. A lone postcode therefore still gets its
  // break, and the space that would follow the last group is trimmed. The text of the parts is
  // escaped, the break is put in as given.
  const Case cases[] = {
      {"every part",
       {"1 High St", "Suite 2", "Sydney", "NSW", "2000", "AU", "", ""},
       "<span class=\"extended-address\">Suite 2</span><br /> "
       "<span class=\"street-address\">1 High St</span><br /> "
       "<span class=\"locality\">Sydney</span> <span class=\"region\">NSW</span> "
       "<span class=\"postal-code\">2000</span><br /> "
       "<span class=\"country-name\">AU</span>"},
      {"street and postcode", {"A & B", "", "", "", "4000", "", "", ""},
       "<span class=\"street-address\">A &amp; B</span><br /> "
       "<span class=\"postal-code\">4000</span><br />"},
      {"country only", {"", "", "", "", "", "NZ", "", ""},
       "<span class=\"country-name\">NZ</span>"},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(XADToAdrHTML(MakeAddress(c.Parts), "<br />"), c.HTML);
  }
}

TEST_F(UHL7TypeDisplayTest, TelecomEntriesShowTheirNumbersAndCodes) {
  struct Case {
    const char* Label;
    TPhoneParts Parts;
    std::string Local, International, UseText, EquipmentText;
    bool Email, Work;
  };
  // NET with Internet or X.400 equipment shows the e-mail address; NET with a telephone does not,
  // and leaves the number empty. Without a phone number the full number is used as it stands, and
  // area, extension and free text are ignored. Otherwise the pieces are joined, with the area in
  // brackets. "Extention" is spelled as the display writes it. Unknown codes appear bare, without
  // the "Code-" of names and addresses.
  const Case cases[] = {
      {"e-mail", {"net", "x.400", "full", "a@b.org", "61", "07", "3333", "", ""}, "a@b.org",
       "+61 a@b.org", "E-mail", "X.400 E-mail", true, false},
      {"net without internet", {"NET", "PH", "", "a@b.org", "", "", "", "", ""}, "", "",
       "E-mail", "Telephone", false, false},
      {"no phone number", {"WPN", "FX", "(07) 1234", "", "", "07", "", "12", "x"},
       "(07) 1234", "(07) 1234", "Work Number", "Fax", false, true},
      {"every part", {"prn", "cp", "", "", "61", "07", "3333 4444", "12", "after 5"},
       "(07) 3333 4444 Extention 12 after 5", "+61 (07) 3333 4444 Extention 12 after 5",
       "Primary Residence", "Mobile", false, false},
      {"number only", {"ZZZ", "QQ", "", "", "", "", "5555", "", ""}, "5555", "5555", "ZZZ",
       "QQ", false, false},
      {"codes", {"BPN", "internet", "", "", "", "", "1", "", ""}, "1", "1", "Beeper",
       "Internet E-mail", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TRef<IXTNDisplay> display = TXTNDisplay::CreateInterface(MakePhone(c.Parts));
    EXPECT_EQ(display->LocalNumber(), c.Local);
    EXPECT_EQ(display->InternationalNumber(), c.International);
    EXPECT_EQ(display->UseCodeText(), c.UseText);
    EXPECT_EQ(display->EquipmentTypeText(), c.EquipmentText);
    EXPECT_EQ(display->IsEmail(), c.Email);
    EXPECT_EQ(display->IsWorkNumber(), c.Work);
  }
}

TEST_F(UHL7TypeDisplayTest, TelecomListsGiveTheLastMatchingEntry) {
  auto list = MakeRef<TTestXTNList>();
  // Each number starts with its index, so a failure tells which entry was picked. Use code and
  // equipment must both fit: entry 4 is PRN like the home phones but a mobile, and entry 7 is NET
  // but X.400, so Email() stays with entry 3. Of the two home phones the later one wins.
  const TPhoneParts entries[] = {
      {"", "PH", "", "", "", "", "0 no use", "", ""},
      {"PRN", "PH", "", "", "", "", "1 home", "", ""},
      {"prn", "ph", "", "", "", "", "2 home", "", ""},
      {"NET", "Internet", "", "", "", "", "3 mail", "", ""},
      {"PRN", "CP", "", "", "", "", "4 mobile", "", ""},
      {"WPN", "PH", "", "", "", "", "5 work", "", ""},
      {"wpn", "FX", "", "", "", "", "6 fax", "", ""},
      {"NET", "X.400", "", "", "", "", "7 x400", "", ""},
  };
  for (const TPhoneParts& parts : entries) list->Items.push_back(MakePhone(parts));
  TRef<IXTNListDisplay> display = TXTNListDisplay::CreateInterface(list);
  // Turns a null result into "none", so a search that finds nothing can be compared like the
  // others.
  auto number = [](const TRef<IHL7XTN>& xtn) { return xtn ? xtn->GetPhoneNumber() : "none"; };
  EXPECT_EQ(number(display->HomePhone()), "2 home");
  EXPECT_EQ(number(display->Email()), "3 mail");
  EXPECT_EQ(number(display->Beeper()), "none");
  EXPECT_EQ(number(display->Mobile()), "4 mobile");
  EXPECT_EQ(number(display->WorkPhone()), "5 work");
  EXPECT_EQ(number(display->WorkFax()), "6 fax");

  // Without a PRN phone the entry with no use code stands in.
  list->Items.erase(list->Items.begin() + 1, list->Items.begin() + 3);
  // The range erased is half-open: it removes indexes 1 and 2, both home phones. The PRN entry
  // left over is a mobile and does not stand in. The display was made before the change and still
  // sees it, since it shares the list.
  EXPECT_EQ(number(display->HomePhone()), "0 no use");
  list->Items.erase(list->Items.begin());
  EXPECT_EQ(number(display->HomePhone()), "none");
}

TEST(UHL7TypeDisplayTextTest, SeparatorsAndOccurrences) {
  struct AppendCase {
    std::string Dest, Part, Result;
  };
  // The separator goes between two texts, so it is left out when either side is empty.
  const AppendCase appends[] = {
      {"", "b", "b"}, {"a", "b", "a, b"}, {"a", "", "a"}, {"", "", ""},
  };
  for (const AppendCase& c : appends) {
    SCOPED_TRACE(c.Dest + "|" + c.Part);
    // A copy, because the function changes its first argument in place and the case is const.
    std::string dest = c.Dest;
    AppendWithSeparator(dest, c.Part, ", ");
    EXPECT_EQ(dest, c.Result);
  }
  struct CountCase {
    std::string Text, Sub;
    int Count;
  };
  // Matches may overlap: "aaa" is found in "aaaa" at positions 0 and 1, which gives 2. An empty
  // search text counts as 0, though it could be said to match everywhere.
  const CountCase counts[] = {
      {"aaaa", "aaa", 2}, {"a<br />b<br />", "<br />", 2}, {"no break", "<br />", 0},
      {"", "a", 0},       {"abc", "", 0},                  {"abab", "ab", 2},
  };
  for (const CountCase& c : counts) {
    SCOPED_TRACE(c.Text + "|" + c.Sub);
    EXPECT_EQ(CountOccurrences(c.Text, c.Sub), c.Count);
  }
}

}  // namespace
}  // namespace halyard
