// The LDAP objects: a connection that opens a session, binds and searches; entries whose
// attributes are held in memory; lists of entries keyed by DN; and the operations that write
// entries back (add, modify by difference, delete). Values are kept as the server's bytes; a text
// attribute's value is its UTF-8 text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ldap/LdapExceptions.h"

struct ldap;

namespace halyard {

// Exact texts of the failures.
inline constexpr const char* kLdapCannotModifyDN = "Cannot Modify DN of Entry";
inline constexpr const char* kLdapErrorOpening = "Error Opening Connection to Server";
inline constexpr const char* kLdapNoConnection = "No Exisiting Connection to Server";
inline constexpr const char* kLdapUidNotFound = "UID not found";
inline constexpr const char* kLdapErrorRetrievingDN = "Error Retrieving DN for entry";
inline constexpr const char* kLdapScopeNotDefined = "ldapConnection.Search: iAScope is not defined";
// Longest value AsLDIF reads, in characters.
inline constexpr std::size_t kLdifMaxValue = 32000;

// One attribute: its name as the server or the caller spelled it and its values in arrival
// order (duplicates kept). Value look-ups ignore case.
class ldapAttribute {
 public:
  explicit ldapAttribute(std::string name) : fName(std::move(name)) {}

  const std::string& Name() const { return fName; }
  const std::vector<std::string>& ValueList() const { return fValues; }
  int Count() const { return static_cast<int>(fValues.size()); }
  // Value `i`; empty when `i` is out of range.
  std::string GetValue(int i) const;
  // Whether `v` is one of the values.
  bool getExists(std::string_view v) const;
  void AddValue(std::string v) { fValues.push_back(std::move(v)); }
  // Removes the first value equal to `v`, when there is one.
  void DeleteValue(std::string_view v);

 private:
  std::string fName;
  std::vector<std::string> fValues;
};

class ldapEntry;

// An ordered list of (DN, entry) pairs that owns its entries; look-up by DN ignores case.
class ldapentryList {
 public:
  ldapentryList() = default;
  ~ldapentryList();
  ldapentryList(const ldapentryList&) = delete;
  ldapentryList& operator=(const ldapentryList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Empty or null when `idx` is out of range.
  std::string GetDN(int idx) const;
  ldapEntry* GetEntry(int idx) const;
  std::string GetEntryValue(int idx, const std::string& attribute, int attributeIndex) const;
  // The first entry under `dn` (case ignored), or -1.
  int IndexOf(std::string_view dn) const;
  // A new empty entry whose DN is `dn`, appended under `dn`.
  ldapEntry* NewEntry(const std::string& dn);
  // Appends `entry` under `dn`.
  ldapEntry* Append(const std::string& dn, std::unique_ptr<ldapEntry> entry);
  // Takes `entry` out of the list and hands it back; null when it is not in the list.
  std::unique_ptr<ldapEntry> Extract(const ldapEntry* entry);
  // Frees every entry and empties the list.
  void ClearAll();

 private:
  std::vector<std::pair<std::string, std::unique_ptr<ldapEntry>>> FItems;
};

// One directory entry: its DN, its attributes in insertion order (names compared without regard
// to case) and its child entries.
class ldapEntry {
 public:
  ldapEntry() = default;
  // A deep copy of `le`.
  ldapEntry(const ldapEntry& le);
  ~ldapEntry();
  ldapEntry& operator=(const ldapEntry&) = delete;

  const std::string& DN() const { return fdn; }
  void SetDN(std::string dn) { fdn = std::move(dn); }
  ldapentryList& Children() { return fChildren; }
  const ldapentryList& Children() const { return fChildren; }
  ldapEntry* Parent() const { return fParent; }
  int AttributeCount() const { return static_cast<int>(fAttributes.size()); }
  const ldapAttribute& Attributes(int index) const { return *fAttributes.at(index); }

  // Clear, then a deep copy of `le`'s DN, attributes and children.
  void Assign(const ldapEntry& le);
  // Empties the DN and the attributes (the children stay).
  void Clear();

  // Append values to attribute `name`, made when absent. The name "DN" in any case raises ELDAP
  // "Cannot Modify DN of Entry". Values are bytes; AddBytes is Add for binary values.
  void Add(const std::string& name, std::string value);
  void Add(const std::string& name, const std::vector<std::string>& values);
  void AddBytes(const std::string& name, std::string value);
  // Replace attribute `name` by the value or values.
  void Modify(const std::string& name, std::string value);
  void Modify(const std::string& name, const std::vector<std::string>& values);
  // Remove attribute `name`; nothing when absent.
  void Delete(std::string_view name);
  // Remove `value` from attribute `name`, and the attribute when no value is left.
  void Delete(std::string_view name, std::string_view value);

