// The drug-database queries of the virtual-table query component: the MIMS tables the messaging
// server serves, and the two readings of their replies that the component makes itself.
#include <array>
#include <utility>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/IVTQGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "hl7client/calls/RxPackIntf.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr std::array<std::pair<TMIMSLookupType, const char*>, 7> kLookupTypeWords = {{
    {TMIMSLookupType::mimsltFullAll, "FULLALL"},
    {TMIMSLookupType::mimsltGeneric, "GENERIC"},
    {TMIMSLookupType::mimsltProductTradeName, "TRADENAME"},
    {TMIMSLookupType::mimsltAbbrevProduct, "ABBREV"},
    {TMIMSLookupType::mimsltAbbrevFormDat, "ABBREV_FORMDAT"},
    {TMIMSLookupType::mimsltScarrowProd, "SCARROW_PROD"},
    {TMIMSLookupType::mimsltScarrowGen, "SCARROW_GEN"},
}};

// The image types the server serves, each with its query name.
constexpr std::array<std::pair<const char*, const char*>, 4> kImageQueries = {{
    {"IMAGE", "MIMS_RETRIEVE_IMAGE"},
    {"CMI", "MIMS_RETRIEVE_CMI_IMAGE"},
    {"CHEM", "MIMS_RETRIEVE_CHEM"},
    {"TABLE", "MIMS_RETRIEVE_TABLE"},
}};

const char* BoolText(bool value) {
  return value ? "True" : "False";
}

std::vector<TVQQCriterion> Values(const TStringList& list) {
  std::vector<TVQQCriterion> criteria;
  for (int item = 0; item < list.Count(); ++item) criteria.emplace_back("", list[item]);
  return criteria;
}

// The file name without its extension (the part from the last "." of the name itself).
std::string WithoutExtension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::size_t slash = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName;
  return fileName.substr(0, dot);
}

}  // namespace

std::string MimsLookupTypeWord(TMIMSLookupType lookupType) {
  for (const auto& [type, word] : kLookupTypeWords)
    if (type == lookupType) return word;
  return "FULLALL";
}

void TdmVQQ::Build_Mims_FullProductInfo_By_MancodeQuery(const std::string& mancode) {
  Build("MIMS_FULLPI_BY_MANCODE_QUERY", {{"", mancode}});
}

void TdmVQQ::BuildMIMSFullProductInformationByProdCodeQuery(const std::string& prodCode) {
  Build("MIMS_FULL_PI_BY_PRODCODE_QUERY", {{"", prodCode}});
}

void TdmVQQ::BuildMIMSProductImageByProdCode(const std::string& prodCode) {
  Build("MIMS_PRODUCT_IMAGE_BY_PRODCODE", {{"", prodCode}});
}

void TdmVQQ::BuildMIMSProductImageforPack(const std::string& prodCode, const std::string& formCode,
                                          const std::string& packCode) {
  Build("MIMS_PRODUCT_IMAGE_FOR_PACK", {{"", prodCode}, {"", formCode}, {"", packCode}});
}

void TdmVQQ::Build_Mims_Drugs_By_TCI_subsection(const std::string& section,
                                                const std::string& subsection) {
  Build("MIMS_LOOKUP_BY_FULL_TCI_SUBSECTION", {{"", section}, {"", subsection}});
}

void TdmVQQ::Build_Mims_Lookup_By_Product_Name(const std::string& prodGenName, bool useSoundex,
                                               TMIMSLookupType lookupType,
                                               std::int32_t maxMatches) {
  std::vector<TVQQCriterion> criteria{{"", prodGenName}, {"", MimsLookupTypeWord(lookupType)}};
  // "SOUNDEX" is always the fourth repetition; the third then stays empty without a maximum.
  if (maxMatches > 0 || useSoundex)
    criteria.emplace_back("", maxMatches > 0 ? std::to_string(maxMatches) : std::string());
  if (useSoundex) criteria.emplace_back("", "SOUNDEX");
  Build("MIMS_LOOKUP_BY_PRODUCT_NAME", criteria);
}

void TdmVQQ::Build_Mims_Lookup_Allergy(const std::string& allergy, const std::string& allergyType,
                                       std::int32_t maxMatches) {
  std::vector<TVQQCriterion> criteria{{"", allergy}, {"", allergyType}};
  if (maxMatches > 0) criteria.emplace_back("", std::to_string(maxMatches));
  Build("MIMS_LOOKUP_ALLERGY", criteria);
}

void TdmVQQ::Build_Mims_Query_Abbrev_Product_By_prodcode(const std::string& prodcode) {
  Build("Mims_Query_Abbrev_Product_By_prodcode_Ex", {{"", prodcode}, {"", "SuppFlagSupport"}});
}

