/*
 * Creates order-message accesses through the registrar and makes message keys through one shared
 * function slot, which stays empty until SetMessageKeyHashFunction fills it.
 */
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"

#include <utility>

#include "core/ebRegistrar.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// Built on first call, so a unit may install its function even during static initialisation.
TMessageKeyHashFunction& InstalledMessageKeyHash() {
  static TMessageKeyHashFunction function;
  return function;
}

}  // namespace

TRef<IORMAccess> CreateORMAccess(const std::string& hl7Message) {
  TRef<IORMAccess> access;
  if (Registrar().HaveObject(kORMAccessInterface, "ANY"))
    access = Supports<IORMAccess>(Registrar().CreateObject(kORMAccessInterface, "ANY", false));
  if (!access) throw EHL7UnknownMethod(kNoORMAccessInstalled);
  access->ProcessMessage(hl7Message);
  return access;
}

void SetMessageKeyHashFunction(TMessageKeyHashFunction function) {
  InstalledMessageKeyHash() = std::move(function);
}

std::string MessageKeyHash(const TRef<IMESSAGE_ORM>& orm) {
  if (!orm) return {};
  // Not put back afterwards: the caller's order selection stays at 0.
  if (orm->ORCCount() > 0) orm->SetORCIndex(0);
  const TMessageKeyHashFunction& function = InstalledMessageKeyHash();
  return function ? function(orm) : std::string();
}

}  // namespace halyard
