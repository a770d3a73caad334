// TEL, the telecommunication address: its canonical form drops the layout characters of a
// telephone number. Included by iso21090/iso_21090_datatypesImpl.h.
#pragma once

namespace halyard {

// The scheme of a telephone number (exactly, lower case, at the start).
inline constexpr const char* kTELPhoneScheme = "tel:";

class TTEL : public TTELGen<TANY, TTEL> {
 public:
  // A new address sharing capabilities, use and usable period; a "tel:" value loses its blanks
  // and parentheses after the scheme, any other value is kept. The result has no null flavour.
  TRef<ITEL> canonical() override;
};

}  // namespace halyard
