/*
 * Builds a summary of an archetype, either from a node of an index or from a loaded archetype.
 * Both factories pass through the one constructor, which copies the keywords and puts a default CE
 * in place of a null service ID. Numbers held as text go through ArchetypeIntegerOr, so unreadable
 * ones become 0 instead of raising.
 */
#include "archetype/QDArchetypeInfo.h"

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeDescription.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

int ArchetypeIntegerOr(const std::string& text, int fallback) {
  int value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

// The keyword list is copied, so the caller's list may go away afterwards; a null list stays null.
TQDArchetypeInfo::TQDArchetypeInfo(std::string archetypeID, std::string containingFile,
                                   const TStringList* keywords, std::string purpose, int version,
                                   int revision, TRef<IHL7CE> universalServiceID)
    : FArchetypeID(std::move(archetypeID)),
      FContainingFile(std::move(containingFile)),
      FKeywords(keywords ? std::make_unique<TStringList>(*keywords) : nullptr),
      FPurpose(std::move(purpose)),
      FRevision(revision),
      FUniversalServiceID(universalServiceID ? std::move(universalServiceID)
                                             : TRef<IHL7CE>(MakeRef<TDefaultCE>())),
      FVersion(version) {}

TQDArchetypeInfo::~TQDArchetypeInfo() = default;

// A null node is accepted and gives empty texts with version and revision 0. Keywords and service
// ID are not taken from the node: the keywords stay null and the service ID becomes the default
// CE.
TRef<IQDArchetypeInfo> TQDArchetypeInfo::CreateFromIndexNode(const TXMLNode* node,
                                                             const std::string& fileName) {
  const auto attribute = [node](const char* name) {
    return node ? node->GetAttributeByName(name) : std::string();
  };
  return TRef<IQDArchetypeInfo>(MakeRef<TQDArchetypeInfo>(
      attribute("archetypeID"), fileName, nullptr, attribute("purpose"),
      ArchetypeIntegerOr(attribute("version"), 0), ArchetypeIntegerOr(attribute("revision"), 0),
      nullptr));
}

// The version is passed on as a number, but the revision is text: "3" gives 3, and "draft" gives
// 0.
TRef<IQDArchetypeInfo> TQDArchetypeInfo::CreateValued(TArchetype& archetype,
                                                      const std::string& containingFile) {
  TDescription& description = archetype.Description();
  return TRef<IQDArchetypeInfo>(MakeRef<TQDArchetypeInfo>(
      archetype.ArchetypeID(), containingFile, &description.Keywords(),
      description.EnglishDescription().DisplayString(), description.Version(),
      ArchetypeIntegerOr(description.Revision(), 0), description.UniversalServiceID().asHL7CE()));
}

TRef<IHL7CE> TQDArchetypeInfo::UniversalServiceID() { return FUniversalServiceID; }

void TQDArchetypeInfo::SetUniversalServiceID(const TRef<IHL7CE>& value) {
  FUniversalServiceID = value;
}

}  // namespace halyard
