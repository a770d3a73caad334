// Drug-database reply doubles for the drug page's tests: each interface with every operation
// answering nothing, for a fake to override what it shows. None counts references; the fake
// deriving from them does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "html/seams/MimsDisplayDataIntf.h"
// The lists returned (as none) by the stubs: a returned TRef<> needs its type complete.
#include "medication/UMIMSSeverity.h"
#include "medication/ebMIMS.h"

namespace halyard {

// Every column empty.
class TStubMimsProductRecord : public virtual IMims_AB_PRODDAT {
 public:
  // The braces build an empty std::string, so a caller can measure or compare any column without a
  // null check. A fake overrides just the columns its case shows; the remaining ones stay blank
  // and cannot add text to the expected page.
  std::string prodcode() override { return {}; }
  std::string product() override { return {}; }
  std::string section() override { return {}; }
  std::string subsection() override { return {}; }
  std::string pc() override { return {}; }
  std::string p_text() override { return {}; }
  std::string cmpcode() override { return {}; }
  std::string dis() override { return {}; }
  std::string cmi() override { return {}; }
  std::string use() override { return {}; }
  std::string ci() override { return {}; }
  std::string pr() override { return {}; }
  std::string ar() override { return {}; }
  std::string ir() override { return {}; }
  std::string wa() override { return {}; }
  std::string manpage() override { return {}; }
  std::string xref() override { return {}; }
  std::string sportcode() override { return {}; }
  std::string s11() override { return {}; }
  std::string prodsort() override { return {}; }
  std::string mancode() override { return {}; }
  std::string deleted() override { return {}; }
  std::string SnomedExpression() override { return {}; }
  std::string tfproduct() override { return {}; }
  std::string boxedWarning() override { return {}; }
};

// No rows, every index 0.
class TStubMimsAbbreviatedDrug : public virtual IMESSAGE_MIMS_ABBREV_DRUG {
 public:
  // A null row goes with a count of 0: code that loops up to the count does not ask for it. A fake
  // that returns a row here therefore has to override the matching count as well, or such a loop
  // will pass it by.
  TRef<IMims_AB_CMPDAT> GetCMPDAT() override { return nullptr; }
  TRef<IMims_Product_Lookup_Results> GetAbbrevDrug() override { return nullptr; }
  std::int32_t GetAbbrevDrug_Count() override { return 0; }
  // With no rows, 0 is merely the resting value and not the position of a row, so the count has to
  // be looked at first.
  std::int32_t GetAbbrevDrug_Index() override { return 0; }
  TRef<IMims_AB_ACTIVECOMPOSITION> GetACTIVECOMPOSITION() override { return nullptr; }
  std::int32_t GetACTIVECOMPOSITION_Count() override { return 0; }
  std::int32_t GetACTIVECOMPOSITION_Index() override { return 0; }
  // CMPDAT, FOODDAT, SPORTDAT and TGPDAT have a count but no index to move, so a fake needs just
  // the row and the count for them.
  std::int32_t GetCMPDAT_Count() override { return 0; }
  TRef<IMims_AB_EQUIVDAT> GetEQUIVDAT() override { return nullptr; }
  std::int32_t GetEQUIVDAT_Count() override { return 0; }
  std::int32_t GetEQUIVDAT_Index() override { return 0; }
  TRef<IMims_AB_FOODDAT> GetFOODDAT() override { return nullptr; }
  std::int32_t GetFOODDAT_Count() override { return 0; }
  TRef<IMims_AB_FORMDAT> GetFORMDAT() override { return nullptr; }
  std::int32_t GetFORMDAT_Count() override { return 0; }
  std::int32_t GetFORMDAT_Index() override { return 0; }
  TRef<IMims_AB_GENDAT> GetGENDAT() override { return nullptr; }
  std::int32_t GetGENDAT_Count() override { return 0; }
  std::int32_t GetGENDAT_Index() override { return 0; }
  TRef<IMIMS_PregnancyText> GetGENPREG() override { return nullptr; }
  std::int32_t GetGENPREG_Count() override { return 0; }
  std::int32_t GetGENPREG_Index() override { return 0; }
  TRef<IMims_AB_INDDAT> GetINDDAT() override { return nullptr; }
  std::int32_t GetINDDAT_Count() override { return 0; }
  std::int32_t GetINDDAT_Index() override { return 0; }
  TRef<IMims_AB_PACKDAT> GetPACKDAT() override { return nullptr; }
  std::int32_t GetPACKDAT_Count() override { return 0; }
  std::int32_t GetPACKDAT_Index() override { return 0; }
  TRef<IMims_AB_PPSDAT> GetPPSDAT() override { return nullptr; }
  std::int32_t GetPPSDAT_Count() override { return 0; }
  std::int32_t GetPPSDAT_Index() override { return 0; }
  // The place to hand out a record derived from TStubMimsProductRecord, together with a count of
  // at least 1.
  TRef<IMims_AB_PRODDAT> GetPRODDAT() override { return nullptr; }
  std::int32_t GetPRODDAT_Count() override { return 0; }
  std::int32_t GetPRODDAT_Index() override { return 0; }
  TRef<IMims_AB_SPORTDAT> GetSPORTDAT() override { return nullptr; }
  std::int32_t GetSPORTDAT_Count() override { return 0; }
  TRef<IMims_StreamlinedAuthority> GetStreamlinedAuthority() override { return nullptr; }
  std::int32_t GetStreamlinedAuthority_Count() override { return 0; }
  std::int32_t GetStreamlinedAuthority_Index() override { return 0; }
  TRef<IMims_AB_TGPDAT> GetTGPDAT() override { return nullptr; }
  std::int32_t GetTGPDAT_Count() override { return 0; }
  // The new position is dropped, so after a call with 2 the getter still answers 0. A fake with
  // several rows has to override the setter, the index getter and the row getter together and let
  // them share one field; with the setter alone, a caller that steps through the rows would keep
  // reading the same one.
  void SetAbbrevDrug_Index(std::int32_t) override {}
  void SetACTIVECOMPOSITION_Index(std::int32_t) override {}
  void SetEQUIVDAT_Index(std::int32_t) override {}
  void SetFORMDAT_Index(std::int32_t) override {}
  void SetGENDAT_Index(std::int32_t) override {}
  void SetGENPREG_Index(std::int32_t) override {}
  void SetINDDAT_Index(std::int32_t) override {}
  void SetPACKDAT_Index(std::int32_t) override {}
  void SetPPSDAT_Index(std::int32_t) override {}
  void SetPRODDAT_Index(std::int32_t) override {}
  void SetStreamlinedAuthority_Index(std::int32_t) override {}
};

// An empty document.
class TStubMimsCMI : public virtual IMIMS_CMI {
 public:
  std::string GetCMICode() override { return {}; }
  std::string GetCMIType() override { return {}; }
  // Returned by value, so the caller gets its own vector and cannot change the document through
  // it.
  std::vector<std::uint8_t> GetSource() override { return {}; }
  void SetCMICode(const std::string&) override {}
  void SetCMIType(const std::string&) override {}
  // The bytes are not kept: GetSource stays empty after this call, and a fake that needs a round
  // trip has to store them.
  void SetSource(const std::vector<std::uint8_t>&) override {}
};

// A reply without views; loading does nothing.
class TStubMimsAccess : public virtual IMIMS_ACCESS {
 public:
  std::int32_t GetMessageIndex() override { return 0; }
  // The view getters here all give null, so a caller has to test a view before using it. A fake
  // for one kind of reply overrides that single getter and leaves the others as they are.
  TRef<IMESSAGE_MIMS_FULL_DRUG> GetMIMS_FULL_DRUG() override { return nullptr; }
  TRef<IMIMS_CMIList> GetMIMS_CMIList() override { return nullptr; }
  TRef<IMIMS_CMI> GetMIMS_CMI() override { return nullptr; }
  // The type here is IMIMS_ABBREV_DRUG, not the IMESSAGE_MIMS_ABBREV_DRUG that
  // TStubMimsAbbreviatedDrug implements.
  TRef<IMIMS_ABBREV_DRUG> GetMIMS_ABBREV_DRUG() override { return nullptr; }
  TRef<IMims_Image> GetMIMS_IMAGE() override { return nullptr; }
  TRef<IMESSAGE_MIMS_DRUG_IMAGES> GetMIMS_DRUG_IMAGE() override { return nullptr; }
  TRef<IMims_Header> GetMims_Header() override { return nullptr; }
  std::int32_t GetMims_Header_Count() override { return 0; }
  TRef<IMESSAGE_MIMS_MANIDDAT_LIST> GetMIMS_MANIDDAT_LIST() override { return nullptr; }
  TRef<IMIMSSeverityList> GetMIMS_SeverityList() override { return nullptr; }
  // Agrees with the null views above; a fake that supplies an abbreviated or full drug view has to
  // turn the matching answer to true for callers that ask for the kind first.
  bool IsMIMS_ABBREV_DRUG_Message() override { return false; }
  bool IsMIMS_FULL_DRUG_Message() override { return false; }
  // Both overloads are needed. A fake that overrides just one of them hides the other from calls
  // made through the fake's own type, though calls through the interface still reach it.
  void LoadMimsMessage(const std::string&) override {}
  // The stream is not read, so its position is the same after the call.
  void LoadMimsMessage(TStream&, const std::string&) override {}
  // Zero messages go with the index of 0 above, so a loop over the messages ends before its first
  // pass.
  std::int32_t MessageCount() override { return 0; }
  TRef<IMESSAGE_MIMS_DRUG_RESULT> MIMS_DRUG_RESULTS() override { return nullptr; }
  TRef<IMESSAGE_MIMS_TOC> MIMS_TOC() override { return nullptr; }
  void SetMessageIndex(std::int32_t) override {}
};

}  // namespace halyard
