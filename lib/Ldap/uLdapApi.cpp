/*
 * Passes directory calls to libldap, supplying null for the control arguments that callers are not
 * offered, and decides which TLdapApi instance serves them. Callers get the instance from
 * GetLdapApi, which reads one atomic pointer: null selects the library-backed object, anything
 * else the object put there by SetLdapApi. The class holds no state of its own, so handles,
 * messages and values stay the caller's to release through the matching free methods.
 */
#include "Ldap/uLdapApi.h"

#include <atomic>

namespace halyard {

// The leading :: picks the library function; without it the name would resolve to this method,
// which would call itself without end.
int TLdapApi::ldap_initialize(LDAP** ld, const char* uri) { return ::ldap_initialize(ld, uri); }

int TLdapApi::ldap_set_option(LDAP* ld, int option, const void* invalue) {
  return ::ldap_set_option(ld, option, invalue);
}

int TLdapApi::ldap_connect(LDAP* ld) { return ::ldap_connect(ld); }

int TLdapApi::ldap_simple_bind_s(LDAP* ld, const char* dn, const char* passwd) {
  // Starts as a null pointer with length 0, the empty credential of an anonymous bind. With a
  // password the length excludes the terminating zero, so "abc" gives 3; const_cast is needed
  // because berval holds a non-const char*.
  berval cred{};
  if (passwd) {
    cred.bv_val = const_cast<char*>(passwd);
    cred.bv_len = std::char_traits<char>::length(passwd);
  }
  return ::ldap_sasl_bind_s(ld, dn, LDAP_SASL_SIMPLE, &cred, nullptr, nullptr, nullptr);
}

int TLdapApi::ldap_unbind_ext_s(LDAP* ld) { return ::ldap_unbind_ext_s(ld, nullptr, nullptr); }

int TLdapApi::ldap_search_ext_s(LDAP* ld, const char* base, int scope, const char* filter,
                                char** attrs, int attrsonly, struct timeval* timeout,
                                int sizelimit, LDAPMessage** res) {
  return ::ldap_search_ext_s(ld, base, scope, filter, attrs, attrsonly, nullptr, nullptr, timeout,
                             sizelimit, res);
}

int TLdapApi::ldap_add_ext_s(LDAP* ld, const char* dn, LDAPMod** attrs) {
  return ::ldap_add_ext_s(ld, dn, attrs, nullptr, nullptr);
}

int TLdapApi::ldap_add_ext(LDAP* ld, const char* dn, LDAPMod** attrs, int* msgidp) {
  return ::ldap_add_ext(ld, dn, attrs, nullptr, nullptr, msgidp);
}

int TLdapApi::ldap_modify_ext_s(LDAP* ld, const char* dn, LDAPMod** mods) {
  return ::ldap_modify_ext_s(ld, dn, mods, nullptr, nullptr);
}

int TLdapApi::ldap_delete_ext_s(LDAP* ld, const char* dn) {
  return ::ldap_delete_ext_s(ld, dn, nullptr, nullptr);
}

std::string TLdapApi::ldap_err2string(int err) {
  const char* text = ::ldap_err2string(err);
  return text ? text : "";
}

LDAPMessage* TLdapApi::ldap_first_entry(LDAP* ld, LDAPMessage* res) {
  return ::ldap_first_entry(ld, res);
}

LDAPMessage* TLdapApi::ldap_next_entry(LDAP* ld, LDAPMessage* entry) {
  return ::ldap_next_entry(ld, entry);
}

char* TLdapApi::ldap_get_dn(LDAP* ld, LDAPMessage* entry) { return ::ldap_get_dn(ld, entry); }

char* TLdapApi::ldap_first_attribute(LDAP* ld, LDAPMessage* entry, BerElement** ber) {
  return ::ldap_first_attribute(ld, entry, ber);
}

char* TLdapApi::ldap_next_attribute(LDAP* ld, LDAPMessage* entry, BerElement* ber) {
  return ::ldap_next_attribute(ld, entry, ber);
}

struct berval** TLdapApi::ldap_get_values_len(LDAP* ld, LDAPMessage* entry, const char* attr) {
  return ::ldap_get_values_len(ld, entry, attr);
}

void TLdapApi::ldap_value_free_len(struct berval** vals) { ::ldap_value_free_len(vals); }

void TLdapApi::ldap_memfree(void* block) { ::ldap_memfree(block); }

void TLdapApi::ber_free(BerElement* ber, int freebuf) { ::ber_free(ber, freebuf); }

int TLdapApi::ldap_msgfree(LDAPMessage* res) { return ::ldap_msgfree(res); }

namespace {

std::atomic<TLdapApi*> gInstalled{nullptr};

}  // namespace

TLdapApi& GetLdapApi() {
  if (TLdapApi* installed = gInstalled.load()) return *installed;
  static TLdapApi library;
  return library;
}

// The exchange swaps and returns the old pointer in one step, so passing the result back restores
// what was there. The object is not owned and must outlive its installation.
TLdapApi* SetLdapApi(TLdapApi* api) { return gInstalled.exchange(api); }

}  // namespace halyard
