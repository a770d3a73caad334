// A service-ID list bound to the messaging server: loading fetches the list by name and keeps
// it as the local copy, saving sends it back.
#pragma once

#include "collections/ebServiceIDList.h"

namespace halyard {

class TServiceIDClient : public TServiceIDList {
 public:
  using TServiceIDList::TServiceIDList;

  // Fetches, stores the answer as the local copy, then parses it. A failed fetch leaves the
  // local copy and the codes as they were.
  void LoadFromFramework() override;
  // Sends the text form to the server; the local copy is not written.
  void SaveToFramework() override;
};

}  // namespace halyard