void TdmVQQ::Build_Mims_Query_DataVersion() {
  Build("Mims_Query_DataVersion", {});
}

void TdmVQQ::Build_Mims_Query_AMTVersion() {
  Build("Mims_Query_AMTVersion", {});
}

void TdmVQQ::Build_Mims_Query_CMI_List(const std::string& prodCode, const std::string& formCode) {
  Build("Mims_Query_CMI_List", {{"", prodCode}, {"", formCode}});
}

void TdmVQQ::Build_Mims_Query_CMI(const std::string& cmiCode, const std::string& cmiType) {
  Build("Mims_Query_CMI", {{"", cmiCode}, {"", cmiType}});
}

void TdmVQQ::Build_Mims_Query_Images_by_attributes(const std::string& colour,
                                                   const std::string& firstletters, bool symbol,
                                                   bool number) {
  Build("MIMS_Query_Images_by_attributes",
        {{"", colour}, {"", firstletters}, {"", BoolText(symbol)}, {"", BoolText(number)}});
}

void TdmVQQ::Build_Mims_Query_List_Image_Colours() {
  Build("Mims_Query_List_Image_Colours", {});
}

void TdmVQQ::Build_Mims_Query_Severity_List() {
  Build("Mims_Query_Severity_List", {});
}

void TdmVQQ::Build_Mims_TOC_Query() {
  Build("MIMS_RETRIEVE_TOC", {});
}

void TdmVQQ::Build_Mims_Interaction_Report(const TStringList& prodcodes) {
  Build("MIMS_Interactions", Values(prodcodes));
}

void TdmVQQ::Build_Mims_Interaction_Report(const TRef<IRxPackList>& rxPackList) {
  std::vector<TVQQCriterion> criteria;
  const std::int32_t count = rxPackList ? rxPackList->GetCount() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IRxPack> pack = rxPackList->GetPack(index);
    // A pack without a key cannot be looked up ("PK^EQ^" would match nothing): left out, and
    // the checker names it as not included.
    if (pack && !pack->SourcePrimaryKey().empty())
      criteria.emplace_back(pack->TermType(), pack->SourcePrimaryKey(), "EQ");
  }
  Build("MIMS_Interactions", criteria);
}

void TdmVQQ::Build_Mims_Allergy_Interaction(const TStringList& drugList,
                                            const TStringList& allergyList) {
  std::vector<TVQQCriterion> criteria;
  for (int drug = 0; drug < drugList.Count(); ++drug) criteria.emplace_back("drug", drugList[drug]);
  for (int allergy = 0; allergy < allergyList.Count(); ++allergy)
    criteria.emplace_back("allergy", allergyList[allergy]);
  Build("MIMS_Allergy_Interactions", criteria);
}

void TdmVQQ::Build_Mims_Query_Image(const std::string& imageName, const std::string& imageType) {
  for (const auto& [type, query] : kImageQueries) {
    if (imageType == type) {
      Build(query, {{"", WithoutExtension(imageName)}});
      return;
    }
  }
  NewRequest();
  throw Exception(Format(kUnknownMimsImageType, {imageType}));
}

std::int32_t TdmVQQ::Get_Mims_Lookup_By_Product_Name(std::int32_t& resultCount,
                                                     const std::string& prodGenName,
                                                     bool useSoundex, TMIMSLookupType lookupType,
                                                     std::int32_t maxMatches) {
  Build_Mims_Lookup_By_Product_Name(prodGenName, useSoundex, lookupType, maxMatches);
  Execute(THL7MessageType::mtMASTER, kDefaultServerName);
  resultCount = 0;
  std::int32_t first = 0;
  THL7MsgTranslator& translator = HL7Decoder();
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator.GetSegmentName(index) != "RDT") continue;
    if (resultCount++ == 0) first = index;
  }
  return first;
}

bool TdmVQQ::MapMimsProductCodesToSnomed(TStringList& codesToMap, THL7MessageType messageType) {
  Build("MIMS_PROD_TO_SNOMED", Values(codesToMap));
  try {
    Execute(messageType, kDefaultServerName);
    if (RDTStart() < 1) return false;
    // One row answers every code: field i is the concept of entry i.
    TRef<IRDT> row = GetRDT(RDTStart());
    bool mapped = false;
    for (int entry = 0; entry < codesToMap.Count(); ++entry) {
      const std::string snomedID = row->GetField_Value(entry);
      if (!snomedID.empty()) mapped = true;
      codesToMap.Put(entry, codesToMap[entry] + "=" + snomedID);
    }
    return mapped;
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kMapMimsToSnomedLocation, true);
    return false;
  }
}

}  // namespace halyard
