// NullFlavor, AddressPartType and PostalAddressUse: codes checked exactly against the table's
// literal lists, before and after the package registration; their registered literals.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Exception.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/OCLExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/values/RttiStatements.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Gives three string-like enumeration classes the same codes and compares what each one stores or
// refuses. The checks over several classes go through kKinds, a table that hides the concrete
// class behind a maker function, so one loop can ask all three about a code. The registry is
// global state: the fixture creates it before a test and releases it afterwards, so a test that
// takes it away must put one back before TearDown runs.
class IsoEnumerations : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

// make returns the value as IOCLString, so a loop can read the text of the three classes alike.
// desc refers to the descriptor object itself, because its address is the key handed to
// FindClassByTypeInfo.
struct TEnumerationKind {
  const char* name;
  std::function<TRef<IOCLString>(const std::string&)> make;
  const TNativeInterfaceDesc& desc;
};

// The order is fixed: rows 0, 1 and 2 are the index into the accepted strings, Case::kind and
// counts. A new row also needs the loop limits of 3 raised.
const TEnumerationKind kKinds[] = {
    {"NullFlavor", [](const std::string& c) { return TRef<IOCLString>(TNullFlavor::CreateValued(c).get()); },
     INullFlavorDesc},
    {"AddressPartType",
     [](const std::string& c) { return TRef<IOCLString>(TAddressPartType::CreateValued(c).get()); },
     IAddressPartTypeDesc},
    {"PostalAddressUse",
     [](const std::string& c) { return TRef<IOCLString>(TPostalAddressUse::CreateValued(c).get()); },
     IPostalAddressUseDesc},
};

// Which of the three classes accept the code: "NAP" for NullFlavor, AddressPartType,
// PostalAddressUse, "-" for a refusal.
void ExpectAccepted(const char* code, const char* accepted) {
  // Position k of accepted belongs to row k, so the string needs three characters. Only '-' means
  // refusal: "-AP" expects row 0 to raise and rows 1 and 2 to hold the code.
  for (int k = 0; k < 3; ++k) {
    const TEnumerationKind& kind = kKinds[k];
    SCOPED_TRACE(std::string(kind.name) + " '" + code + "'");
    if (accepted[k] != '-') {
      TRef<IOCLString> made = kind.make(code);
      EXPECT_EQ(made->GetasString(), code);
    } else {
      ExpectRaises<EOCLException>([&] { kind.make(code); },
                                  std::string("OCL: assigning bad enumeration value to ") +
                                      kind.name + ": " + code);
    }
  }
}

// The near misses carry the test: "ni" and "dir" show that case counts, "NI " that a trailing
// blank is not trimmed, and "" that CreateValued refuses an empty code.
TEST_F(IsoEnumerations, CodesAreCheckedExactly) {
  struct Case {
    const char* code;
    const char* accepted;
  } cases[] = {
      {"NI", "N--"},   {"NA", "N--"},   {"ni", "---"},   {"", "---"},      {"XYZ", "---"},
      {"DIR", "-AP"},  {"ADL", "-A-"},  {"DPID", "-A-"}, {"PHON", "--P"},  {"H", "--P"},
      {"INT", "-A-"},  {"INV", "N--"},  {"NI ", "---"},  {"dir", "---"},
  };
  for (const Case& c : cases) ExpectAccepted(c.code, c.accepted);
}

TEST_F(IsoEnumerations, CodesAreCheckedBeforeTheRegistrationToo) {
  // Undoes the fixture's set-up, so the checks that follow run with neither a registry nor the
  // registered classes.
  ReleaseOCLRegistry();
  UnregisterIsoTypesGen();
  TRef<TNullFlavor> ni = TNullFlavor::CreateValued("NI");
  EXPECT_EQ(ni->GetasString(), "NI");
  // With no registered class to point to, the instance type is absent, although the text was
  // checked and stored.
  EXPECT_FALSE(ni->GetInstanceType());
  ExpectAccepted("ni", "---");
  ExpectAccepted("DIR", "-AP");
  // A null flavour for a value made before any registry exists.
  EXPECT_EQ(TINT::CreateNullFlavor("NI")->GetnullFlavor()->GetasString(), "NI");
  ExpectRaises<EOCLException>([] { TINT::CreateNullFlavor("nil"); },
                              "OCL: assigning bad enumeration value to NullFlavor: nil");
  // TearDown releases a registry, so one has to exist again by the end of the test.
  CreateOCLRegistry();
}

