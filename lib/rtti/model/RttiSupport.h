// The small pieces around the class model proper: pragma values, source positions and their
// list by code address, a stack of elements, a scope whose members are packages, the value that
// stands for a package's factory class, and a guard that logs how long an operation took.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "rtti/model/RTTIScope.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

class IRTTIPragma : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("8C5F1E3A-0B7D-4A29-96E4-D2A7B3C1F058");
  static constexpr std::string_view kInterfaceName = "IRTTIPragma";
  virtual std::string Getdirective() = 0;
  virtual TRef<IRTTIElementList> Getpragmas() = 0;
  virtual void Setdirective(const std::string& value) = 0;
  virtual void Setpragmas(const TRef<IRTTIElementList>& value) = 0;
};

// A "[#directive arg, …]" of the source; never constant.
class TRTTIPragma : public TRTTIValue, public virtual IRTTIPragma {
 public:
  explicit TRTTIPragma(const TRef<IRTTIClass>& valueType = nullptr,
                       const std::string& directive = std::string(),
                       const TRef<IRTTIElementList>& pragmas = nullptr);

  std::string Getdirective() override { return Fdirective; }
  TRef<IRTTIElementList> Getpragmas() override { return Fpragmas; }
  void Setdirective(const std::string& value) override { Fdirective = value; }
  void Setpragmas(const TRef<IRTTIElementList>& value) override { Fpragmas = value; }

  void Clear() override;
  std::string Print(TOutputStyle style, bool full, int indent) override;

 private:
  std::string Fdirective;
  TRef<IRTTIElementList> Fpragmas;
};

class TRTTIDebugInfo : public TebInterfacedObject, public virtual IRTTIDebugInfo {
 public:
  TRTTIDebugInfo(const std::string& sourceURI, std::int32_t sourceX, std::int32_t sourceY,
                 std::int32_t tokenLen)
      : FSourceY(sourceY), FSourceURI(sourceURI), FSourceX(sourceX), FTokenLen(tokenLen) {}

  std::int32_t GetAddress() override { return FAddress; }
  std::int32_t GetSourceY() override { return FSourceY; }
  std::string GetSourceURI() override { return FSourceURI; }
  std::int32_t GetSourceX() override { return FSourceX; }
  std::int32_t GetTokenLen() override { return FTokenLen; }
  void SetAddress(std::int32_t value) override { FAddress = value; }
  void SetSourceY(std::int32_t value) override { FSourceY = value; }
  void SetSourceURI(const std::string& value) override { FSourceURI = value; }
  void SetSourceX(std::int32_t value) override { FSourceX = value; }
  void SetTokenLen(std::int32_t value) override { FTokenLen = value; }

 private:
  std::int32_t FAddress = 0;
  std::int32_t FSourceY;
  std::string FSourceURI;
  std::int32_t FSourceX;
  std::int32_t FTokenLen;
};

// The virtual machine's code positions mapped back to the source. Indexes outside the list raise
// EListError "List index out of bounds (%d)".
class IRTTIDebugInfoList : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("4D2A9C70-E5B8-41F3-A06B-9F3C2E7D5A14");
  static constexpr std::string_view kInterfaceName = "IRTTIDebugInfoList";
  virtual int Add(const TRef<IRTTIDebugInfo>& item) = 0;
  virtual void Clear() = 0;
  virtual int Count() = 0;
  virtual void Delete(int index) = 0;
  virtual void Exchange(int index1, int index2) = 0;
  virtual int IndexOf(const TRef<IRTTIDebugInfo>& item) = 0;
  virtual void Insert(int index, const TRef<IRTTIDebugInfo>& item) = 0;
  // The position the item had, -1 when absent.
  virtual int Remove(const TRef<IRTTIDebugInfo>& item) = 0;
  // The first item, in list order, at that code address; null when none is.
  virtual TRef<IRTTIDebugInfo> GetbyAddress(std::int32_t address) = 0;
  virtual TRef<IRTTIDebugInfo> GetItems(int index) = 0;
  virtual void SetItems(int index, const TRef<IRTTIDebugInfo>& value) = 0;
};

