/*
 * Keeps directory entries in memory and exchanges them with an LDAP server through GetLdapApi. A
 * search turns the library's result messages into ldapEntry objects owned by a ldapentryList, and
 * edits to an entry stay in memory until a ldapConnection sends them. Writes go through
 * TLdapModification lists, built by AddList for a new entry and by LdapDifference for a changed
 * one, which TModArray lays out as the pointer arrays libldap expects. Open must come before the
 * operations that talk to the server, and CheckResult turns a library code other than success into
 * an ELDAP.
 */
#include "Ldap/LdapObjects.h"

#include <ldap.h>

#include <algorithm>
#include <set>

#include "Ldap/LdapFilter.h"
#include "Ldap/uLdapApi.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"

namespace halyard {

namespace {

// Values that differ only in case are equal here, so LdapDifference reports no change between
// "Ann" and "ANN".
bool SameValue(std::string_view a, std::string_view b) { return Utf8SameText(a, b); }

bool HasValue(const std::vector<std::string>& values, std::string_view v) {
  return std::any_of(values.begin(), values.end(),
                     [&](const std::string& x) { return SameValue(x, v); });
}

// The text before the DN's first comma, trimmed; the whole DN when it has none or begins with it.
std::string FirstComponent(const std::string& dn) {
  const auto comma = dn.find(',');
  if (comma == std::string::npos || comma == 0) return dn;
  return Trim(dn.substr(0, comma));
}

// A directory server maintains these attributes itself and normally refuses writes to them, so
// LdapDifference leaves them out.
const char* const kOperationalAttributes[] = {"creatorsName", "modifiersName", "createTimestamp",
                                              "modifyTimestamp"};

bool IsOperational(std::string_view name) {
  return std::any_of(std::begin(kOperationalAttributes), std::end(kOperationalAttributes),
                     [&](const char* x) { return SameText(x, name); });
}

// A request's modification array over the strings of `mods`, which must outlive it.
class TModArray {
 public:
  // Nothing is copied from `mods`: names and values are pointed to, and the vectors here hold only
  // the structures around them. The const_casts are there because libldap declares these fields
  // without const.
  explicit TModArray(const std::vector<TLdapModification>& mods) {
    FValues.reserve(mods.size());
    FBervals.reserve(mods.size());
    FMods.reserve(mods.size());
    for (const TLdapModification& mod : mods) {
      auto& bervals = FBervals.emplace_back();
      for (const std::string& v : mod.Values) {
        bervals.push_back(berval{static_cast<ber_len_t>(v.size()), const_cast<char*>(v.data())});
      }
      auto& pointers = FValues.emplace_back();
      // Addresses are taken only once `bervals` is full, since a growing vector would move its
      // elements. The null at the end tells libldap where the values stop.
      for (berval& b : bervals) pointers.push_back(&b);
      pointers.push_back(nullptr);
      LDAPMod m{};
      // LDAP_MOD_BVALUES makes the library read values with their lengths from mod_bvalues, so
      // binary values with NUL bytes are sent whole.
      m.mod_op = mod.Op | LDAP_MOD_BVALUES;
      m.mod_type = const_cast<char*>(mod.Name.c_str());
      m.mod_bvalues = pointers.data();
      FMods.push_back(m);
    }
    // Done in a second pass, after FMods has its final size, so the pointers stay valid.
    for (LDAPMod& m : FMods) FPointers.push_back(&m);
    FPointers.push_back(nullptr);
  }
  // The array belongs to this object and is valid only while the object lives.
  LDAPMod** Data() { return FPointers.data(); }

