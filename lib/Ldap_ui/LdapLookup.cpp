/*
 * Runs the look-up dialog modally and stores a copy of each accepted entry, so pointers from
 * earlier look-ups outlive later ones.
 */
#include "Ldap_ui/LdapLookup.h"

#include <QApplication>

#include "Ldap/LdapObjects.h"
#include "Ldap_ui/LdapLookupfrm.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TLdapLookup::TLdapLookup(TComponent* owner) : TComponent(owner) {}

TLdapLookup::~TLdapLookup() = default;

bool TLdapLookup::Execute() {
  TFrmHicLdapLookup form(QApplication::activeWindow());
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted) return false;
  // Copied here because the entry belongs to the form, which goes at return.
  FObjectList.push_back(std::make_unique<ldapEntry>(*form.SelectedEntry()));
  FResultEntry = FObjectList.back().get();
  return true;
}

}  // namespace halyard
