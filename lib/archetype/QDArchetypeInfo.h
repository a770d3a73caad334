// A read-only summary of one archetype: identifier, version, revision, purpose, keywords, the
// universal service identifier and the file that holds it. Made from an archetype, from an
// element of the archetype search index, or from plain values.
#pragma once

#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class IHL7CE;
class TArchetype;
class TXMLNode;

// {E703B567-0DB3-44D9-B99C-17D44F7C39F5}
class IQDArchetypeInfo : public virtual IInterface {
 public:
  // Null for a summary read from an index element.
  virtual const TStringList* Keywords() = 0;
  virtual std::string ArchetypeID() = 0;
  virtual std::string ContainingFile() = 0;
  virtual std::string Purpose() = 0;
  virtual int Revision() = 0;
  virtual TRef<IHL7CE> UniversalServiceID() = 0;
  virtual int Version() = 0;
  virtual void SetUniversalServiceID(const TRef<IHL7CE>& value) = 0;
};

class TQDArchetypeInfo : public TebInterfacedObject, public virtual IQDArchetypeInfo {
 public:
  // Plain values; `keywords` null gives a summary without a keyword list, `universalServiceID`
  // null a new empty coded element. The coded element is kept, not copied.
  TQDArchetypeInfo(std::string archetypeID, std::string containingFile,
                   const TStringList* keywords, std::string purpose, int version, int revision,
                   TRef<IHL7CE> universalServiceID);
  ~TQDArchetypeInfo() override;

  // From an "archetype" element of the search index: "archetypeID", "version", "revision" (0
  // when absent or no integer), "purpose"; no keyword list.
  static TRef<IQDArchetypeInfo> CreateFromIndexNode(const TXMLNode* node,
                                                    const std::string& fileName);
  // From an archetype: its description's keywords, version, revision (0 when no integer), the
  // English purpose and the universal service identifier as a new coded element.
  static TRef<IQDArchetypeInfo> CreateValued(TArchetype& archetype,
                                             const std::string& containingFile = {});

  const TStringList* Keywords() override { return FKeywords.get(); }
  std::string ArchetypeID() override { return FArchetypeID; }
  std::string ContainingFile() override { return FContainingFile; }
  std::string Purpose() override { return FPurpose; }
  int Revision() override { return FRevision; }
  TRef<IHL7CE> UniversalServiceID() override;
  int Version() override { return FVersion; }
  void SetUniversalServiceID(const TRef<IHL7CE>& value) override;

 private:
  std::string FArchetypeID;
  std::string FContainingFile;
  std::unique_ptr<TStringList> FKeywords;
  std::string FPurpose;
  int FRevision = 0;
  TRef<IHL7CE> FUniversalServiceID;
  int FVersion = 0;
};

// The whole text as a decimal integer (an optional sign, digits, nothing else); `fallback`
// otherwise.
int ArchetypeIntegerOr(const std::string& text, int fallback);

}  // namespace halyard