 private:
  std::vector<std::vector<berval>> FBervals;
  std::vector<std::vector<berval*>> FValues;
  std::vector<LDAPMod> FMods;
  std::vector<LDAPMod*> FPointers;
};

std::vector<TLdapModification> AddList(const ldapEntry& entry) {
  std::vector<TLdapModification> mods;
  for (int i = 0; i < entry.AttributeCount(); ++i) {
    const ldapAttribute& a = entry.Attributes(i);
    mods.push_back({LDAP_MOD_ADD, a.Name(), a.ValueList()});
  }
  return mods;
}

}  // namespace

// ---- ldapAttribute ----

std::string ldapAttribute::GetValue(int i) const {
  if (i < 0 || i >= Count()) return {};
  return fValues[static_cast<std::size_t>(i)];
}

bool ldapAttribute::getExists(std::string_view v) const { return HasValue(fValues, v); }

void ldapAttribute::DeleteValue(std::string_view v) {
  auto it = std::find_if(fValues.begin(), fValues.end(),
                         [&](const std::string& x) { return SameValue(x, v); });
  if (it != fValues.end()) fValues.erase(it);
}

// ---- ldapentryList ----

ldapentryList::~ldapentryList() = default;

std::string ldapentryList::GetDN(int idx) const {
  if (idx < 0 || idx >= Count()) return {};
  return FItems[static_cast<std::size_t>(idx)].first;
}

ldapEntry* ldapentryList::GetEntry(int idx) const {
  if (idx < 0 || idx >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(idx)].second.get();
}

std::string ldapentryList::GetEntryValue(int idx, const std::string& attribute,
                                         int attributeIndex) const {
  const ldapEntry* entry = GetEntry(idx);
  return entry ? entry->GetAttributeValue(attribute, attributeIndex) : std::string();
}

// Append does not check for repeated DNs, so the list can hold several entries under one DN; the
// first in list order wins.
int ldapentryList::IndexOf(std::string_view dn) const {
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (Utf8SameText(FItems[i].first, dn)) return static_cast<int>(i);
  }
  return -1;
}

ldapEntry* ldapentryList::NewEntry(const std::string& dn) {
  auto entry = std::make_unique<ldapEntry>();
  entry->SetDN(dn);
  return Append(dn, std::move(entry));
}

// The returned pointer stays valid while the list grows, because the vector moves only the owning
// pointers. It ends with ClearAll or with the list itself; after Extract the caller owns the
// entry.
ldapEntry* ldapentryList::Append(const std::string& dn, std::unique_ptr<ldapEntry> entry) {
  FItems.emplace_back(dn, std::move(entry));
  return FItems.back().second.get();
}

// Compares addresses, not DNs, so the very object passed in is taken even when another entry has
// the same DN.
std::unique_ptr<ldapEntry> ldapentryList::Extract(const ldapEntry* entry) {
  if (!entry) return nullptr;
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if (it->second.get() == entry) {
      // Ownership moves out before the erase, which would otherwise destroy the entry.
      std::unique_ptr<ldapEntry> out = std::move(it->second);
      FItems.erase(it);
      return out;
    }
  }
  return nullptr;
}

void ldapentryList::ClearAll() { FItems.clear(); }

// ---- ldapEntry ----

ldapEntry::ldapEntry(const ldapEntry& le) { Assign(le); }

ldapEntry::~ldapEntry() = default;

// Copies children recursively, since copying a child comes back here through the copy constructor.
// This entry keeps its own parent link. `le` must not be a descendant of this entry, because the
// old children are freed before `le` is read.
void ldapEntry::Assign(const ldapEntry& le) {
  // Without this check Clear would empty the source before it is copied.
  if (&le == this) return;
  Clear();
  fChildren.ClearAll();
  fdn = le.fdn;
  for (const auto& a : le.fAttributes) fAttributes.push_back(std::make_unique<ldapAttribute>(*a));
  for (int i = 0; i < le.fChildren.Count(); ++i) {
    auto child = std::make_unique<ldapEntry>(*le.fChildren.GetEntry(i));
    child->fParent = this;
    // The child is filed under the key it had in the source list, which can differ from the
    // child's own DN.
    fChildren.Append(le.fChildren.GetDN(i), std::move(child));
  }
}

void ldapEntry::Clear() {
  fdn.clear();
  fAttributes.clear();
}

void ldapEntry::CheckName(std::string_view name) const {
  // The DN lives in fdn and not among the attributes. An attribute of that name would also come
  // out of AsLDIF as a line that SetAsLDIF reads as the DN.
  if (SameText(name, "DN")) throw ELDAP(kLdapCannotModifyDN);
}

int ldapEntry::IndexOfAttribute(std::string_view name) const {
  for (std::size_t i = 0; i < fAttributes.size(); ++i) {
    if (SameText(fAttributes[i]->Name(), name)) return static_cast<int>(i);
  }
  return -1;
}

void ldapEntry::Add(const std::string& name, std::string value) {
  CheckName(name);
  ldapAttribute* a = GetAttribute(name);
  // An existing attribute is reused whatever the case of `name`, so a name occurs at most once in
  // an entry and keeps its first spelling.
  if (!a) a = fAttributes.emplace_back(std::make_unique<ldapAttribute>(name)).get();
  a->AddValue(std::move(value));
}

