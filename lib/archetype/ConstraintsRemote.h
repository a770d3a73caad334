// The constraints that point elsewhere: archetypes allowed in a slot, an archetype used here,
// and a node of the same archetype reused here.
#pragma once

#include <string>

#include "archetype/ArchetypeConstraints.h"
#include "core/StringList.h"

namespace halyard {

class TAllowArchetypeData : public TRemoteData {
 public:
  TAllowArchetypeData(IArchetypeCollection* container, TArchetype* archetype);
  const std::string& Excludes() const { return FExcludes; }
  void SetExcludes(const std::string& value) { FExcludes = value; }
  const std::string& Includes() const { return FIncludes; }
  void SetIncludes(const std::string& value) { FIncludes = value; }
  TStringList& SelectArchetype() { return FSelectArchetype; }
  void SetSelectArchetype(const TStringList& value) { FSelectArchetype.Assign(value); }

  // Reading appends the selectable identifiers.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 private:
  std::string FExcludes;
  std::string FIncludes;
  TStringList FSelectArchetype;
};

class TUseArchetypeData : public TRemoteData {
 public:
  TUseArchetypeData(IArchetypeCollection* container, TArchetype* archetype);
  const std::string& ArchetypeID() const { return FArchetypeID; }
  void SetArchetypeID(const std::string& value) { FArchetypeID = value; }
  TStringList& Usages() { return FUsages; }
  void SetUsages(const TStringList& value) { FUsages.Assign(value); }

  // Reading replaces the usages; empty usages are not written.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  std::string FArchetypeID;
  TStringList FUsages;
};

class TUseNodeData : public TRemoteData {
 public:
  TUseNodeData(IArchetypeCollection* container, TArchetype* archetype);
  const std::string& NodePath() const { return FNodePath; }
  void SetNodePath(const std::string& value) { FNodePath = value; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  std::string FNodePath;
};

}  // namespace halyard
