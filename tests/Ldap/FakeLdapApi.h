// A directory in memory in the place of the LDAP client library: every search answers with the
// entries given (or a result code), writes are recorded, and every block handed out is counted so
// that a test sees what was not freed.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "Ldap/LdapObjects.h"
#include "Ldap/uLdapApi.h"

namespace halyard {

struct TFakeEntry {
  std::string DN;
  std::vector<std::pair<std::string, std::vector<std::string>>> Attributes;
};

struct TFakeSearch {
  std::string Base;
  int Scope = -1;
  std::string Filter;
  int SizeLimit = 0;
  long TimeoutSeconds = 0;
};

struct TFakeWrite {
  std::string What;  // "add", "add async", "modify", "delete"
  std::string DN;
  std::vector<TLdapModification> Mods;
};

// Installs itself as the binding while it lives.
class TFakeLdapApi : public TLdapApi {
 public:
  TFakeLdapApi();
  ~TFakeLdapApi() override;

  std::vector<TFakeEntry> Entries;
  int InitializeCode = 0;
  int ConnectCode = 0;
  int BindCode = 0;
  int SearchCode = 0;
  int WriteCode = 0;
  bool NullDN = false;

  std::vector<TFakeSearch> Searches;
  std::vector<TFakeWrite> Writes;
  std::vector<std::pair<std::string, std::string>> Binds;  // (dn, password); "<null>" for null
  std::atomic<int> Unbinds{0};
  // Blocks handed out and not yet given back.
  int Live() const { return FLive; }

  int ldap_initialize(LDAP** ld, const char* uri) override;
  int ldap_set_option(LDAP* ld, int option, const void* invalue) override;
  int ldap_connect(LDAP* ld) override;
  int ldap_simple_bind_s(LDAP* ld, const char* dn, const char* passwd) override;
  int ldap_unbind_ext_s(LDAP* ld) override;
  int ldap_search_ext_s(LDAP* ld, const char* base, int scope, const char* filter, char** attrs,
                        int attrsonly, struct timeval* timeout, int sizelimit,
                        LDAPMessage** res) override;
  int ldap_add_ext_s(LDAP* ld, const char* dn, LDAPMod** attrs) override;
  int ldap_add_ext(LDAP* ld, const char* dn, LDAPMod** attrs, int* msgidp) override;
  int ldap_modify_ext_s(LDAP* ld, const char* dn, LDAPMod** mods) override;
  int ldap_delete_ext_s(LDAP* ld, const char* dn) override;
  LDAPMessage* ldap_first_entry(LDAP* ld, LDAPMessage* res) override;
  LDAPMessage* ldap_next_entry(LDAP* ld, LDAPMessage* entry) override;
  char* ldap_get_dn(LDAP* ld, LDAPMessage* entry) override;
  char* ldap_first_attribute(LDAP* ld, LDAPMessage* entry, BerElement** ber) override;
  char* ldap_next_attribute(LDAP* ld, LDAPMessage* entry, BerElement* ber) override;
  struct berval** ldap_get_values_len(LDAP* ld, LDAPMessage* entry, const char* attr) override;
  void ldap_value_free_len(struct berval** vals) override;
  void ldap_memfree(void* block) override;
  void ber_free(BerElement* ber, int freebuf) override;
  int ldap_msgfree(LDAPMessage* res) override;

 private:
  int Write(const std::string& what, const char* dn, LDAPMod** mods);
  TLdapApi* FPrevious = nullptr;
  std::atomic<int> FLive{0};
  int FSession = 0;
};

}  // namespace halyard