void ldapEntry::Add(const std::string& name, const std::vector<std::string>& values) {
  for (const std::string& v : values) Add(name, v);
}

void ldapEntry::AddBytes(const std::string& name, std::string value) {
  Add(name, std::move(value));
}

void ldapEntry::Modify(const std::string& name, std::string value) {
  CheckName(name);
  // Deleting and adding again moves the attribute to the end of the order and gives it the
  // spelling of `name`.
  Delete(name);
  Add(name, std::move(value));
}

void ldapEntry::Modify(const std::string& name, const std::vector<std::string>& values) {
  // Needed for an empty list, where Add would loop over nothing and let the name "DN" pass. With
  // an allowed name an empty list just removes the attribute.
  CheckName(name);
  Delete(name);
  Add(name, values);
}

void ldapEntry::Delete(std::string_view name) {
  const int i = IndexOfAttribute(name);
  if (i >= 0) fAttributes.erase(fAttributes.begin() + i);
}

void ldapEntry::Delete(std::string_view name, std::string_view value) {
  const int i = IndexOfAttribute(name);
  if (i < 0) return;
  fAttributes[static_cast<std::size_t>(i)]->DeleteValue(value);
  // An attribute without values is dropped, so GetAttribute returning null also means that no
  // value is left.
  if (fAttributes[static_cast<std::size_t>(i)]->Count() == 0) {
    fAttributes.erase(fAttributes.begin() + i);
  }
}

ldapAttribute* ldapEntry::GetAttribute(std::string_view name) const {
  const int i = IndexOfAttribute(name);
  return i < 0 ? nullptr : fAttributes[static_cast<std::size_t>(i)].get();
}

std::string ldapEntry::GetAttributeValue(std::string_view name, int idx) const {
  const ldapAttribute* a = GetAttribute(name);
  return a ? a->GetValue(idx) : std::string();
}

bool ldapEntry::GetExists(std::string_view name, std::string_view value) const {
  const ldapAttribute* a = GetAttribute(name);
  return a && a->getExists(value);
}

// The extracted entry is held by a temporary, which destroys it at the end of this statement.
bool ldapEntry::FreeChild(const ldapEntry* ee) { return fChildren.Extract(ee) != nullptr; }

// Tries the forms in turn and takes the first whose attribute is present. A group returns "[cn]"
// even when its cn is empty; for the other forms an empty result falls back to the DN's first
// component.
std::string ldapEntry::NiceName() const {
  std::string result;
  if (GetExists("objectclass", "groupofuniquenames")) {
    result = "[" + GetAttributeValue("cn", 0) + "]";
  } else if (!GetAttributeValue("sn", 0).empty()) {
    // With sn "Lee", personaltitle "Dr" and givenname "Ann" this gives "Lee, Dr Ann".
    result = Trim(GetAttributeValue("sn", 0) + ", " + GetAttributeValue("personaltitle", 0) + " " +
                  GetAttributeValue("givenname", 0));
  } else if (!GetAttributeValue("cn", 0).empty()) {
    result = GetAttributeValue("cn", 0);
  } else if (!GetAttributeValue("ou", 0).empty()) {
    // An entry can have several ou values, and the one named in its own DN is wanted. For a DN
    // starting "ou=Sales," the component is "OU=SALES", so the value "Sales" matches and
    // "Marketing" does not. When several match, the last one is used.
    const std::string component = Utf8UpperCase(FirstComponent(fdn));
    for (const std::string& ou : GetAttribute("ou")->ValueList()) {
      if (component.find(Utf8UpperCase(ou)) != std::string::npos) result = ou;
    }
  }
  if (result.empty()) result = FirstComponent(fdn);
  return result;
}

std::string ldapEntry::AsLDIF() const {
  std::string out = "dn:" + fdn + "\r\n";
  for (const auto& a : fAttributes) {
    for (const std::string& v : a->ValueList()) out += a->Name() + ":" + v + "\r\n";
  }
  return out;
}

// Reads what AsLDIF writes, so nothing is trimmed after the colon and a blank there becomes part
// of the value. A repeated name adds another value, while a repeated "dn" overwrites the earlier
// one.
void ldapEntry::SetAsLDIF(std::string_view text) {
  Clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Steps over the LF of a CR LF pair. In "a:1\r\nb:2" the CR is at 3, so pos becomes 4 and then
    // 5, the start of "b:2".
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++pos;
    const auto colon = line.find(':');
    const bool hasColon = colon != std::string_view::npos;
    // A line without a colon gets an empty name and is kept whole as the value.
    const std::string name(hasColon ? line.substr(0, colon) : std::string_view());
    const std::string value = Utf8Truncate(hasColon ? line.substr(colon + 1) : line, kLdifMaxValue);
    if (SameText(name, "DN")) {
      fdn = value;
    } else {
      Add(name, value);
    }
  }
}

