// The value objects of the repository client: index items and the index XML, contents, and
// the GLIF names over a tabular reply.
#include "XML/LibxmlDocument.h"
#include "XML/LibxmlNode.h"
#include "archetype/QDArchetypeManagerClasses.h"
#include "cds/repository/DSObjectRepository.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7UtilCompare.h"

namespace halyard {
namespace {

[[noreturn]] void DSIndexOutOfBounds(std::int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Decimal text as a number; -1 when it is none (hexadecimal forms included).
std::int32_t DSNumberOrMinusOne(const std::string& text) {
  const std::size_t digits = text.find_first_not_of(" +-");
  if (digits == std::string::npos || text.find_first_not_of("0123456789", digits) != std::string::npos)
    return -1;
  int value = -1;
  return TryStrToInt(text, value) ? value : -1;
}

// The text after the first ":" of an instance id, "" without one.
std::string DSAfterColon(const std::string& instanceID) {
  const std::size_t colon = instanceID.find(':');
  return colon == std::string::npos ? std::string() : instanceID.substr(colon + 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Index items

TRef<IHL7CE> TIndexItem::GetCode() {
  const std::string identifier = GetContentIdentifier();
  return identifier.empty() ? nullptr : TextToCE(identifier);
}

std::string TIndexItem::GetContentIdentifier() { return DSAfterColon(FInstanceID); }

std::string TIndexItem::GetContentType() {
  return FInstanceID.substr(0, FInstanceID.find(':'));
}

bool TIndexItem::MatchesCE(const std::string& contentType, const TRef<IHL7CE>& ce) {
  if (!ce) return false;
  return FInstanceID ==
         contentType + ":" + ce->GetIdentifier() + "^^" + ce->GetNameOfCodingSystem();
}

// ---------------------------------------------------------------------------------------------
// Contents

TRef<IDSContent> DSObjectRepository::TContentList::ContentByID(const std::string& id) {
  for (const TRef<IDSContent>& content : FList)
    if (content->GetID() == id) return content;
  return nullptr;
}

std::string DSObjectRepository::TContentList::ContentByIDEx(std::int32_t id) {
  TRef<IDSContent> content = ContentByID(std::to_string(id));
  return content ? content->GetContent() : std::string();
}

TRef<IDSContent> DSObjectRepository::TContentList::GetContent(std::int32_t index) {
  if (index < 0 || index >= Count()) DSIndexOutOfBounds(index);
  return FList[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Index lists

TRef<IDSIndexItem> TIndexList::Item(std::int32_t index) {
  if (index < 0 || index >= Count()) DSIndexOutOfBounds(index);
  return FList[static_cast<std::size_t>(index)];
}

void TIndexList::Delete(std::int32_t index) {
  if (index < 0 || index >= Count()) DSIndexOutOfBounds(index);
  FList.erase(FList.begin() + index);
}

std::int32_t TIndexList::IndexOfItem(const TRef<IHL7CE>& ce) {
  for (std::int32_t index = 0; index < Count(); ++index)
    if (FList[static_cast<std::size_t>(index)]->MatchesCE(FContentType, ce)) return index;
  return -1;
}

TRef<IDSContentList> TIndexList::Content() {
  if (!FDSContentList) {
    TStringList ids;
    for (const TRef<IDSIndexItem>& item : FList) ids.Add(std::to_string(item->GetServerID()));
    FDSContentList = CreateDSRepository()->RetrieveContentByIDs(ids);
  }
  return FDSContentList;
}

std::string TIndexList::ContentByCE(const TRef<IHL7CE>& ce) {
  const std::int32_t position = IndexOfItem(ce);
  if (position < 0) return {};
  return Content()->ContentByIDEx(FList[static_cast<std::size_t>(position)]->GetServerID());
}

void TIndexList::FilteronCEList(const TRef<IHL7CEList>& ceList) {
  for (std::int32_t index = Count() - 1; index >= 0; --index) {
    TRef<IHL7CE> code = TextToCE(DSAfterColon(FList[static_cast<std::size_t>(index)]->GetInstanceID()));
    if (!code || !ceList || !CEInList(code, ceList)) Delete(index);
  }
}

void TIndexList::LoadFromXML(const std::string& xml, bool keysOnly) {
  const std::string rootName = ReadRepositoryIndexXML(
      xml, [&](ILibxmlNode&, ILibxmlNode& element, bool searchList) {
        TRef<TIndexItem> item = MakeRef<TIndexItem>();
        item->SetServerID(DSNumberOrMinusOne(element.GetAttributeByName("db_key")));
        if (!keysOnly) {
          item->SetInstanceID(element.GetAttributeByName(searchList ? "archetypeID" : "id"));
          item->SetTitle(element.GetAttributeByName("title"));
          item->SetVersion(element.GetAttributeByName("version"));
          item->SetRevision(element.GetAttributeByName("revision"));
          item->SetPurpose(element.GetAttributeByName("purpose"));
          item->SetKeywords(RepositoryIndexKeywords(element));
        }
        FList.push_back(item);
      });
  if (rootName.empty()) return;
  FContentType = UpperCase(rootName.size() > 4 ? rootName.substr(0, rootName.size() - 4)
                                               : std::string());
}

// ---------------------------------------------------------------------------------------------
// GLIF names

std::int32_t TGLIFNames::Count() { return FRDTAdaptor ? FRDTAdaptor->GetRowCount() : 0; }

TRef<IGLIFFile> TGLIFNames::GetItem(std::int32_t index) {
  if (index < 0 || index >= Count()) DSIndexOutOfBounds(index);
  TRef<IRDT> rdt = FRDTAdaptor->GetRDT(index);
  const auto column = [&](std::int32_t at) {
    return at < rdt->GetField_Count() ? rdt->GetField_Value(at) : std::string();
  };
  return TGLIFile::CreateValued(column(0), column(1), DSNumberOrMinusOne(column(2)),
                                DSNumberOrMinusOne(column(3)));
}

}  // namespace halyard
