// The list of header lines (a name, ":" and a value) of mail headers and authentication
// parameters: names are looked up without regard to case; unsorted, duplicates allowed.
#pragma once

#include "core/StringList.h"

namespace halyard {

class TwltHeaderList : public TStringList {
 public:
  TwltHeaderList();
};

}  // namespace halyard
