// An ordered list of pairs of an HL7 HD value and a text, such as the sending facility and the
// control id of each message being tracked.
#pragma once

#include <cstdint>
#include <string>

#include "collections/HDValue.h"
#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

// Pairs of (HD, text) kept in the order they were added.
class IHDStringPairList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{A0D1BEB0-6B96-47C3-AB8F-ADECBDD7CD7B}";
  virtual TRef<IHL7HD> GetHD(std::int32_t index) = 0;
  virtual std::string GetStringValue(std::int32_t index) = 0;
  virtual void Clear() = 0;
  virtual void Delete(std::int32_t index) = 0;
  // Appends a copy of `hd` with `text`; returns the new pair's index. A null HD fails an
  // assertion.
  virtual std::int32_t Add(const TRef<IHL7HD>& hd, const std::string& text) = 0;
  // First index whose text equals `text` exactly and whose HD is SameHD as `hd`, or -1.
  virtual std::int32_t IndexOf(const TRef<IHL7HD>& hd, const std::string& text) = 0;
  virtual std::int32_t GetCount() = 0;
  // First index whose text equals `text` exactly and whose namespace ID equals `nameSpace`,
  // exactly or ignoring ASCII case; -1 when none.
  virtual std::int32_t IndexOfFirstHDComponent(const std::string& nameSpace,
                                               const std::string& text, bool caseSensitive) = 0;
  std::int32_t Count() { return GetCount(); }
};

// The pair list as two lists of equal length: entry i of one belongs to entry i of the other.
class THDStringPairList : public TebInterfacedObject, public virtual IHDStringPairList {
 public:
  THDStringPairList();
  ~THDStringPairList() override;

  TRef<IHL7HD> GetHD(std::int32_t index) override;
  std::string GetStringValue(std::int32_t index) override;
  void Clear() override;
  void Delete(std::int32_t index) override;
  std::int32_t Add(const TRef<IHL7HD>& hd, const std::string& text) override;
  std::int32_t IndexOf(const TRef<IHL7HD>& hd, const std::string& text) override;
  std::int32_t GetCount() override;
  std::int32_t IndexOfFirstHDComponent(const std::string& nameSpace, const std::string& text,
                                       bool caseSensitive) override;

 private:
  TRef<IHL7HDList> FHDList;
  TStringList FStringList;
};

}  // namespace halyard