  ldapAttribute* GetAttribute(std::string_view name) const;
  std::string GetAttributeValue(std::string_view name, int idx) const;
  bool GetExists(std::string_view name, std::string_view value) const;

  // Frees `ee` when it is one of the children.
  bool FreeChild(const ldapEntry* ee);

  // A display name: "[cn]" for a group of unique names, "sn, personaltitle givenname", cn, the
  // matching ou or the DN's first component.
  std::string NiceName() const;
  // "dn:" + DN + CR LF, then "name:value" + CR LF for every value; no base64, no folding.
  std::string AsLDIF() const;
  // Clears the entry and reads "name:value" lines (CR LF, CR or LF); values are cut at 32000
  // characters; "dn" sets the DN.
  void SetAsLDIF(std::string_view text);

 private:
  friend class ldapentryList;
  void CheckName(std::string_view name) const;
  int IndexOfAttribute(std::string_view name) const;

  std::string fdn;
  ldapEntry* fParent = nullptr;
  std::vector<std::unique_ptr<ldapAttribute>> fAttributes;
  ldapentryList fChildren;
};

// One session with a directory server. Closed when made; Open opens and binds it. Every search
// is bounded by SizeLimit entries and TimeoutMs (also the network time-out of the connection).
class ldapConnection {
 public:
  ldapConnection() = default;
  ~ldapConnection();
  ldapConnection(const ldapConnection&) = delete;
  ldapConnection& operator=(const ldapConnection&) = delete;

  std::string Host;
  int Port = 389;
  std::string BindDN;
  std::string BaseDN;  // kept for callers; no operation reads it
  std::string BindPwd;
  int LDapVersion = 3;
  int TimeoutMs = 30000;
  int SizeLimit = 500;

  bool Active() const { return fConn != nullptr; }

  // Stores the settings, then Open().
  void Open(const std::string& hostname, const std::string& bindAs,
            const std::string& bindPassword, int portNumber);
  // Opens a session to Host:Port and binds as BindDN with BindPwd when both are given, otherwise
  // anonymously. Raises ELDAP "Error Opening Connection to Server" when no connection comes up,
  // and "ErrorCode #<code>" CR <text> for a refused option or bind.
  void Open();
  void ReBind(const std::string& bindAs, const std::string& bindPassword);
  void Close();

  // Searches from `base` with `filter` in `scope` ("base", "one" or "sub", any case) and appends
  // the entries found to `results`; a failed search appends nothing.
  void Search(ldapentryList& results, const std::string& base, const std::string& filter,
              const std::string& scope);
  // Reads the entries whose DNs are the values of `dns`; a DN that fails is skipped.
  void Search(ldapentryList& results, const ldapAttribute* dns);
  // Reads `entry` again from the server by its DN.
  void Fill(ldapEntry& entry);
  // The DN of the first entry under `base` whose uid is `uid` (binds anonymously first).
  std::string UidToDN(const std::string& uid, const std::string& base);

  void AddSync(const ldapEntry& entry);
  // Sends the add without waiting for the answer; raises when it cannot be sent.
  void Add(const ldapEntry& entry);
  // Sends the difference from `entry` to `newEntry` as one modify request, then brings `entry` in
  // line; a refused change leaves `entry` as it was.
  void Modify(ldapEntry& entry, const ldapEntry& newEntry);
  void Delete(const std::string& dn);
  void Delete(const ldapEntry& entry) { Delete(entry.DN()); }

  // Raises ELDAP "ErrorCode #<code>" CR <library text> for a code other than 0.
  static void CheckResult(int code);

 private:
  void Bind();

  ::ldap* fConn = nullptr;
};

// The scope number of a scope text: "base" 0, "one" 1, "sub" 2 (any case); otherwise raises
// Exception "ldapConnection.Search: iAScope is not defined".
int LdapScope(std::string_view scope);

// The modifications that turn `a` into `b`, as (operation, attribute name, values), attributes in
// the order of their names without regard to case; operations 0 add, 1 delete, 2 replace.
struct TLdapModification {
  int Op = 0;
  std::string Name;
  std::vector<std::string> Values;
};
std::vector<TLdapModification> LdapDifference(const ldapEntry& a, const ldapEntry& b);
// Applies `mods` to `entry` in memory.
void LdapApplyModifications(ldapEntry& entry, const std::vector<TLdapModification>& mods);

}  // namespace halyard
