// The behaviour of ST (text operations, conversions) and EN (the canonical order of its parts).
#include "iso21090/iso_21090_datatypesImpl.h"
#include "iso21090/isoCast.h"

#include "core/Exception.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"

namespace halyard {

namespace {

// Stands for a text result that cannot be formed: concat and substring hand it back when this
// string has no value, instead of raising.
TRef<IST> NullST() {
  return TRef<IST>(TST::CreateNullFlavor(kNullFlavorNI).get());
}

TRef<IST> NewST(const TRef<IOCLString>& language, const TRef<ISequence_ST_>& translation,
                const TRef<IOCLString>& value) {
  return TRef<IST>(TST::CreateValued(language, translation, value).get());
}

// An absent INT and an INT without a value both become null, so the OCL operation that takes the
// bound sees one case.
TRef<IOCLInteger> ValueOfINT(const TRef<IINT>& value) {
  return value ? value->Getvalue() : nullptr;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// ST

TRef<IOCLString> TST::mediaType() {
  return OCLNewString(kSTMediaType);
}

TRef<IOCLInteger> TST::size() {
  // The failure travels inside the answer: nothing is thrown, the returned integer carries the
  // message as its exception.
  if (TRef<IOCLString> value = Getvalue()) return value->size();
  auto undefined = MakeRef<TOCLInteger>();
  undefined->AddException(kSTSizeNoValue);
  return TRef<IOCLInteger>(undefined.get());
}

TRef<IST> TST::concat(const TRef<IST>& other) {
  TRef<IOCLString> value = Getvalue();
  // Tested before the other string is looked at, so a receiver without value answers "NI" even
  // when the other is absent too.
  if (!value) return NullST();
  // An absent other or other value reaches the OCL concat, which raises its null-argument error.
  TRef<IOCLString> theirs = other ? other->Getvalue() : nullptr;
  return NewST(Getlanguage(), Gettranslation(), value->concat(theirs));
}

TRef<IST> TST::substring(const TRef<IINT>& lower, const TRef<IINT>& upper) {
  TRef<IOCLString> value = Getvalue();
  if (!value) return NullST();
  // The bounds are neither checked nor shifted here; which positions are valid is decided by the
  // OCL substring.
  return NewST(Getlanguage(), Gettranslation(),
               value->substring(ValueOfINT(lower), ValueOfINT(upper)));
}

// Text that is no integer makes the OCL conversion raise, and the catch turns that into the same
// "NI" an absent value gets, so a caller cannot tell the two apart.
TRef<IINT> TST::toInteger() {
  try {
    TRef<IOCLString> value = Getvalue();
    if (value) return TRef<IINT>(TINT::CreateValued(value->toInteger()).get());
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    // Falls through to "NI": the message is not kept.
  }
  return TRef<IINT>(TINT::CreateNullFlavor(kNullFlavorNI).get());
}

TRef<IREAL> TST::toReal() {
  try {
    TRef<IOCLString> value = Getvalue();
    if (value) return TRef<IREAL>(TREAL::CreateValued(value->toReal()).get());
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    // Falls through to "NI".
  }
  return TRef<IREAL>(TREAL::CreateNullFlavor(kNullFlavorNI).get());
}

TRef<ITS> TST::toTimestamp() {
  // The text is read into a string of the point in time's own, so changing the point in time
  // later leaves this value as it is.
  if (TRef<IOCLString> value = Getvalue()) {
    try {
      return TRef<ITS>(TTS::CreateValued(value->GetasString()).get());
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      // A refused text answers "NI".
    }
  }
  return TRef<ITS>(TTS::CreateNullFlavor(kNullFlavorNI).get());
}

std::string TST::GetasString() {
  // Fvalue is read directly below, not through Getvalue, so the object has to be loaded first.
  if (!Loaded()) EnsureLoaded();
  if (!unDefined() && Fvalue) return Fvalue->GetasString();
  return TOCLAny::GetasString();
}

bool TST::_LessThan(const TRef<IOCLAny>& other) {
  if (!other) return false;
  // The cast comes before the test of the own value, so an other of the wrong kind raises even
  // when this string is empty of a value.
  TRef<IST> theirs = IsoCast<IST>(other.get());
  TRef<IOCLString> value = Getvalue();
  if (!value) return false;
  return value->_LessThan(TRef<IOCLAny>(theirs->Getvalue().get()));
}

// ----------------------------------------------------------------------------------------------
// EN

namespace {

// A part without a type yields an empty text and so matches none of the types canonical asks for.
std::string PartType(const TRef<IENXP>& part) {
  TRef<IOCLString> type = part->Get_type_();
  return type ? type->GetasString() : std::string();
}

// How many qualifiers of `part` have the text `code`.
int QualifierCount(const TRef<IENXP>& part, const char* code) {
  // Repeated qualifiers are counted one by one, because canonical adds a title once per match;
  // absent entries are skipped.
  TRef<ISet_EntityNamePartQualifier_> qualifiers = part->Getqualifier();
  if (!qualifiers) return 0;
  int count = 0;
  for (int index = 0, size = qualifiers->GetCount(); index < size; ++index) {
    TRef<IOCLAny> qualifier = qualifiers->GetItems(index);
    if (qualifier && qualifier->GetasString() == code) ++count;
  }
  return count;
}

}  // namespace

// Four passes over the same list build the order, and within a pass the parts keep their original
// sequence. Parts FAM a, GIV b, TITLE c (SFX), TITLE d (PFX), GIV e come out as d, b, e, a, c. A
// title with both qualifiers appears at the front and at the end.
TRef<IEN> TEN::canonical() {
  auto parts = MakeRef<TSequence_ENXP_>();
  std::vector<TRef<IENXP>> source;
  // Collected once for all passes; items that are no ENXP are dropped here, so the passes need no
  // test for null.
  if (TRef<ISequence_ENXP_> mine = Getpart())
    for (int index = 0, size = mine->GetCount(); index < size; ++index)
      if (TRef<IENXP> part = IsoQuery<IENXP>(mine->GetItems(index).get())) source.push_back(part);
  auto titles = [&](const char* qualifier) {
    for (const TRef<IENXP>& part : source)
      if (PartType(part) == kENXPTitle)
        for (int n = QualifierCount(part, qualifier); n > 0; --n)
          parts->Add(TRef<IOCLAny>(part.get()));
  };
  auto ofType = [&](const char* type) {
    for (const TRef<IENXP>& part : source)
      if (PartType(part) == type) parts->Add(TRef<IOCLAny>(part.get()));
  };
  titles(kENXPPrefix);
  ofType(kENXPGiven);
  ofType(kENXPFamily);
  titles(kENXPSuffix);
  return TRef<IEN>(CreateValued(TRef<ISequence_ENXP_>(parts.get()), Getuse()).get());
}

}  // namespace halyard
