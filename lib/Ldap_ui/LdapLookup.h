// TLdapLookup: shows the directory look-up dialog and hands back a copy of the chosen entry.
#pragma once

#include <memory>
#include <vector>

#include "core/Component.h"

namespace halyard {

class ldapEntry;

class TLdapLookup : public TComponent {
 public:
  explicit TLdapLookup(TComponent* owner = nullptr);
  ~TLdapLookup() override;

  // Shows the dialog modally. With OK, a copy of the chosen entry becomes QueryResult and the
  // answer is true; otherwise false, and QueryResult keeps what it held.
  bool Execute();
  // The entry chosen last, or null; it belongs to the component and lives as long as it does.
  ldapEntry* QueryResult() const { return FResultEntry; }

 private:
  ldapEntry* FResultEntry = nullptr;
  std::vector<std::unique_ptr<ldapEntry>> FObjectList;
};

}  // namespace halyard