// ---- differences ----

std::vector<TLdapModification> LdapDifference(const ldapEntry& a, const ldapEntry& b) {
  // The set ignores case, so a name held by both entries is handled once, in the spelling of `a`,
  // which is inserted first.
  std::set<std::string, TextLess> names;
  for (const ldapEntry* e : {&a, &b}) {
    for (int i = 0; i < e->AttributeCount(); ++i) {
      const std::string& name = e->Attributes(i).Name();
      if (!IsOperational(name)) names.insert(name);
    }
  }
  std::vector<TLdapModification> mods;
  for (const std::string& name : names) {
    const ldapAttribute* aa = a.GetAttribute(name);
    const ldapAttribute* ba = b.GetAttribute(name);
    const std::vector<std::string> none;
    const std::vector<std::string>& av = aa ? aa->ValueList() : none;
    const std::vector<std::string>& bv = ba ? ba->ValueList() : none;
    std::vector<std::string> onlyA, onlyB;
    for (const std::string& v : av) {
      if (!HasValue(bv, v)) onlyA.push_back(v);
    }
    for (const std::string& v : bv) {
      if (!HasValue(av, v)) onlyB.push_back(v);
    }
    // Values were only gained, so just the new ones are sent: from {x} to {x, y} is an add of {y}.
    // An attribute missing in `a` is added with all its values.
    if (!aa || (onlyA.empty() && !onlyB.empty())) {
      mods.push_back({LDAP_MOD_ADD, name, aa ? onlyB : bv});
    } else if (!ba || (onlyB.empty() && !onlyA.empty())) {
      // The reverse case: from {x, y} to {x} is a delete of {y}, and an attribute missing in `b`
      // is deleted with all the values it had.
      mods.push_back({LDAP_MOD_DELETE, name, ba ? onlyA : av});
    } else if (av.size() == bv.size() && onlyA.empty()) {
      continue;
    } else {
      // Reached when values were both gained and lost, as from {x, y} to {y, z}, or when only the
      // number of duplicates differs, as from {x, x} to {x}. The whole new value list is sent.
      mods.push_back({LDAP_MOD_REPLACE, name, bv});
    }
  }
  return mods;
}

void LdapApplyModifications(ldapEntry& entry, const std::vector<TLdapModification>& mods) {
  for (const TLdapModification& mod : mods) {
    // Replacing is removing the attribute and then adding each value below.
    if (mod.Op == LDAP_MOD_REPLACE) entry.Delete(mod.Name);
    for (const std::string& v : mod.Values) {
      if (mod.Op == LDAP_MOD_DELETE) {
        entry.Delete(mod.Name, v);
      } else {
        entry.Add(mod.Name, v);
      }
    }
  }
}

int LdapScope(std::string_view scope) {
  if (SameText(scope, "base")) return LDAP_SCOPE_BASE;
  if (SameText(scope, "one")) return LDAP_SCOPE_ONELEVEL;
  if (SameText(scope, "sub")) return LDAP_SCOPE_SUBTREE;
  throw Exception(kLdapScopeNotDefined);
}

// ---- ldapConnection ----

ldapConnection::~ldapConnection() {
  // Close raises when the unbind fails, and an exception must not leave a destructor.
  if (!fConn) return;
  try {
    Close();
  } catch (...) {
    fConn = nullptr;
  }
}

// The code and the library's text are separated by a bare CR, which is part of the message format.
void ldapConnection::CheckResult(int code) {
  if (code == LDAP_SUCCESS) return;
  throw ELDAP("ErrorCode #" + std::to_string(code) + "\r" + GetLdapApi().ldap_err2string(code));
}

void ldapConnection::Open(const std::string& hostname, const std::string& bindAs,
                          const std::string& bindPassword, int portNumber) {
  Host = hostname;
  BindPwd = bindPassword;
  Port = portNumber;
  BindDN = bindAs;
  Open();
}

