// The behaviour of TEL: its canonical form.
#include <string>

#include "iso21090/iso_21090_datatypesImpl.h"

namespace halyard {

TRef<ITEL> TTEL::canonical() {
  TRef<IOCLString> value = Getvalue();
  if (!value)
    return TRef<ITEL>(CreateValued(Getcapabilities(), Getuse(), GetuseablePeriod(), value).get());
  std::string text = value->GetasString();
  const std::string scheme = kTELPhoneScheme;
  if (text.compare(0, scheme.size(), scheme) == 0) {
    std::string number;
    for (std::size_t at = scheme.size(); at < text.size(); ++at)
      if (text[at] != ' ' && text[at] != '(' && text[at] != ')') number += text[at];
    text = scheme + number;
  }
  return TRef<ITEL>(
      CreateValued(Getcapabilities(), Getuse(), GetuseablePeriod(), OCLNewString(text)).get());
}

}  // namespace halyard
