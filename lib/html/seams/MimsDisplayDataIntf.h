// The drug-database display kept in a results store and shown by the drug page: one product's
// information in one of four views (abbreviated, full, the list of consumer medicine information
// documents, one such document), with the reader of drug-database replies whose views it shows.
// The drug-database client implements it; the results inbox only reads and switches it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/DrugRecordsGen.h"

namespace halyard {

class TStream;
class IMIMS_CMIList;
class IMIMSSeverityList;

// One consumer medicine information document: its code, its type ("pdf" or "html") and its
// bytes.
class IMIMS_CMI : public virtual IInterface {
 public:
  virtual std::string GetCMICode() = 0;
  virtual std::string GetCMIType() = 0;
  virtual std::vector<std::uint8_t> GetSource() = 0;
  virtual void SetCMICode(const std::string& value) = 0;
  virtual void SetCMIType(const std::string& value) = 0;
  virtual void SetSource(const std::vector<std::uint8_t>& value) = 0;
};

// A product record of the drug database.
using IMIMS_PRODDAT = IMims_AB_PRODDAT;

// The top-level product look-up rows of a reply.
class IMESSAGE_MIMS_DRUG_RESULT : public virtual IInterface {
 public:
  virtual std::int32_t GetDrugIndex() = 0;
  virtual TRef<IMims_Product_Lookup_Results> GetDrug_Result() = 0;
  virtual std::int32_t GetDrug_Result_Count() = 0;
  virtual void SetDrugIndex(std::int32_t value) = 0;
};

// The table of contents: sections and the subsections of the current section.
class IMESSAGE_MIMS_TOC : public virtual IInterface {
 public:
  virtual TRef<IMims_SECTMAN> GetTOC_SECTMAN() = 0;
  virtual std::int32_t GetTOC_SECTMAN_Count() = 0;
  virtual std::int32_t GetTOC_SECTMAN_Index() = 0;
  virtual TRef<IMims_SUBMAN> GetTOC_SUBMAN() = 0;
  virtual std::int32_t GetTOC_SUBMAN_Count() = 0;
  virtual std::int32_t GetTOC_SUBMAN_Index() = 0;
  virtual void SetTOC_SECTMAN_Index(std::int32_t value) = 0;
  virtual void SetTOC_SUBMAN_Index(std::int32_t value) = 0;
};

// The top-level drug images of a reply.
class IMESSAGE_MIMS_DRUG_IMAGES : public virtual IInterface {
 public:
  virtual TRef<IMims_DrugImage> GetDrug_Image() = 0;
  virtual std::int32_t GetDrug_Image_Count() = 0;
  virtual std::int32_t GetDrug_Image_Index() = 0;
  virtual void SetDrug_Image_Index(std::int32_t value) = 0;
};

// The image colour and identification list.
class IMESSAGE_MIMS_MANIDDAT_LIST : public virtual IInterface {
 public:
  virtual TRef<IMims_MANIDDAT> GetMANIDDAT() = 0;
  virtual std::int32_t GetMANIDDAT_Count() = 0;
  virtual std::int32_t GetMANIDDAT_Index() = 0;
  virtual void SetMANIDDAT_Index(std::int32_t value) = 0;
};

// The full product information: products (MANXXDAT) with their monograph rows.
class IMESSAGE_MIMS_FULL_DRUG : public virtual IInterface {
 public:
  virtual TRef<IMims_CMPMAN> GetCMPMAN() = 0;
  virtual TRef<IMims_Product_Lookup_Results> GetAbbrevDrug() = 0;
  virtual std::int32_t GetAbbrevDrug_Count() = 0;
  virtual std::int32_t GetAbbrevDrug_Index() = 0;
  virtual std::int32_t GetCMPMAN_Count() = 0;
  virtual TRef<IMims_DrugImage> GetDrug_Image() = 0;
  virtual std::int32_t GetDrug_Image_Count() = 0;
  virtual std::int32_t GetDrug_Image_Index() = 0;
  virtual TRef<IMims_GENMAN> GetGENMAN() = 0;
  virtual std::int32_t GetGENMAN_Count() = 0;
  virtual std::int32_t GetGENMAN_Index() = 0;
  virtual TRef<IMims_MANBMDAT> GetMANBMDAT() = 0;
  virtual std::int32_t GetMANBMDAT_Count() = 0;
  virtual std::int32_t GetMANBMDAT_Index() = 0;
  virtual TRef<IMims_MANIDDAT> GetMANIDDAT() = 0;
  virtual std::int32_t GetMANIDDAT_Count() = 0;
  virtual std::int32_t GetMANIDDAT_Index() = 0;
  virtual TRef<IMims_MANXXDAT> GetMANXXDAT() = 0;
  virtual std::int32_t GetMANXXDAT_Count() = 0;
  virtual std::int32_t GetMANXXDAT_Index() = 0;
  virtual TRef<IMims_SECTMAN> GetSECTMAN() = 0;
  virtual std::int32_t GetSECTMAN_Count() = 0;
  virtual TRef<IMims_SUBMAN> GetSUBMAN() = 0;
  virtual std::int32_t GetSUBMAN_Count() = 0;
  virtual void SetAbbrevDrug_Index(std::int32_t value) = 0;
  virtual void SetDrug_Image_Index(std::int32_t value) = 0;
  virtual void SetGENMAN_Index(std::int32_t value) = 0;
  virtual void SetMANBMDAT_Index(std::int32_t value) = 0;
  virtual void SetMANIDDAT_Index(std::int32_t value) = 0;
  virtual void SetMANXXDAT_Index(std::int32_t value) = 0;
};

// The abbreviated product information: products (PRODDAT), their forms and the forms' packs.
class IMESSAGE_MIMS_ABBREV_DRUG : public virtual IInterface {
 public:
  virtual TRef<IMims_AB_CMPDAT> GetCMPDAT() = 0;
  virtual TRef<IMims_Product_Lookup_Results> GetAbbrevDrug() = 0;
  virtual std::int32_t GetAbbrevDrug_Count() = 0;
  virtual std::int32_t GetAbbrevDrug_Index() = 0;
  virtual TRef<IMims_AB_ACTIVECOMPOSITION> GetACTIVECOMPOSITION() = 0;
  virtual std::int32_t GetACTIVECOMPOSITION_Count() = 0;
  virtual std::int32_t GetACTIVECOMPOSITION_Index() = 0;
  virtual std::int32_t GetCMPDAT_Count() = 0;
  virtual TRef<IMims_AB_EQUIVDAT> GetEQUIVDAT() = 0;
  virtual std::int32_t GetEQUIVDAT_Count() = 0;
  virtual std::int32_t GetEQUIVDAT_Index() = 0;
  virtual TRef<IMims_AB_FOODDAT> GetFOODDAT() = 0;
  virtual std::int32_t GetFOODDAT_Count() = 0;
  virtual TRef<IMims_AB_FORMDAT> GetFORMDAT() = 0;
  virtual std::int32_t GetFORMDAT_Count() = 0;
  virtual std::int32_t GetFORMDAT_Index() = 0;
  // Null when the address names no row.
  virtual TRef<IMims_AB_GENDAT> GetGENDAT() = 0;
  virtual std::int32_t GetGENDAT_Count() = 0;
  virtual std::int32_t GetGENDAT_Index() = 0;
  // Null when the address names no row.
  virtual TRef<IMIMS_PregnancyText> GetGENPREG() = 0;
  virtual std::int32_t GetGENPREG_Count() = 0;
  virtual std::int32_t GetGENPREG_Index() = 0;
  virtual TRef<IMims_AB_INDDAT> GetINDDAT() = 0;
  virtual std::int32_t GetINDDAT_Count() = 0;
  virtual std::int32_t GetINDDAT_Index() = 0;
  virtual TRef<IMims_AB_PACKDAT> GetPACKDAT() = 0;
  virtual std::int32_t GetPACKDAT_Count() = 0;
  virtual std::int32_t GetPACKDAT_Index() = 0;
  virtual TRef<IMims_AB_PPSDAT> GetPPSDAT() = 0;
  virtual std::int32_t GetPPSDAT_Count() = 0;
  virtual std::int32_t GetPPSDAT_Index() = 0;
  virtual TRef<IMims_AB_PRODDAT> GetPRODDAT() = 0;
  virtual std::int32_t GetPRODDAT_Count() = 0;
  virtual std::int32_t GetPRODDAT_Index() = 0;
  virtual TRef<IMims_AB_SPORTDAT> GetSPORTDAT() = 0;
  virtual std::int32_t GetSPORTDAT_Count() = 0;
  virtual TRef<IMims_StreamlinedAuthority> GetStreamlinedAuthority() = 0;
  virtual std::int32_t GetStreamlinedAuthority_Count() = 0;
  virtual std::int32_t GetStreamlinedAuthority_Index() = 0;
  virtual TRef<IMims_AB_TGPDAT> GetTGPDAT() = 0;
  virtual std::int32_t GetTGPDAT_Count() = 0;
  virtual void SetAbbrevDrug_Index(std::int32_t value) = 0;
  virtual void SetACTIVECOMPOSITION_Index(std::int32_t value) = 0;
  virtual void SetEQUIVDAT_Index(std::int32_t value) = 0;
  virtual void SetFORMDAT_Index(std::int32_t value) = 0;
  virtual void SetGENDAT_Index(std::int32_t value) = 0;
  virtual void SetGENPREG_Index(std::int32_t value) = 0;
  virtual void SetINDDAT_Index(std::int32_t value) = 0;
  virtual void SetPACKDAT_Index(std::int32_t value) = 0;
  virtual void SetPPSDAT_Index(std::int32_t value) = 0;
  virtual void SetPRODDAT_Index(std::int32_t value) = 0;
  virtual void SetStreamlinedAuthority_Index(std::int32_t value) = 0;
};

// The abbreviated product message, under the name the drug page knows it by.
using IMIMS_ABBREV_DRUG = IMESSAGE_MIMS_ABBREV_DRUG;

// One drug-database reply, read message by message (lib/medication's CreateMimsAccess).
class IMIMS_ACCESS : public virtual IInterface {
 public:
  virtual std::int32_t GetMessageIndex() = 0;
  virtual TRef<IMESSAGE_MIMS_FULL_DRUG> GetMIMS_FULL_DRUG() = 0;
  virtual TRef<IMIMS_CMIList> GetMIMS_CMIList() = 0;
  virtual TRef<IMIMS_CMI> GetMIMS_CMI() = 0;
  virtual TRef<IMIMS_ABBREV_DRUG> GetMIMS_ABBREV_DRUG() = 0;
  virtual TRef<IMims_Image> GetMIMS_IMAGE() = 0;
  virtual TRef<IMESSAGE_MIMS_DRUG_IMAGES> GetMIMS_DRUG_IMAGE() = 0;
  virtual TRef<IMims_Header> GetMims_Header() = 0;
  virtual std::int32_t GetMims_Header_Count() = 0;
  virtual TRef<IMESSAGE_MIMS_MANIDDAT_LIST> GetMIMS_MANIDDAT_LIST() = 0;
  virtual TRef<IMIMSSeverityList> GetMIMS_SeverityList() = 0;
  virtual bool IsMIMS_ABBREV_DRUG_Message() = 0;
  virtual bool IsMIMS_FULL_DRUG_Message() = 0;
  virtual void LoadMimsMessage(const std::string& msg) = 0;
  // An empty encoding leaves the character set to the message loader.
  virtual void LoadMimsMessage(TStream& stream, const std::string& encoding) = 0;
  virtual std::int32_t MessageCount() = 0;
  virtual TRef<IMESSAGE_MIMS_DRUG_RESULT> MIMS_DRUG_RESULTS() = 0;
  virtual TRef<IMESSAGE_MIMS_TOC> MIMS_TOC() = 0;
  virtual void SetMessageIndex(std::int32_t value) = 0;
};

// A drug display; it also answers IDisplayData with the kind dtMIMS.
class IMimsDisplayData : public virtual IInterface {
 public:
  // What the results store files the display under: the manufacturer code of the display or
  // of its product (empty when it has none), the product code, the name the inbox lists.
  virtual std::string GetManufacturerCode() = 0;
  virtual std::string GetProductCode() = 0;
  virtual std::string GetName() = 0;

