// ST, the ISO character string (text operations and conversions to INT, REAL and TS), and EN,
// the entity name with the canonical order of its parts. The other text, name, address and
// identifier types (SD_TEXT, SD_TITLE, ED, XP, ENXP, AD, ADXP, II, HD, SC) are records generated
// whole from the table. Included by iso21090/iso_21090_datatypesImpl.h, after the classes these
// derive from.
#pragma once

#include <string>

namespace halyard {

// Part types and qualifiers of a name part that the canonical order reads (case-sensitive).
inline constexpr const char* kENXPTitle = "TITLE";
inline constexpr const char* kENXPGiven = "GIV";
inline constexpr const char* kENXPFamily = "FAM";
inline constexpr const char* kENXPPrefix = "PFX";
inline constexpr const char* kENXPSuffix = "SFX";
inline constexpr const char* kSTMediaType = "text/plain";
// The error an ST without value carries into the OCL integer its size answers.
inline constexpr const char* kSTSizeNoValue = "ST.size: the string has no value";

class TST : public TSTGen<TANY, TST> {
 public:
  // "text/plain", whatever the string holds.
  TRef<IOCLString> mediaType() override;
  // The OCL size of the value; without a value, an undefined OCL integer.
  TRef<IOCLInteger> size() override;
  // A new ST with this language and these translations. Without a value of its own: an ST with
  // null flavour "NI"; an other that is absent or has no value raises the OCL null-argument
  // error of concat.
  TRef<IST> concat(const TRef<IST>& other) override;
  // The value's OCL substring between the INT values of the bounds (handed over as they are);
  // without a value of its own, an ST with null flavour "NI".
  TRef<IST> substring(const TRef<IINT>& lower, const TRef<IINT>& upper) override;
  // The conversions never raise: a failure answers a value of the target with null flavour "NI".
  TRef<IINT> toInteger() override;
  TRef<IREAL> toReal() override;
  TRef<ITS> toTimestamp() override;

  // The value's text while the string is defined and has one; else the default text.
  std::string GetasString() override;
  // The OCL string order of the values; false for an absent other or an absent own value;
  // "Interface not supported" for an other that is no ST.
  bool _LessThan(const TRef<IOCLAny>& other) override;
};

class TEN : public TENGen<TANY, TEN> {
 public:
  // A new EN sharing this use set, whose parts are this EN's very part objects in the order:
  // prefix titles, given names, family names, suffix titles (a title once per PFX or SFX
  // qualifier); every other part is left out.
  TRef<IEN> canonical() override;
};

}  // namespace halyard
