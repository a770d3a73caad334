// TLdapApi: the one binding of the program to the LDAP client library (OpenLDAP's libldap, linked
// at build time). Each method forwards its arguments unchanged to the library call of the same
// name and returns its result; callers decide what is an error. The methods are virtual so that a
// test can put a fake directory in the library's place (SetLdapApi).
//
// The library is linked, not loaded by name: no "Failed to link entry point %s" failure and no
// load error can occur, and only the calls the LDAP objects make are bound.
#pragma once

#include <ldap.h>

#include <string>

namespace halyard {

class TLdapApi {
 public:
  virtual ~TLdapApi() = default;

  // Session: a handle for the URI ("ldap://host:port"), its options, the TCP connection.
  virtual int ldap_initialize(LDAP** ld, const char* uri);
  virtual int ldap_set_option(LDAP* ld, int option, const void* invalue);
  virtual int ldap_connect(LDAP* ld);
  // A simple bind; null dn and passwd bind anonymously.
  virtual int ldap_simple_bind_s(LDAP* ld, const char* dn, const char* passwd);
  virtual int ldap_unbind_ext_s(LDAP* ld);

  virtual int ldap_search_ext_s(LDAP* ld, const char* base, int scope, const char* filter,
                                char** attrs, int attrsonly, struct timeval* timeout,
                                int sizelimit, LDAPMessage** res);
  virtual int ldap_add_ext_s(LDAP* ld, const char* dn, LDAPMod** attrs);
  virtual int ldap_add_ext(LDAP* ld, const char* dn, LDAPMod** attrs, int* msgidp);
  virtual int ldap_modify_ext_s(LDAP* ld, const char* dn, LDAPMod** mods);
  virtual int ldap_delete_ext_s(LDAP* ld, const char* dn);
  virtual std::string ldap_err2string(int err);

  // Reading a result: entries, DNs, attributes and their counted values.
  virtual LDAPMessage* ldap_first_entry(LDAP* ld, LDAPMessage* res);
  virtual LDAPMessage* ldap_next_entry(LDAP* ld, LDAPMessage* entry);
  virtual char* ldap_get_dn(LDAP* ld, LDAPMessage* entry);
  virtual char* ldap_first_attribute(LDAP* ld, LDAPMessage* entry, BerElement** ber);
  virtual char* ldap_next_attribute(LDAP* ld, LDAPMessage* entry, BerElement* ber);
  virtual struct berval** ldap_get_values_len(LDAP* ld, LDAPMessage* entry, const char* attr);
  virtual void ldap_value_free_len(struct berval** vals);
  virtual void ldap_memfree(void* block);
  virtual void ber_free(BerElement* ber, int freebuf);
  virtual int ldap_msgfree(LDAPMessage* res);

  // True for the name errors, result codes 32 to 47.
  static bool NAME_ERROR(int n) { return (n & 0xF0) == 0x20; }
};

// The binding in use: the process-wide instance over the library, or the one a test installed.
TLdapApi& GetLdapApi();
// Installs `api` in place of the library (null puts the library back) and returns the one
// installed before. For tests; not while a directory operation runs.
TLdapApi* SetLdapApi(TLdapApi* api);

}  // namespace halyard
