#include "wlt/wltHeaderList.h"

namespace halyard {

namespace {

constexpr char kListHeaderSeparator = ':';

}  // namespace

TwltHeaderList::TwltHeaderList() {
  SetCaseSensitive(false);
  SetNameValueSeparator(kListHeaderSeparator);
}

}  // namespace halyard
