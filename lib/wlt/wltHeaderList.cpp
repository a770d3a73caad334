#include "wlt/wltHeaderList.h"

namespace halyard {

namespace {

constexpr char kHeaderSeparator = ':';

}  // namespace

TwltHeaderList::TwltHeaderList() {
  SetCaseSensitive(false);
  SetNameValueSeparator(kHeaderSeparator);
}

}  // namespace halyard