void ldapConnection::Open() {
  TLdapApi& api = GetLdapApi();
  // A session that is still open is closed first, so its handle is not lost when fConn is
  // overwritten.
  if (fConn) Close();
  // A colon in Host means an IPv6 literal, which a URI needs in brackets so that its colons are
  // not taken for the port separator.
  const bool literal6 = Host.find(':') != std::string::npos;
  const std::string uri = "ldap://" + (literal6 ? "[" + Host + "]" : Host) + ":" +
                          std::to_string(Port);
  LDAP* ld = nullptr;
  if (Host.empty() || api.ldap_initialize(&ld, uri.c_str()) != LDAP_SUCCESS || !ld) {
    throw ELDAP(kLdapErrorOpening);
  }
  // Stored before the options are set, so when one of them or the bind is refused, Close, the next
  // Open or the destructor still releases the handle.
  fConn = ld;
  CheckResult(api.ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &LDapVersion));
  // Splits milliseconds into seconds and microseconds: 1500 gives 1 and 500 * 1000 = 500000.
  timeval timeout{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
  CheckResult(api.ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout));
  CheckResult(api.ldap_set_option(ld, LDAP_OPT_TIMEOUT, &timeout));
  // ldap_initialize only prepares the handle, so the connection is made here, where an unreachable
  // server can be told apart from a refused bind.
  if (api.ldap_connect(ld) != LDAP_SUCCESS) {
    fConn = nullptr;
    // The result is ignored so that the opening error is what the caller sees.
    api.ldap_unbind_ext_s(ld);
    throw ELDAP(kLdapErrorOpening);
  }
  Bind();
}

void ldapConnection::Bind() {
  // A DN without a password, or a password without a DN, leads to an anonymous bind with both
  // arguments null.
  const bool named = !BindDN.empty() && !BindPwd.empty();
  CheckResult(GetLdapApi().ldap_simple_bind_s(fConn, named ? BindDN.c_str() : nullptr,
                                              named ? BindPwd.c_str() : nullptr));
}

void ldapConnection::ReBind(const std::string& bindAs, const std::string& bindPassword) {
  // Stored before the check, so a later Open uses the new credentials even when this call raises.
  BindDN = bindAs;
  BindPwd = bindPassword;
  if (!fConn) throw ELDAP(kLdapNoConnection);
  Bind();
}

void ldapConnection::Close() {
  if (!fConn) return;
  LDAP* ld = fConn;
  // Cleared before the unbind, which frees the handle, so that it cannot be used again if
  // CheckResult raises.
  fConn = nullptr;
  CheckResult(GetLdapApi().ldap_unbind_ext_s(ld));
}