class TRTTIDebugInfoList : public TebInterfacedObject, public virtual IRTTIDebugInfoList {
 public:
  int Add(const TRef<IRTTIDebugInfo>& item) override;
  void Clear() override { FItems.clear(); }
  int Count() override { return static_cast<int>(FItems.size()); }
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const TRef<IRTTIDebugInfo>& item) override;
  void Insert(int index, const TRef<IRTTIDebugInfo>& item) override;
  int Remove(const TRef<IRTTIDebugInfo>& item) override;
  TRef<IRTTIDebugInfo> GetbyAddress(std::int32_t address) override;
  TRef<IRTTIDebugInfo> GetItems(int index) override;
  void SetItems(int index, const TRef<IRTTIDebugInfo>& value) override;

 private:
  void CheckIndex(int index) const;
  std::vector<TRef<IRTTIDebugInfo>> FItems;
};

// An element list whose last item is the top. Pop, GetTop and SetTop on an empty stack raise
// EebRTTIException and leave it as it was.
class IRTTIElementStack : public virtual IRTTIElementList {
 public:
  static constexpr TGUID kIID = GUIDLiteral("B7E3105C-2F9A-4D86-8C41-5A0D9E6F2B38");
  static constexpr std::string_view kInterfaceName = "IRTTIElementStack";
  virtual bool Empty() = 0;
  virtual TRef<IRTTIElement> Pop() = 0;
  virtual void Push(const TRef<IRTTIElement>& element) = 0;
  virtual TRef<IRTTIElement> GetTop() = 0;
  virtual void SetTop(const TRef<IRTTIElement>& element) = 0;
};

class TRTTIElementStack : public TRTTIElementList, public virtual IRTTIElementStack {
 public:
  bool Empty() override { return GetCount() == 0; }
  TRef<IRTTIElement> Pop() override;
  void Push(const TRef<IRTTIElement>& element) override { Add(element); }
  TRef<IRTTIElement> GetTop() override;
  void SetTop(const TRef<IRTTIElement>& element) override;
};

// A scope of packages that does not own them; members of another kind are passed over.
class IRTTIPackageList : public virtual IRTTIScope {
 public:
  static constexpr TGUID kIID = GUIDLiteral("61A9D4F2-3C07-4B5E-9E18-F0B6C2A47D93");
  static constexpr std::string_view kInterfaceName = "IRTTIPackageList";
  virtual TRef<IRTTIPackage> FindPackage(const std::string& name) = 0;
  virtual int GetPackageCount() = 0;
  // The index-th package (from 0) among the members; null past the last.
  virtual TRef<IRTTIPackage> GetPackages(int index) = 0;
  // Deletes the member named like the package; nothing when there is none.
  virtual void Remove(const TRef<IRTTIPackage>& package) = 0;
  // Puts the package at the place of the member of its name, else adds it.
  virtual void Replace(const TRef<IRTTIPackage>& package) = 0;
};

// The packages among `members`, and the index-th of them (from 0; null past the last).
int CountPackages(const TRef<IRTTIElementList>& members);
TRef<IRTTIPackage> PackageAt(const TRef<IRTTIElementList>& members, int index);

class TRTTIPackageList : public TRTTIScope, public virtual IRTTIPackageList {
 public:
  TRTTIPackageList() : TRTTIScope(std::string(), false) {}

  TRef<IRTTIPackage> FindPackage(const std::string& name) override;
  int GetPackageCount() override;
  TRef<IRTTIPackage> GetPackages(int index) override;
  void Remove(const TRef<IRTTIPackage>& package) override;
  void Replace(const TRef<IRTTIPackage>& package) override;
  // Lets go of the packages without clearing them: the list does not own them.
  void Clear() override;
};

class IRTTIFactory : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("93F0B6D1-7A4C-4E52-8D27-1C5E8B0A6F49");
  static constexpr std::string_view kInterfaceName = "IRTTIFactory";
};

// Its value type is the class "Factory" visible from the package being compiled.
class TRTTIFactory : public TRTTIValue, public virtual IRTTIFactory {
 public:
  using TRTTIValue::TRTTIValue;
};

// Logs "About to time this operation: <msg>" when made and "<msg> took <seconds> secs" (six
// decimals) when the last reference goes, through the developer trace logger.
class TMethodTimer : public TebInterfacedObject {
 public:
  explicit TMethodTimer(const std::string& msg);
  ~TMethodTimer() override;

 private:
  std::string Fmsg;
  std::chrono::steady_clock::time_point FTime;
};

// A timer for the scope that holds the reference.
TRef<IInterface> StartMethodTimer(const std::string& msg);

}  // namespace halyard