  // The holders of the four views; null where the view has not been fetched.
  virtual TRef<IMIMS_ACCESS> GetProductAccess() = 0;
  virtual TRef<IMIMS_ACCESS> GetFullAccess() = 0;
  virtual TRef<IMIMS_ACCESS> GetCMIListAccess() = 0;
  virtual TRef<IMIMS_ACCESS> GetCMIAccess() = 0;
  virtual std::string GetActiveProdCode() = 0;
  virtual std::string GetCMICode() = 0;
  virtual std::string GetTitle() = 0;

  // The view: "full" is the full product information.
  virtual void SetView(const std::string& name) = 0;
  virtual void ShowBrief(const std::string& prodCode) = 0;
  virtual void ShowCMIList(const std::string& prodCode) = 0;
  virtual void ShowCMI(const std::string& prodCode, const std::string& cmiCode,
                       const std::string& cmiType, const std::string& hint) = 0;
  virtual bool IsFullView() = 0;
  virtual bool IsCMIListView() = 0;
  virtual bool IsCMIView() = 0;
};

// Fetches the PDF of a consumer medicine information document from the drug database on the
// server "DEFAULT": true with a rewound stream of its bytes when the reply holds the document of
// that code, else false and no stream.
using TCMIDocumentFetcher =
    std::function<bool(const std::string& cmiCode, std::unique_ptr<TStream>& stream)>;

// The installed fetcher; false without one.
bool FetchCMIDocument(const std::string& cmiCode, std::unique_ptr<TStream>& stream);
// Installs the drug-database client's fetcher (an empty function removes it).
void SetCMIDocumentFetcher(TCMIDocumentFetcher fetcher);

}  // namespace halyard
