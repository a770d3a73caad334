// The address fixer over a postcode data source that answers from a table: the stored form of
// the components, the postcode and location look-ups and their locking, and blank addresses.
#include "convert/ebXADFix.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/StringList.h"
#include "core/ebPostCodeIntf.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace {

// Answers look-ups from its members and records each call; GetLocation behaves as the
// server-backed source does, emptying the state it is given first.
class TFakePostCode : public TebInterfacedObject, public virtual IPostCode {
 public:
  std::string GetPostCode(const std::string& country, const std::string& theState,
                          const std::string& city) override {
    Calls.push_back("GetPostCode " + country + "/" + theState + "/" + city + Locked());
    if (RaiseInLookUp) throw std::runtime_error("look-up failed");
    return PostCode;
  }
  bool GetLocation(const std::string& country, const std::string& postalCode,
                   std::string& theState, TStringList& city) override {
    Calls.push_back("GetLocation " + country + "/" + postalCode + "/" + theState + Locked());
    theState.clear();
    city.Clear();
    if (!LocationFound) return false;
    theState = State;
    for (const std::string& name : Cities) city.Add(name);
    return true;
  }
  bool GetPostcodesforCity(const std::string&, const std::string&, TStringList&,
                           TStringList&) override {
    return false;
  }
  bool GetCityStateForPostcode(const std::string&, const std::string&, std::string&,
                               std::string&) override {
    return false;
  }
  void Lock() override { ++LockDepth; }
  void Unlock() override { --LockDepth; }
  void GetMatchingCities(const std::string&, const std::string&, const std::string&,
                         TStringList&) override {}

  std::string PostCode = "4000";
  bool LocationFound = true;
  std::string State = "QLD";
  std::vector<std::string> Cities = {"BRISBANE", "SPRING HILL"};
  bool RaiseInLookUp = false;
  int LockDepth = 0;
  std::vector<std::string> Calls;

 private:
  std::string Locked() const { return LockDepth == 1 ? " locked" : " NOT LOCKED"; }
};

struct TAddressParts {
  std::string Street, City, State, PostCode, Country, Type;
  bool operator==(const TAddressParts&) const = default;
};

void PrintTo(const TAddressParts& a, std::ostream* os) {
  *os << "{" << a.Street << "|" << a.City << "|" << a.State << "|" << a.PostCode << "|"
      << a.Country << "|" << a.Type << "}";
}

TAddressParts PartsOf(TebXADFixer& fixer) {
  return {fixer.GetStreetAddress(), fixer.GetCity(),    fixer.GetState(),
          fixer.GetPostCode(),      fixer.GetCountry(), fixer.GetAddressType()};
}

void Fill(TebXADFixer& fixer, const TAddressParts& parts) {
  fixer.SetStreetAddress(parts.Street);
  fixer.SetCity(parts.City);
  fixer.SetState(parts.State);
  fixer.SetPostCode(parts.PostCode);
  fixer.SetCountry(parts.Country);
  fixer.SetAddressType(parts.Type);
}

