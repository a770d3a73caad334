// ST conversions and text operations, the canonical order of EN's parts, II equality, the
// records of text, names and addresses (SC, ED, XP, ENXP, AD, ADXP, HD, XAD, XPN, XCN,
// XReference, SLIST, CE, CV), and TEL's canonical form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "json/JSONParser.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLJSON.h"
#include "ocl/ebOCLString.h"

namespace halyard {
namespace {

// Google Test runs SetUp before and TearDown after each test body, even when an ASSERT has ended
// the body early, so a registry created for one test is released before the next test starts.
// RegisterISO21090 is called ahead of CreateOCLRegistry, and the class lookups below rely on both
// calls having run.
class IsoText : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

// Null and empty stay apart here: nullptr becomes a null reference, "" a real string object of
// length zero. The conversion and TEL tables have rows that depend on this difference.
TRef<IOCLString> Str(const char* text) {
  return text ? OCLNewString(text) : nullptr;
}
// CreateValued wants language, translation, value, while this helper puts the value first so that
// most calls need one argument. The temporary it returns lives until the end of the full
// expression, so the interface reference is taken while the object is still held.
TRef<IST> ST(const char* value, const char* language = nullptr,
             const TRef<ISequence_ST_>& translation = nullptr) {
  return TRef<IST>(TST::CreateValued(Str(language), translation, Str(value)).get());
}
TRef<IINT> TextINT(std::int64_t v) {
  return TRef<IINT>(TINT::CreateValued(OCLNewInteger(v)).get());
}
// A "-" stands both for a null reference and for an object without a null flavour. A caller that
// expects "-" must therefore first assert that the object exists.
std::string Flavor(const TRef<IANY>& value) {
  TRef<INullFlavor> flavor = value ? value->GetnullFlavor() : nullptr;
  return flavor ? flavor->GetasString() : std::string("-");
}
// Reports the class of the object itself, whichever interface it is passed through. It answers "-"
// when there is no object or no class for it.
std::string Class(const TRef<IOCLAny>& value) {
  TRef<IRTTIClass> type = value ? value->GetInstanceType() : nullptr;
  return type ? OCLClassName(type) : std::string("-");
}

// ----------------------------------------------------------------------------------------------
// ST

TEST_F(IsoText, STConversionsAnswerNIOnFailure) {
  struct Case {
    const char* value;
    const char* integer;  // the INT's text, or "NI"
    const char* real;
  };
  // Each row separates one outcome: "2.5" is a real but no integer, "abc" is neither, and the last
  // two rows tell an empty text from an absent value, which differ in the time stamp check further
  // down.
  const Case cases[] = {
      {"42", "42", "42"},
      {"-7", "-7", "-7"},
      {"2.5", "NI", "2.5"},
      {"abc", "NI", "NI"},
      {"", "NI", "NI"},
      {nullptr, "NI", "NI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(no value)");
    TRef<IST> st = ST(c.value);
    TRef<IINT> integer = st->toInteger();
    ASSERT_TRUE(integer);
    // Wrapping the expected text in std::string makes == compare characters; on two const char
    // pointers it would compare addresses.
    if (std::string(c.integer) == "NI") {
      EXPECT_EQ(Flavor(TRef<IANY>(integer.get())), "NI");
      // This compares addresses, not truth values, so it holds because isNull answers the very
      // object that BooleanValue(true) returns.
      EXPECT_EQ(integer->isNull().get(), TBL::BooleanValue(true).get());
      // A failed conversion still yields an INT object that carries the flavour, not a null
      // reference, so callers can go on calling its methods.
      EXPECT_EQ(Class(TRef<IOCLAny>(integer.get())), "iso_21090_datatypes::INT");
    } else {
      EXPECT_EQ(integer->GetasString(), c.integer);
      EXPECT_EQ(integer->isNull().get(), TBL::BooleanValue(false).get());
    }
    TRef<IREAL> real = st->toReal();
    ASSERT_TRUE(real);
    if (std::string(c.real) == "NI")
      EXPECT_EQ(Flavor(TRef<IANY>(real.get())), "NI");
    else
      EXPECT_EQ(real->GetasString(), c.real);
    // None of these is a time stamp: "NI", except the empty text, which reads as a point in
    // time without value.
    TRef<ITS> ts = st->toTimestamp();
    ASSERT_TRUE(ts);
    // The condition groups as (c.value && !*c.value), and the pointer is tested before it is read.
    // The empty text gives true and expects "-"; "42" gives false and expects "NI"; nullptr stops
    // at the first test and also expects "NI".
    EXPECT_EQ(Flavor(TRef<IANY>(ts.get())), c.value && !*c.value ? "-" : "NI");
    EXPECT_EQ(Class(TRef<IOCLAny>(ts.get())), "iso_21090_datatypes::TS");
    // mediaType whatever the string holds.
    EXPECT_EQ(st->mediaType()->GetasString(), "text/plain");
  }
}

TEST_F(IsoText, ConcatAndSubstringKeepTheLeftLanguageAndTranslations) {
  // The sequence stays in a local variable so that its address can be compared with what concat
  // hands on.
  auto translations = MakeRef<TSequence_ST_>();
  translations->Add(TRef<IOCLAny>(ST("Hallo", "de").get()));
  TRef<IST> left = ST("Hello", "en", TRef<ISequence_ST_>(translations.get()));
  TRef<IST> joined = left->concat(ST(" world", "fr"));
  ASSERT_TRUE(joined && joined->Getvalue());
  EXPECT_EQ(joined->Getvalue()->GetasString(), "Hello world");
  EXPECT_EQ(joined->Getlanguage().get(), left->Getlanguage().get());
  // The result refers to the same translation sequence as the left operand, not to a copy, so a
  // later change to that sequence would show in both strings. The cast gives the interface
  // pointer, the type that Gettranslation holds.
  EXPECT_EQ(joined->Gettranslation().get(), static_cast<ISequence_ST_*>(translations.get()));
  EXPECT_EQ(left->Getvalue()->GetasString(), "Hello");  // the receiver is unchanged

  // Bounds count from 1 and both ends are included: in "Hello", positions 2 to 4 are e, l, l,
  // which gives "ell".
  TRef<IST> part = left->substring(TextINT(2), TextINT(4));
  EXPECT_EQ(part->Getvalue()->GetasString(), "ell");
  EXPECT_EQ(part->Getlanguage().get(), left->Getlanguage().get());
  EXPECT_EQ(left->size()->GetasInt64(), 5);

  // The other's missing value (or a missing other) is the OCL concat's null argument.
  EXPECT_THROW(left->concat(ST(nullptr)), EOCLException);
  EXPECT_THROW(left->concat(nullptr), EOCLException);
  // So are bounds without a value, which are handed over as they are.
  EXPECT_THROW(left->substring(nullptr, TextINT(2)), EOCLException);
}

// An ST without value answers "NI" from concat and substring, and an undefined integer from
// size, instead of reading the missing value.
TEST_F(IsoText, OperationsOfAnSTWithoutValueAnswerNI) {
  // The language is set on purpose: having one does not make up for the absent value, and the
  // operations below still answer "NI".
  TRef<IST> empty = ST(nullptr, "en");
  TRef<IST> joined = empty->concat(ST("x"));
  ASSERT_TRUE(joined);
  EXPECT_EQ(Flavor(TRef<IANY>(joined.get())), "NI");
  EXPECT_FALSE(joined->Getvalue());
  TRef<IST> part = empty->substring(TextINT(1), TextINT(2));
  ASSERT_TRUE(part);
  EXPECT_EQ(Flavor(TRef<IANY>(part.get())), "NI");
  // size returns an OCL integer, which has no null flavour to set, so the failure travels as an
  // undefined integer with a message. The object itself must be there, hence the ASSERT before it
  // is used.
  TRef<IOCLInteger> size = empty->size();
  ASSERT_TRUE(size);
  EXPECT_TRUE(size->unDefined());
  EXPECT_EQ(size->GetExceptionMessage(), "ST.size: the string has no value");
  EXPECT_EQ(empty->mediaType()->GetasString(), "text/plain");
}

TEST_F(IsoText, STTextFormAndOrdering) {
  EXPECT_EQ(ST("abc", "en")->GetasString(), "abc");
  // Without a value, or with a null flavour even beside a value: the default text.
  auto flavoured = TST::CreateValued(nullptr, nullptr, Str("abc"));
  // CreateValued has no parameter for the flavour, so it is set afterwards, which leaves an ST
  // that holds both a value and a null flavour.
  flavoured->SetnullFlavor(TRef<INullFlavor>(TNullFlavor::CreateValued("UNK").get()));
  // rfind with start position 0 can match at the very beginning and nowhere else, so this is a
  // "starts with" test. Whatever follows the prefix is left open and is printed on failure.
  EXPECT_EQ(flavoured->GetasString().rfind("null< ST: TST>", 0), 0u) << flavoured->GetasString();
  EXPECT_EQ(ST(nullptr)->GetasString(), "<ST: TST>");
  // A coded string made from a code alone has no value: the same text as an ST without one.
  auto sc = TSC::CreateValued(nullptr);
  EXPECT_FALSE(sc->Getvalue());
  EXPECT_EQ(sc->GetasString(), "<SC: TSC>");
  EXPECT_EQ(Class(TRef<IOCLAny>(static_cast<ISC*>(sc.get()))), "iso_21090_datatypes::SC");

  TRef<IST> a = ST("apple"), b = ST("banana");
  EXPECT_TRUE(a->_LessThan(TRef<IOCLAny>(b.get())));
  EXPECT_FALSE(b->_LessThan(TRef<IOCLAny>(a.get())));
  // An absent operand on either side makes the answer false instead of raising an error, so a
  // false result does not imply that the reverse comparison is true.
  EXPECT_FALSE(a->_LessThan(nullptr));
  EXPECT_FALSE(ST(nullptr)->_LessThan(TRef<IOCLAny>(a.get())));
  // An operand of another type raises a cast error, unlike a null one. That covers another ISO
  // type such as INT and also a bare OCL string, although an ST keeps its value as one.
  EXPECT_THROW(a->_LessThan(TRef<IOCLAny>(TextINT(1).get())), EInvalidCast);
  EXPECT_THROW(a->_LessThan(OCLNewString("b")), EInvalidCast);
}

// The rule machine reaches the operations by slot: ST's and TEL's own come after ANY's.
TEST_F(IsoText, SlotCallsReachSTAndTEL) {
  auto st = TST::CreateValued(nullptr, nullptr, Str("42"));
  // The descriptor must belong to the interface the pointer was cast to, because a slot number has
  // meaning only within that interface's method table. A pointer bound to the wrong descriptor
  // would lead a slot call to a different method.
  TNativeRef ref = BindNative(TRef<IInterface>(static_cast<IST*>(st.get())), ISTDesc);
  // The slot call returns an untyped result. InterfaceCast gives null when the object does not
  // support the wanted interface, so the ASSERT that follows also catches a slot that leads to
  // another operation.
  TRef<IINT> integer(InterfaceCast<IINT>(CallInterfaceMethod0(ref, kIST_toInteger).AsInterface()));
  ASSERT_TRUE(integer);
  EXPECT_EQ(integer->GetasString(), "42");
  TRef<IOCLString> media(
      InterfaceCast<IOCLString>(CallInterfaceMethod0(ref, kIST_mediaType).AsInterface()));
  ASSERT_TRUE(media);
  EXPECT_EQ(media->GetasString(), "text/plain");

  // The space in the number matters: "tel:1 2" must come back as "tel:12", which shows that the
  // canonical operation really ran and did not just return its receiver.
  auto tel = TTEL::CreateValued(nullptr, nullptr, nullptr, Str("tel:1 2"));
  TNativeRef telRef = BindNative(TRef<IInterface>(static_cast<ITEL*>(tel.get())), ITELDesc);
  TRef<ITEL> canonical(
      InterfaceCast<ITEL>(CallInterfaceMethod0(telRef, kITEL_canonical).AsInterface()));
  ASSERT_TRUE(canonical);
  EXPECT_EQ(canonical->Getvalue()->GetasString(), "tel:12");
}

// ----------------------------------------------------------------------------------------------
// EN

TRef<IENXP> Part(const char* type, std::vector<const char*> qualifiers = {}) {
  // Without qualifiers the set stays null instead of becoming an empty set, and a null type yields
  // an untyped part. Both forms are used in the canonical order test.
  TRef<ISet_EntityNamePartQualifier_> set;
  if (!qualifiers.empty()) {
    auto made = MakeRef<TSet_EntityNamePartQualifier_>();
    for (const char* q : qualifiers) made->Add(TRef<IOCLAny>(OCLNewString(q)));
    set = TRef<ISet_EntityNamePartQualifier_>(made.get());
  }
  return TRef<IENXP>(TENXP::CreateValued(set, Str(type)).get());
}

// The sequence is always created, so an empty vector gives a name with an empty part sequence, not
// one without a sequence. The parts are added as the same objects, in the given order.
TRef<IEN> Name(const std::vector<TRef<IENXP>>& parts, const TRef<ISet_EntityNameUse_>& use) {
  auto sequence = MakeRef<TSequence_ENXP_>();
  for (const TRef<IENXP>& p : parts) sequence->Add(TRef<IOCLAny>(p.get()));
  return TRef<IEN>(TEN::CreateValued(TRef<ISequence_ENXP_>(sequence.get()), use).get());
}

// Returns plain pointers that own nothing, so they stay usable only while something else holds the
// parts. A null part sequence gives an empty vector, the same answer as an empty sequence.
std::vector<IENXP*> Parts(const TRef<IEN>& name) {
  std::vector<IENXP*> out;
  TRef<ISequence_ENXP_> parts = name->Getpart();
  for (int i = 0; parts && i < parts->GetCount(); ++i)
    out.push_back(InterfaceCast<IENXP>(parts->GetItems(i).get()));
  return out;
}

// The canonical name lists prefixes, given names, family names and suffixes, and leaves every
// other part out. Parts of one group keep their source order: from FAM, GIV, PFX title, GIV, SFX
// title, DEL come the prefix, both given names in turn, the family name and the suffix, and DEL is
// dropped.
TEST_F(IsoText, ENCanonicalOrdersPrefixGivenFamilySuffix) {
  TRef<IENXP> fam = Part("FAM"), giv1 = Part("GIV"), pfx = Part("TITLE", {"PFX"}),
              giv2 = Part("GIV"), sfx = Part("TITLE", {"SFX"}), del = Part("DEL"),
              both = Part("TITLE", {"PFX", "SFX"}), plainTitle = Part("TITLE"),
              lower = Part("giv"), untyped = Part(nullptr);
  // One set serves all rows, so the test can check by address that canonical passes it on.
  auto use = MakeRef<TSet_EntityNameUse_>();
  TRef<ISet_EntityNameUse_> uses(use.get());

  struct Case {
    const char* name;
    std::vector<TRef<IENXP>> parts;
    // Expected parts are compared by address, which tells giv1 from giv2 although their contents
    // are alike, and lets one object be listed twice, as for the title with both qualifiers.
    std::vector<IENXP*> expected;
  };
  const Case cases[] = {
      {"prefix, two given names, family name and suffix", {fam, giv1, pfx, giv2, sfx, del},
       {pfx.get(), giv1.get(), giv2.get(), fam.get(), sfx.get()}},
      {"a title with both qualifiers stands first and last", {fam, both, giv1},
       {both.get(), giv1.get(), fam.get(), both.get()}},
      {"untyped, unqualified and lower-case parts are left out",
       {plainTitle, lower, untyped, fam}, {fam.get()}},
      {"no parts", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IEN> name = Name(c.parts, uses);
    TRef<IEN> canonical = name->canonical();
    // Parts cannot tell a null sequence from an empty one, so the "no parts" row needs this
    // separate check that a sequence exists.
    ASSERT_TRUE(canonical && canonical->Getpart());
    EXPECT_EQ(Parts(canonical), c.expected);  // the very part objects
    EXPECT_EQ(canonical->Getuse().get(), uses.get());
    EXPECT_NE(canonical.get(), name.get());
    EXPECT_EQ(Parts(name).size(), c.parts.size());  // the source keeps its order
  }
  // Without a part sequence: an empty one.
  TRef<IEN> none = TRef<IEN>(MakeRef<TEN>().get())->canonical();
  ASSERT_TRUE(none->Getpart());
  EXPECT_EQ(none->Getpart()->GetCount(), 0);
  EXPECT_EQ(Class(TRef<IOCLAny>(none->Getpart().get())), "iso_21090_datatypes::Sequence(ENXP)");
}

// ----------------------------------------------------------------------------------------------
// II and the records

TRef<III> II(const char* root, const char* extension, const char* identifierName) {
  // Displayable, reliability, scope and the HD stay null in each II made here, so the equality
  // test also shows that two absent properties count as equal.
  return TRef<III>(TII::CreateValued(nullptr, Str(extension), Str(identifierName), nullptr,
                                     Str(root), nullptr, nullptr)
                       .get());
}

TEST_F(IsoText, IIEqualityComparesEveryProperty) {
  TRef<III> a = II("2.16.840.1.113883.2.1", "123", "MRN");
  TRef<III> same = II("2.16.840.1.113883.2.1", "123", "MRN");
  // Root and extension match the first II and only the identifier name differs, which is already
  // enough to make equals answer false.
  TRef<III> renamed = II("2.16.840.1.113883.2.1", "123", "Medical record");
  EXPECT_EQ(a->equals(TRef<IANY>(same.get())).get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(a->equals(TRef<IANY>(renamed.get())).get(), TBL::BooleanValue(false).get());
  // "=" is identity.
  EXPECT_FALSE(a->isEqual(TRef<IOCLAny>(same.get())));
  EXPECT_TRUE(a->isEqual(TRef<IOCLAny>(a.get())));
  // Its text is the default one, never the content.
  EXPECT_EQ(a->GetasString(), "<II: TII>");
  EXPECT_EQ(a->Getroot()->GetasString(), "2.16.840.1.113883.2.1");
  EXPECT_EQ(Class(TRef<IOCLAny>(a.get())), "iso_21090_datatypes::II");
}

// CreateValued takes the own fields in the order the class declares them and stores each
// argument object unchanged.
TEST_F(IsoText, ConstructorsStoreTheirArgumentsInDeclaredOrder) {
  std::vector<TRef<IOCLString>> s;
  // Each string has a text of its own, s0 to s6. The parameters share one type, so the compiler
  // would accept two swapped arguments; distinct values make the swap visible.
  for (int i = 0; i < 7; ++i) s.push_back(OCLNewString("s" + std::to_string(i)));

  auto xad = TXAD::CreateValued(s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
  const std::vector<TRef<IOCLString>> xadFields = {
      xad->GetStreetAddress(), xad->GetOtherDesignation(), xad->GetCity(), xad->GetState(),
      xad->GetPostalCode(), xad->GetCountry(), xad->GetAddressType()};
  EXPECT_EQ(xadFields, s);
  auto xpn = TXPN::CreateValued(s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
  const std::vector<TRef<IOCLString>> xpnFields = {
      xpn->GetFamilyName(), xpn->GetGivenName(), xpn->GetSecondName(), xpn->GetSuffix(),
      xpn->GetPrefix(), xpn->GetDegree(), xpn->GetNameTypeCode()};
  EXPECT_EQ(xpnFields, s);

  TRef<IOCLBoolean> displayable = TOCLBoolean::BooleanValue(true);
  auto hd = THD::CreateValued(s[0], s[1], s[2]);
  // The five strings sit between the boolean and the HD, so s0 lands in extension and s4 in scope.
  // That is why the comparison below takes just the first five elements.
  auto ii = TII::CreateValued(displayable, s[0], s[1], s[2], s[3], s[4], TRef<IHD>(hd.get()));
  EXPECT_EQ(ii->Getdisplayable().get(), displayable.get());
  const std::vector<TRef<IOCLString>> iiFields = {ii->Getextension(), ii->GetidentifierName(),
                                                  ii->Getreliability(), ii->Getroot(),
                                                  ii->Getscope()};
  EXPECT_EQ(iiFields, std::vector<TRef<IOCLString>>(s.begin(), s.begin() + 5));
  EXPECT_EQ(ii->GetasHD().get(), static_cast<IHD*>(hd.get()));
  EXPECT_EQ(hd->GetUniversalIDType().get(), s[2].get());

  auto xref = TXReference::CreateValued(s[0]);
  EXPECT_EQ(xref->Getxref().get(), s[0].get());
  auto ad = TAD::CreateValued(displayable, nullptr, nullptr, nullptr, TRef<IXAD>(xad.get()));
  EXPECT_EQ(ad->GetisNotOrdered().get(), displayable.get());
  EXPECT_EQ(ad->GetasXAD().get(), static_cast<IXAD*>(xad.get()));
  EXPECT_EQ(ad->GetasString(), "<AD: TAD>");

  // XCN: its identifier and authority, and no name part.
  auto xcn = TXCN::CreateValued(s[0], TRef<IHD>(hd.get()));
  EXPECT_EQ(xcn->GetIDNumber().get(), s[0].get());
  EXPECT_EQ(xcn->GetAssigningAuthority().get(), static_cast<IHD*>(hd.get()));
  // The condition is false only if all three getters answer null, so one name part filled by
  // mistake is enough to fail it.
  EXPECT_FALSE(xcn->GetFamilyName() || xcn->GetGivenName() || xcn->GetNameTypeCode());
  EXPECT_EQ(Class(TRef<IOCLAny>(static_cast<IXCN*>(xcn.get()))), "iso_21090_datatypes::XCN");
  EXPECT_EQ(OCLClassName(xcn->GetInstanceType()->GetAncestor()), "iso_21090_datatypes::XPN");

  // ADXP: its part type, and no XP field.
  auto street = MakeRef<TAddressPartType>();
  street->InitValue("STR");
  auto adxp = TADXP::CreateValued(TRef<IAddressPartType>(street.get()));
  EXPECT_EQ(adxp->Get_type_()->GetasString(), "STR");
  EXPECT_FALSE(adxp->Getvalue() || adxp->Getcode() || adxp->GetnullFlavor());

  // SLIST: what it is given, empty included.
  auto slist = TSLIST_PQ::CreateValued(nullptr, nullptr, nullptr);
  EXPECT_FALSE(slist->Getdigit() || slist->Getorigin() || slist->Getscale());
  auto digits = MakeRef<TSequence_INT_>();
  digits->Add(TRef<IOCLAny>(TextINT(3).get()));
  // Digits, origin and scale are passed in that order, and the scale goes in as the general
  // quantity interface, not as INT.
  auto ints = TSLIST_INT::CreateValued(TRef<ISequence_INT_>(digits.get()), TextINT(10),
                                       TRef<IQTY>(TextINT(2).get()));
  EXPECT_EQ(ints->Getdigit().get(), static_cast<ISequence_INT_*>(digits.get()));
  EXPECT_EQ(ints->Getorigin()->GetasString(), "10");

  // ENXP: the qualifiers first, then the type.
  auto qualifiers = MakeRef<TSet_EntityNamePartQualifier_>();
  auto enxp = TENXP::CreateValued(TRef<ISet_EntityNamePartQualifier_>(qualifiers.get()), s[0]);
  EXPECT_EQ(enxp->Get_type_().get(), s[0].get());
  // The constructor leaves the text of a part unset; it has to be added with Setvalue, as the JSON
  // test does.
  EXPECT_FALSE(enxp->Getvalue());
}

TEST_F(IsoText, RecordsAreOCLValuesWithIdentityEquality) {
  auto a = TXAD::CreateValued(Str("1 Main St"), nullptr, Str("Brisbane"), Str("QLD"),
                              Str("4000"), Str("AU"), Str("H"));
  auto b = TXAD::CreateValued(Str("1 Main St"), nullptr, Str("Brisbane"), Str("QLD"),
                              Str("4000"), Str("AU"), Str("H"));
  // All seven arguments of the two records match, yet they are unequal because they are two
  // objects.
  EXPECT_FALSE(a->isEqual(TRef<IOCLAny>(static_cast<IXAD*>(b.get()))));
  auto bag = MakeRef<TOCLBag>();
  bag->Add(TRef<IOCLAny>(static_cast<IXAD*>(a.get())));
  bag->Add(TRef<IOCLAny>(static_cast<IXAD*>(b.get())));
  // A bag keeps duplicates, so the count of 2 shows that these records can be stored as collection
  // elements; it says nothing about whether they are equal.
  EXPECT_EQ(bag->GetCount(), 2);
  // XP, HD and the HL7 version 2 records are plain values, no ISO ANY.
  EXPECT_FALSE(InterfaceCast<IANY>(static_cast<IXAD*>(a.get())));
  EXPECT_FALSE(InterfaceCast<IANY>(static_cast<IHD*>(MakeRef<THD>().get())));
  EXPECT_FALSE(InterfaceCast<IANY>(static_cast<IXP*>(MakeRef<TXP>().get())));

  // CE and CV are CD under narrower class names.
  auto cv = MakeRef<TCV>();
  EXPECT_TRUE(InterfaceCast<ICD>(static_cast<ICV*>(cv.get())));
  // Walking up the ancestors must give CV, then CE, then CD. A class registered with the wrong
  // parent would break the chain even if the cast above succeeded.
  TRef<IRTTIClass> cvClass = cv->GetInstanceType();
  ASSERT_TRUE(cvClass);
  EXPECT_EQ(OCLClassName(cvClass), "iso_21090_datatypes::CV");
  EXPECT_EQ(OCLClassName(cvClass->GetAncestor()), "iso_21090_datatypes::CE");
  EXPECT_EQ(OCLClassName(cvClass->GetAncestor()->GetAncestor()), "iso_21090_datatypes::CD");

  // The rule-visible names of the type properties lose their underscores.
  TRef<IRTTIClass> adxp = OCLRegistry().FindClassByTypeInfo(&IADXPDesc);
  TRef<IRTTIClass> enxp = OCLRegistry().FindClassByTypeInfo(&IENXPDesc);
  ASSERT_TRUE(adxp && enxp);
  EXPECT_TRUE(adxp->GetPropertyByName("type"));
  EXPECT_TRUE(enxp->GetPropertyByName("type"));
  // The code system is not among the fields ENXP's own constructor takes, so finding it shows that
  // lookup by name also reaches inherited properties.
  EXPECT_TRUE(enxp->GetPropertyByName("codeSystem"));
  // ED's xml is an XMLAny node.
  TRef<IRTTIClass> ed = OCLRegistry().FindClassByTypeInfo(&IEDDesc);
  ASSERT_TRUE(ed && ed->GetPropertyByName("xml"));
  EXPECT_EQ(OCLClassName(ed->GetPropertyByName("xml")->GetPropertyType()), "XMLAny::xmlNode");
  EXPECT_EQ(MakeRef<TED>()->GetasString(), "<ED: TED>");
}

TEST_F(IsoText, NameJSONRoundTrip) {
  auto uses = MakeRef<TSet_EntityNameUse_>();
  uses->Add(TRef<IOCLAny>(OCLNewString("L")));
  TRef<IEN> name = Name({Part("GIV"), Part("FAM")}, TRef<ISet_EntityNameUse_>(uses.get()));
  TRef<ISequence_ENXP_> parts = name->Getpart();
  // GetItems hands out the part object held by the name, so setting the value here changes the
  // name that is serialised next.
  InterfaceCast<IENXP>(parts->GetItems(0).get())->Setvalue(Str("Jane"));
  InterfaceCast<IENXP>(parts->GetItems(1).get())->Setvalue(Str("Citizen"));
  std::string text = name->GetasCompactJSON()->GetcompactText();
  TRef<IRTTIClass> enClass = OCLRegistry().FindClassByTypeInfo(&IENDesc);
  // The target class is passed in along with the parsed text, and the cast gives null if the
  // reader builds something other than an EN.
  TRef<IEN> read(InterfaceCast<IEN>(OCLCreateFromJSON(ParseJSONText(text), enClass).get()));
  ASSERT_TRUE(read) << text;
  ASSERT_TRUE(read->Getpart()) << text;
  // The count is asserted first because the next check reads the item at index 1.
  ASSERT_EQ(read->Getpart()->GetCount(), 2) << text;
  // Reading the value by property name needs no cast to the part's interface and also checks that
  // the property can be reached that way after reading.
  EXPECT_EQ(read->Getpart()->GetItems(1)->GetPropertyByName("value")->GetasString(), "Citizen");
  // Writing the name read back must reproduce the text exactly, so a part, value or use that got
  // lost or moved on the way in would show here.
  EXPECT_EQ(read->GetasCompactJSON()->GetcompactText(), text);
  // The parts are plain values, equal only to themselves: names with parts of their own differ.
  EXPECT_EQ(read->equals(name).get(), TBL::BooleanValue(false).get()) << text;
}

// ----------------------------------------------------------------------------------------------
// TEL

TRef<ITEL> TEL(const char* value) {
  // Both sets are empty but not null. With null sets, the later checks that source and canonical
  // form share them would pass without proving anything.
  auto capabilities = MakeRef<TSet_TelecommunicationCapability_>();
  auto use = MakeRef<TSet_TelecommunicationAddressUse_>();
  return TRef<ITEL>(TTEL::CreateValued(
                        TRef<ISet_TelecommunicationCapability_>(capabilities.get()),
                        TRef<ISet_TelecommunicationAddressUse_>(use.get()), nullptr, Str(value))
                        .get());
}

TEST_F(IsoText, TELCanonicalDropsLayoutOfTelephoneNumbers) {
  struct Case {
    const char* value;
    const char* canonical;
  };
  // Spaces and parentheses are removed only if the value starts with lower-case "tel:"; hyphens
  // and dots stay. So "tel:+61 (07) 3123 4567" becomes "tel:+610731234567", while "TEL:", "fax:",
  // a bare number and a leading space leave the text as it is. The rows "te" and "" are shorter
  // than the prefix, and "tel: ( ) " shrinks to the prefix alone.
  const Case cases[] = {
      {"tel:+61 (07) 3123 4567", "tel:+610731234567"},
      {"tel:+61-7-3123-4567", "tel:+61-7-3123-4567"},
      {"tel:+61.7.3123.4567", "tel:+61.7.3123.4567"},
      {"TEL:+61 7 3123 4567", "TEL:+61 7 3123 4567"},
      {"fax:+61 7 3123 4567", "fax:+61 7 3123 4567"},
      {"+61 (07) 3123 4567", "+61 (07) 3123 4567"},
      {" tel:+61 7", " tel:+61 7"},
      {"tel:", "tel:"},
      {"tel: ( ) ", "tel:"},
      {"te", "te"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TRef<ITEL> tel = TEL(c.value);
    TRef<ITEL> canonical = tel->canonical();
    ASSERT_TRUE(canonical && canonical->Getvalue());
    EXPECT_EQ(canonical->Getvalue()->GetasString(), c.canonical);
    EXPECT_EQ(tel->Getvalue()->GetasString(), c.value);  // the source is unchanged
    // The sets are shared; the value string is a new object.
    EXPECT_EQ(canonical->Getcapabilities().get(), tel->Getcapabilities().get());
    EXPECT_EQ(canonical->Getuse().get(), tel->Getuse().get());
    // This holds in every row, including those whose text does not change, so callers cannot use
    // object identity to tell whether anything was removed.
    EXPECT_NE(canonical->Getvalue().get(), tel->Getvalue().get());
    EXPECT_NE(canonical.get(), tel.get());
  }
}

TEST_F(IsoText, TELCanonicalDropsTheNullFlavourAndKeepsAnAbsentValue) {
  TRef<ITEL> flavoured = TEL("tel:+61 7");
  flavoured->SetnullFlavor(TRef<INullFlavor>(TNullFlavor::CreateValued("NI").get()));
  flavoured->SetflavorId(Str("x"));
  TRef<ITEL> canonical = flavoured->canonical();
  // The null flavour on the source does not stop the conversion: the space in "tel:+61 7" is still
  // removed.
  EXPECT_EQ(canonical->Getvalue()->GetasString(), "tel:+617");
  // Flavour and flavour identifier are not carried over, so a source marked "NI" yields a result
  // whose isNull is false.
  EXPECT_FALSE(canonical->GetnullFlavor());
  EXPECT_FALSE(canonical->GetflavorId());
  EXPECT_EQ(canonical->isNull().get(), TBL::BooleanValue(false).get());

  TRef<ITEL> empty = TEL(nullptr);
  TRef<ITEL> emptyCanonical = empty->canonical();
  ASSERT_TRUE(emptyCanonical);
  // An absent value stays null and does not turn into an empty string, unlike the "" row of the
  // table above, which yields a string object.
  EXPECT_FALSE(emptyCanonical->Getvalue());
  EXPECT_EQ(emptyCanonical->Getuse().get(), empty->Getuse().get());
  EXPECT_EQ(Class(TRef<IOCLAny>(emptyCanonical.get())), "iso_21090_datatypes::TEL");
}

}  // namespace
}  // namespace halyard