void ldapConnection::Search(ldapentryList& results, const std::string& base,
                            const std::string& filter, const std::string& scope) {
  // Checked first, so a wrong scope is reported even when no session is open.
  const int scopeNumber = LdapScope(scope);
  if (!fConn) throw ELDAP(kLdapNoConnection);
  TLdapApi& api = GetLdapApi();
  timeval timeout{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
  LDAPMessage* res = nullptr;
  // The null list asks for all user attributes, and the 0 after it for their values as well as
  // their names.
  const int code = api.ldap_search_ext_s(fConn, base.c_str(), scopeNumber, filter.c_str(),
                                         nullptr, 0, &timeout, SizeLimit, &res);
  // Frees the result on every way out. libldap can hand back a result together with an error code,
  // so this must be in place before CheckResult.
  struct TResultFree {
    TLdapApi& Api;
    LDAPMessage* Res;
    ~TResultFree() {
      if (Res) Api.ldap_msgfree(Res);
    }
  } freeResult{api, res};
  // Going over SizeLimit also gives an error code, so a result cut short there is not read.
  CheckResult(code);
  for (LDAPMessage* e = api.ldap_first_entry(fConn, res); e; e = api.ldap_next_entry(fConn, e)) {
    char* dn = api.ldap_get_dn(fConn, e);
    if (!dn) throw ELDAP(kLdapErrorRetrievingDN);
    ldapEntry* entry = nullptr;
    try {
      entry = results.NewEntry(dn);
    } catch (...) {
      api.ldap_memfree(dn);
      RaiseInPlaceOf(ELDAP(kLdapErrorRetrievingDN));
    }
    api.ldap_memfree(dn);
    BerElement* ber = nullptr;
    for (char* name = api.ldap_first_attribute(fConn, e, &ber); name;
         name = api.ldap_next_attribute(fConn, e, ber)) {
      // Copying the name and freeing it at once leaves only `values` and `ber` to release if
      // adding a value raises.
      const std::string attribute = name;
      api.ldap_memfree(name);
      berval** values = api.ldap_get_values_len(fConn, e, attribute.c_str());
      if (!values) continue;
      try {
        for (berval** v = values; *v; ++v) {
          // The length comes from bv_len, so NUL bytes inside a value are kept.
          entry->AddBytes(attribute, std::string((*v)->bv_val ? (*v)->bv_val : "", (*v)->bv_len));
        }
      } catch (...) {
        api.ldap_value_free_len(values);
        if (ber) api.ber_free(ber, 0);
        throw;
      }
      api.ldap_value_free_len(values);
    }
    // The 0 keeps the buffer, which belongs to the result message and is freed with it.
    if (ber) api.ber_free(ber, 0);
  }
}

void ldapConnection::Search(ldapentryList& results, const ldapAttribute* dns) {
  if (!dns) return;
  ldapentryList scratch;
  for (const std::string& dn : dns->ValueList()) {
    scratch.ClearAll();
    try {
      Search(scratch, dn, "(objectclass=*)", "base");
      if (scratch.Count() == 1) {
        // A deep copy is appended, because `scratch` is emptied before the next DN.
        results.Append(scratch.GetDN(0), std::make_unique<ldapEntry>(*scratch.GetEntry(0)));
      }
    } catch (const std::exception&) {
      PassOnOutOfMemory();
      // An entry that cannot be read is left out; the next DN is read.
    }
  }
}

void ldapConnection::Fill(ldapEntry& entry) {
  // Copied first, because Clear empties the DN. If the search raises, the entry keeps its DN and
  // children but has no attributes.
  const std::string dn = entry.DN();
  entry.Clear();
  entry.SetDN(dn);
  ldapentryList scratch;
  Search(scratch, dn, "(objectclass=*)", "base");
  // Assign takes the DN as the server spells it and drops the children, since entries read by
  // Search have none.
  if (scratch.Count() == 1) entry.Assign(*scratch.GetEntry(0));
}

std::string ldapConnection::UidToDN(const std::string& uid, const std::string& base) {
  if (!fConn) throw ELDAP(kLdapErrorOpening);
  // The session stays anonymous afterwards; BindDN and BindPwd are untouched, and the next Open
  // binds with them again.
  CheckResult(GetLdapApi().ldap_simple_bind_s(fConn, nullptr, nullptr));
  ldapentryList scratch;
  // Escaping makes a uid such as "a*" match literally, as "(uid=a\2a)". When several entries
  // match, the first one's DN is returned.
  Search(scratch, base, "(uid=" + LdapEscapeFilterValue(uid) + ")", "sub");
  if (scratch.Count() == 0) throw ELDAP(kLdapUidNotFound);
  return scratch.GetDN(0);
}

void ldapConnection::AddSync(const ldapEntry& entry) {
  if (!fConn) throw ELDAP(kLdapNoConnection);
  // `mods` must stay alive until the call returns, because `p` only points into it.
  const std::vector<TLdapModification> mods = AddList(entry);
  TModArray p(mods);
  CheckResult(GetLdapApi().ldap_add_ext_s(fConn, entry.DN().c_str(), p.Data()));
}

void ldapConnection::Add(const ldapEntry& entry) {
  if (!fConn) throw ELDAP(kLdapNoConnection);
  const std::vector<TLdapModification> mods = AddList(entry);
  TModArray p(mods);
  int msgid = 0;
  // CheckResult sees only whether the request was sent; the server's answer to `msgid` is not read
  // here.
  CheckResult(GetLdapApi().ldap_add_ext(fConn, entry.DN().c_str(), p.Data(), &msgid));
}

void ldapConnection::Modify(ldapEntry& entry, const ldapEntry& newEntry) {
  // The request goes to the DN of `entry`; the DN of `newEntry` plays no part. Without differences
  // nothing is sent and no session is needed.
  const std::vector<TLdapModification> mods = LdapDifference(entry, newEntry);
  if (!mods.empty()) {
    if (!fConn) throw ELDAP(kLdapNoConnection);
    TModArray p(mods);
    CheckResult(GetLdapApi().ldap_modify_ext_s(fConn, entry.DN().c_str(), p.Data()));
  }
  // Runs only after the server has accepted the change, since CheckResult raises otherwise.
  LdapApplyModifications(entry, mods);
}

void ldapConnection::Delete(const std::string& dn) {
  if (!fConn) throw ELDAP(kLdapNoConnection);
  CheckResult(GetLdapApi().ldap_delete_ext_s(fConn, dn.c_str()));
}

}  // namespace halyard