TEST(XADFixer, FixesCaseTypeAndMissingComponents) {
  struct Case {
    const char* name;
    TAddressParts before;
    bool locationFound;
    TAddressParts after;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"case rules and type",
       {"12 main st, st kilda", "melbourne", "vic", "3182", "aus", ""}, true,
       {"12 Main St St Kilda", "MELBOURNE", "VIC", "3182", "AUS", "C"}, {}},
      {"type kept", {"", "X", "Y", "1", "", "h"}, true, {"", "X", "Y", "1", "", "H"}, {}},
      {"postcode from state and city",
       {"1 Queen St", "brisbane", "qld", "", "NZ", "H"}, true,
       {"1 Queen Street", "BRISBANE", "QLD", "4000", "NZ", "H"},
       {"GetPostCode AU/QLD/BRISBANE locked"}},
      {"state and city from postcode", {"", "", "", "4000", "", ""}, true,
       {"", "BRISBANE", "QLD", "4000", "", "C"}, {"GetLocation AU/4000/ locked"}},
      {"only the state when the city is given", {"", "Spring Hill", "", "4000", "", ""}, true,
       {"", "SPRING HILL", "QLD", "4000", "", "C"}, {"GetLocation AU/4000/ locked"}},
      {"city from the postcode just found", {"", "", "qld", "", "", ""}, true,
       {"", "BRISBANE", "QLD", "4000", "", "C"},
       {"GetPostCode AU/QLD/ locked", "GetLocation AU/4000/QLD locked"}},
      {"failing location keeps the state", {"", "", "NSW", "2000", "", ""}, false,
       {"", "", "NSW", "2000", "", "C"}, {"GetLocation AU/2000/NSW locked"}},
      {"complete address asks nothing", {"1 A St", "X", "Y", "1", "", ""}, true,
       {"1 A Street", "X", "Y", "1", "", "C"}, {}},
      {"blank address asks nothing", {"", "", "", "", "", ""}, true,
       {"", "", "", "", "", "C"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TFakePostCode> source = MakeRef<TFakePostCode>();
    source->LocationFound = c.locationFound;
    TebXADFixer fixer;
    Fill(fixer, c.before);
    fixer.FixAddress(source);
    EXPECT_EQ(PartsOf(fixer), c.after);
    EXPECT_EQ(source->Calls, c.calls);
    EXPECT_EQ(source->LockDepth, 0);
  }
}

TEST(XADFixer, LeavesTheOtherDesignationAndUpperCasesTheRest) {
  TebXADFixer fixer;
  fixer.SetOtherDesignation("c/o mary");
  fixer.SetOtherGeographicDesignation("ogd");
  fixer.SetCounty("county");
  fixer.SetCensusTract("tract");
  fixer.SetCity(" kew ");
  fixer.FixAddress(nullptr);
  EXPECT_EQ(fixer.GetOtherDesignation(), "c/o mary");
  EXPECT_EQ(fixer.GetOtherGeographicDesignation(), "OGD");
  EXPECT_EQ(fixer.GetCounty(), "COUNTY");
  EXPECT_EQ(fixer.GetCensusTract(), "TRACT");
  EXPECT_EQ(fixer.GetCity(), " KEW ");  // nothing is trimmed
}

TEST(XADFixer, ReleasesTheLockWhenTheLookUpRaises) {
  TRef<TFakePostCode> source = MakeRef<TFakePostCode>();
  source->RaiseInLookUp = true;
  TebXADFixer fixer;
  fixer.SetState("QLD");
  EXPECT_THROW(fixer.FixAddress(source), std::runtime_error);
  EXPECT_EQ(source->LockDepth, 0);
}

TEST(XADFixer, BlankAddressCountsStreetCityStateAndPostcodeOnly) {
  struct Case {
    const char* name;
    void (*fill)(TebXADFixer&);
    bool blank;
  };
  const Case cases[] = {
      {"empty", [](TebXADFixer&) {}, true},
      {"only a country", [](TebXADFixer& f) { f.SetCountry("AUS"); }, true},
      {"only an other designation", [](TebXADFixer& f) { f.SetOtherDesignation("c/o"); }, true},
      {"street name part only",
       [](TebXADFixer& f) { f.GetStreetAddressEx()->SetStreetName("Smith"); }, true},
      {"street", [](TebXADFixer& f) { f.SetStreetAddress("1 A St"); }, false},
      {"city", [](TebXADFixer& f) { f.SetCity("KEW"); }, false},
      {"state", [](TebXADFixer& f) { f.SetState("VIC"); }, false},
      {"postcode", [](TebXADFixer& f) { f.SetPostCode("3101"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TebXADFixer fixer;
    c.fill(fixer);
    EXPECT_EQ(fixer.isBlankAddress(), c.blank);
  }
}

TEST(XADFixer, StreetAddressExCopiesAndClearEmptiesEverything) {
  TRef<IHL7SAD> street = MakeRef<TDefaultSAD>();
  street->SetStreetAddress("5 High St");
  street->SetStreetName("High");
  street->SetDwellingNumber("5");
  TebXADFixer fixer;
  fixer.SetStreetAddressEx(street);
  street->SetStreetAddress("changed");
  EXPECT_EQ(fixer.GetStreetAddress(), "5 High St");
  EXPECT_EQ(fixer.GetStreetAddressEx()->GetDwellingNumber(), "5");
  Fill(fixer, {"1 A St", "KEW", "VIC", "3101", "AUS", "H"});
  fixer.SetCounty("C");
  fixer.Clear();
  EXPECT_EQ(PartsOf(fixer), TAddressParts{});
  EXPECT_EQ(fixer.GetCounty(), "");
  EXPECT_EQ(fixer.GetStreetAddressEx()->GetStreetName(), "");
  fixer.SetStreetAddressEx(street);
  fixer.SetStreetAddressEx(nullptr);
  EXPECT_EQ(fixer.GetStreetAddressEx()->GetDwellingNumber(), "");
}

TEST(XADFixer, IsOwnedAndFreedByItsOwner) {
  TComponent owner;
  auto* fixer = new TebXADFixer(&owner);
  EXPECT_EQ(owner.ComponentCount(), 1);
  TRef<IHL7XAD> address(fixer);
  address->SetCity("KEW");
  EXPECT_EQ(address->GetCity(), "KEW");
}

}  // namespace
}  // namespace halyard