TEST_F(IsoEnumerations, AssignmentsAreCheckedAndEqualityIsThatOfStrings) {
  TRef<TPostalAddressUse> use = TPostalAddressUse::CreateValued("H");
  use->SetasString("WP");
  EXPECT_EQ(use->GetasString(), "WP");
  // A refused text must leave the old one in place, which is why "WP" is read again after the
  // exception.
  ExpectRaises<EOCLException>([&] { use->SetasString("wp"); },
                              "OCL: assigning bad enumeration value to PostalAddressUse: wp");
  EXPECT_EQ(use->GetasString(), "WP");
  // Create alone holds the empty text unchecked.
  EXPECT_EQ(MakeRef<TAddressPartType>()->GetasString(), "");

  TRef<TNullFlavor> ni = TNullFlavor::CreateValued("NI");
  EXPECT_TRUE(ni->isEqual(TRef<IOCLAny>(OCLNewString("NI").get())));
  EXPECT_TRUE(OCLNewString("NI")->isEqual(TRef<IOCLAny>(ni.get())));
  EXPECT_FALSE(ni->isEqual(TRef<IOCLAny>(OCLNewString("ni").get())));
  // "DIR" of the two classes: separate values with equal texts.
  TRef<TAddressPartType> part = TAddressPartType::CreateValued("DIR");
  TRef<TPostalAddressUse> postal = TPostalAddressUse::CreateValued("DIR");
  // The registered classes differ, so the equality below rests on the text alone.
  EXPECT_NE(part->GetInstanceType().get(), postal->GetInstanceType().get());
  EXPECT_TRUE(part->isEqual(TRef<IOCLAny>(postal.get())));
}

TEST_F(IsoEnumerations, RegisteredLiteralsAndOrdinals) {
  struct Case {
    int kind;
    const char* literal;
    int ordinal;
  } cases[] = {{0, "NI", 0}, {0, "NA", 14}, {1, "AL", 0}, {1, "DIR", 17}, {1, "DPID", 29},
               {2, "H", 0},  {2, "DIR", 4}, {2, "PHON", 15}};
  // Ordinals count from 0, so the highest is one below the count: 14 of 15 for "NA", 29 of 30 for
  // "DPID", 15 of 16 for "PHON".
  const int counts[] = {15, 30, 16};
  for (int k = 0; k < 3; ++k) {
    TRef<IRTTIClass> registered = OCLRegistry().FindClassByTypeInfo(&kKinds[k].desc);
    ASSERT_TRUE(registered && registered->GetEnums()) << kKinds[k].name;
    EXPECT_EQ(OCLClassName(registered), std::string("iso_21090_datatypes::") + kKinds[k].name);
    EXPECT_EQ(registered->GetEnums()->GetCount(), counts[k]);
    // "NI" is valid only for row 0 and "DIR" only for rows 1 and 2, so the code has to fit the
    // row.
    EXPECT_EQ(kKinds[k].make(k == 0 ? "NI" : "DIR")->GetInstanceType().get(), registered.get());
  }
  for (const Case& c : cases) {
    TRef<IRTTIClass> registered = OCLRegistry().FindClassByTypeInfo(&kKinds[c.kind].desc);
    auto* literal =
        InterfaceCast<TRTTIEnumLiteral>(registered->GetEnums()->GetItemByName(c.literal).get());
    ASSERT_TRUE(literal) << c.literal;
    EXPECT_EQ(literal->GetValue(), c.ordinal) << kKinds[c.kind].name << " " << c.literal;
  }
}

}  // namespace
}  // namespace halyard
