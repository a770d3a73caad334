// The in-memory directory of the LDAP tests.
#include "FakeLdapApi.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace halyard {

namespace {

// Plays an LDAP client library from memory by casting its own heap structs to the library's opaque
// pointer types and back. A search copies the configured entries into a result, the entry calls
// step through that result's messages, and the attribute calls step through one entry with a
// cursor. Allocations handed to the caller raise FLive and the matching free call lowers it, so
// the count returns to zero only when the caller has released everything. Writes go through one
// shared recorder.
struct TFakeResult;

struct TFakeMessage {
  TFakeResult* Owner = nullptr;
  std::size_t Index = 0;
};

struct TFakeResult {
  std::vector<TFakeEntry> Entries;
  // Held by pointer so that a message keeps its address while the vector grows; those addresses
  // are what callers hold as entries.
  std::vector<std::unique_ptr<TFakeMessage>> Messages;
};

struct TFakeCursor {
  std::size_t Next = 0;
};

// Takes an entry message only. The pointer a search returns has the same LDAPMessage type but
// points to a TFakeResult, so it must not come here.
const TFakeEntry& EntryOf(LDAPMessage* message) {
  auto* m = reinterpret_cast<TFakeMessage*>(message);
  return m->Owner->Entries[m->Index];
}

// Uses malloc because ldap_memfree releases the block with free.
char* Copy(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

TFakeLdapApi::TFakeLdapApi() { FPrevious = SetLdapApi(this); }

// Puts back the binding that was in place at construction, so nested fakes must be destroyed in
// reverse order.
TFakeLdapApi::~TFakeLdapApi() { SetLdapApi(FPrevious); }

int TFakeLdapApi::ldap_initialize(LDAP** ld, const char*) {
  if (InitializeCode != 0) return InitializeCode;
  *ld = reinterpret_cast<LDAP*>(&FSession);
  return 0;
}

int TFakeLdapApi::ldap_set_option(LDAP*, int, const void*) { return 0; }

int TFakeLdapApi::ldap_connect(LDAP*) { return ConnectCode; }

int TFakeLdapApi::ldap_simple_bind_s(LDAP*, const char* dn, const char* passwd) {
  Binds.emplace_back(dn ? dn : "<null>", passwd ? passwd : "<null>");
  return BindCode;
}

int TFakeLdapApi::ldap_unbind_ext_s(LDAP*) {
  ++Unbinds;
  return 0;
}

int TFakeLdapApi::ldap_search_ext_s(LDAP*, const char* base, int scope, const char* filter,
                                    char**, int, struct timeval* timeout, int sizelimit,
                                    LDAPMessage** res) {
  Searches.push_back({base ? base : "", scope, filter ? filter : "", sizelimit,
                      timeout ? static_cast<long>(timeout->tv_sec) : -1});
  // Made even when SearchCode is an error, so the caller owes an ldap_msgfree on failure too; the
  // result then has no entries.
  auto* result = new TFakeResult;
  ++FLive;
  if (SearchCode == 0) result->Entries = Entries;
  for (std::size_t i = 0; i < result->Entries.size(); ++i) {
    result->Messages.push_back(std::make_unique<TFakeMessage>(TFakeMessage{result, i}));
  }
  *res = reinterpret_cast<LDAPMessage*>(result);
  return SearchCode;
}

int TFakeLdapApi::Write(const std::string& what, const char* dn, LDAPMod** mods) {
  TFakeWrite write{what, dn ? dn : "", {}};
  for (LDAPMod** m = mods; m && *m; ++m) {
    // The BVALUES bit only tells how values are passed, so it is dropped: LDAP_MOD_REPLACE |
    // LDAP_MOD_BVALUES is recorded as plain LDAP_MOD_REPLACE.
    TLdapModification mod{(*m)->mod_op & ~LDAP_MOD_BVALUES, (*m)->mod_type, {}};
    for (berval** v = (*m)->mod_bvalues; v && *v; ++v) {
      // Built from pointer and length, so binary values with zero bytes are kept whole.
      mod.Values.emplace_back((*v)->bv_val, (*v)->bv_len);
    }
    write.Mods.push_back(std::move(mod));
  }
  Writes.push_back(std::move(write));
  return WriteCode;
}

int TFakeLdapApi::ldap_add_ext_s(LDAP*, const char* dn, LDAPMod** attrs) {
  return Write("add", dn, attrs);
}

int TFakeLdapApi::ldap_add_ext(LDAP*, const char* dn, LDAPMod** attrs, int* msgidp) {
  *msgidp = 7;
  return Write("add async", dn, attrs);
}

int TFakeLdapApi::ldap_modify_ext_s(LDAP*, const char* dn, LDAPMod** mods) {
  return Write("modify", dn, mods);
}

int TFakeLdapApi::ldap_delete_ext_s(LDAP*, const char* dn) { return Write("delete", dn, nullptr); }

LDAPMessage* TFakeLdapApi::ldap_first_entry(LDAP*, LDAPMessage* res) {
  auto* result = reinterpret_cast<TFakeResult*>(res);
  if (result->Messages.empty()) return nullptr;
  return reinterpret_cast<LDAPMessage*>(result->Messages.front().get());
}

LDAPMessage* TFakeLdapApi::ldap_next_entry(LDAP*, LDAPMessage* entry) {
  auto* m = reinterpret_cast<TFakeMessage*>(entry);
  if (m->Index + 1 >= m->Owner->Messages.size()) return nullptr;
  return reinterpret_cast<LDAPMessage*>(m->Owner->Messages[m->Index + 1].get());
}

char* TFakeLdapApi::ldap_get_dn(LDAP*, LDAPMessage* entry) {
  if (NullDN) return nullptr;
  ++FLive;
  return Copy(EntryOf(entry).DN);
}

char* TFakeLdapApi::ldap_first_attribute(LDAP* ld, LDAPMessage* entry, BerElement** ber) {
  // Counts the cursor, which exists even for an entry without attributes. Walking two attributes
  // hands out three blocks: the cursor and two names.
  ++FLive;
  *ber = reinterpret_cast<BerElement*>(new TFakeCursor);
  return ldap_next_attribute(ld, entry, *ber);
}

char* TFakeLdapApi::ldap_next_attribute(LDAP*, LDAPMessage* entry, BerElement* ber) {
  auto* cursor = reinterpret_cast<TFakeCursor*>(ber);
  const TFakeEntry& e = EntryOf(entry);
  if (cursor->Next >= e.Attributes.size()) return nullptr;
  ++FLive;
  return Copy(e.Attributes[cursor->Next++].first);
}

struct berval** TFakeLdapApi::ldap_get_values_len(LDAP*, LDAPMessage* entry, const char* attr) {
  for (const auto& [name, values] : EntryOf(entry).Attributes) {
    if (name != attr) continue;
    // One count covers the array and all its values, as ldap_value_free_len frees them together.
    // An attribute without values still yields a counted array holding just the null end mark.
    ++FLive;
    auto** out = new berval*[values.size() + 1];
    for (std::size_t i = 0; i < values.size(); ++i) {
      out[i] = new berval{static_cast<ber_len_t>(values[i].size()), new char[values[i].size() + 1]};
      std::memcpy(out[i]->bv_val, values[i].data(), values[i].size());
    }
    out[values.size()] = nullptr;
    return out;
  }
  return nullptr;
}

void TFakeLdapApi::ldap_value_free_len(struct berval** vals) {
  if (!vals) return;
  --FLive;
  for (berval** v = vals; *v; ++v) {
    delete[] (*v)->bv_val;
    delete *v;
  }
  delete[] vals;
}

void TFakeLdapApi::ldap_memfree(void* block) {
  if (!block) return;
  --FLive;
  std::free(block);
}

void TFakeLdapApi::ber_free(BerElement* ber, int) {
  if (!ber) return;
  --FLive;
  delete reinterpret_cast<TFakeCursor*>(ber);
}

int TFakeLdapApi::ldap_msgfree(LDAPMessage* res) {
  if (!res) return 0;
  --FLive;
  // Destroys the messages with the result, so entry pointers from this search end here.
  delete reinterpret_cast<TFakeResult*>(res);
  return 0;
}

}  // namespace halyard
