// TRTTIScope: an element that owns other elements by name, and the look-ups of members by name
// and interface, of methods by argument types, and of the scope that holds an element.
#pragma once

#include "rtti/model/RTTIElement.h"

namespace halyard {

// Combines an element with a member list and an ownership flag that decides whether Clear touches
// that list. Callers fill it through AddMember or SetMembers and then search it; the
// visible-member pair gives a second, dense numbering that skips hidden members. That numbering is
// computed afresh on each call, so it shifts when a member is added, sorted or hidden.
class TRTTIScope : public TRTTIElement, public virtual IRTTIScope {
 public:
  explicit TRTTIScope(const std::string& name = std::string(), bool ownsMembers = true);
  ~TRTTIScope() override;

  bool AddMember(const TRef<IRTTIElement>& member) override;
  // Hands out the scope's own list, so elements added through it bypass the duplicate check of
  // AddMember.
  TRef<IRTTIElementList> GetMembers() override { return FMembers; }
  TRef<IRTTIElement> Lookup(const std::string& name, const TInterfaceID& intf) override;
  TRef<IRTTIElement> Find(const std::string& name, const TInterfaceID& intf) override;
  TRef<IRTTIElementList> FindAll(const std::string& name, const TInterfaceID& intf) override;
  TRef<IRTTIClass> FindClass(const std::string& name) override;
  TRef<IRTTIScope> FindContainer(const TRef<IRTTIElement>& element) override;
  TRef<IRTTIMethod> FindMethod(const std::string& name, const TRef<IRTTIElementList>& params) override;
  bool GetOwnsMembers() override { return FOwnsMembers; }
  int GetVisibleCount() override;
  TRef<IRTTIElement> GetVisibleMembers(int index) override;
  TRef<IRTTIElementList> LookupAll(const std::string& name, const TInterfaceID& intf) override;
  void PrepareForMultiThreading() override;
  // Takes effect at the next Clear, including the one run by the destructor.
  void SetOwnsMembers(bool value) override { FOwnsMembers = value; }
  // The previous list is released without being cleared, whatever the ownership flag says.
  void SetMembers(const TRef<IRTTIElementList>& value) override;
  void SortAll() override;
  TRef<IRTTIElementList> GetStatements() override { return FStatements; }
  void SetStatements(const TRef<IRTTIElementList>& value) override { FStatements = value; }

  void Clear() override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  void SetXMLOptions(TXML_Options value) override;
  void WalkClasses(const TRef<IRTTIElementList>& closure) override;
  void SerializeParts(const TRef<IRTTISerializer>& serializer) override;

 private:
  bool FOwnsMembers;
  TRef<IRTTIElementList> FMembers;
  // Null until SetStatements is called, unlike FMembers.
  TRef<IRTTIElementList> FStatements;
};

}  // namespace halyard
