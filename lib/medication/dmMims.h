// The reply reader's data module: one reply in a message container, its rows read into a tree by
// the structure map "MIMS", the views over that tree and the lists built from the rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/ebInterface.h"
#include "hl7/model/HL7AggregatedObject.h"
#include "html/seams/MimsDisplayDataIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/ebMIMS.h"

namespace halyard {

// Keeps one loaded reply and hands out its rows as typed records, found by position. The handler
// owns the message container, the structure map, the views and the lists; a view's own state is
// just its indexes, and it reaches the rows through its handler. A caller loads a reply, asks for
// a view, sets an index and then reads the row, which may be null. An index keeps its value
// between calls, so all holders of the same view share one position and should set it before they
// read.
class THL7Combo;
class THL7Map;
class TStream;
class TStringList;
class TdmMimsHandler;

// The map texts the reader gives its structure map (the reply layouts "TBR_Q01" and "MIMS").
const TStringList& MimsMapTemplates();

// An index kept as decimal text: unset it addresses as 0, and reading it back raises
// EConvertError.
class TMimsIndex {
 public:
  // Leaving out the start gives the unset state, where Address() is 0 but Get() raises. A start of
  // 0 gives the same address and a Get() that returns 0, so the two differ just for code that
  // reads the index back. The constructor is explicit, so a bare number cannot turn into an index
  // by accident.
  explicit TMimsIndex(std::optional<std::int32_t> start = std::nullopt);
  std::int32_t Get() const;
  void Set(std::int32_t value);
  // The index an address uses.
  std::int32_t Address() const;
  // Goes through Address() and not Get(), so an unset index yields "0" here instead of raising. An
  // index set to 7 yields "7".
  std::string Text() const { return std::to_string(Address()); }

 private:
  std::string FText;
};

// Leads a view from its controller interface back to the concrete handler. The inheritance is
// virtual so that a class reaching IInterface by several virtual paths still has a single
// IInterface part.
class IMimsHandler : public virtual IInterface {
 public:
  // The pointer carries no count of its own, so it is good just as long as the handler lives.
  virtual TdmMimsHandler* GetObject() = 0;
};

// The base of the views: a part of the handler that counts with it.
class TMimsMessage : public TAggregatedObject {
 public:
  // The views inherit this constructor, so a view is made from its controller alone and takes its
  // other state from member defaults or from Initialise(). That hook is a separate step because a
  // virtual call made in this constructor would reach the base version and not the view's.
  explicit TMimsMessage(IMimsHandler* controller);
  // Gives a view the handler's public members, such as Record and Count. The result is a plain
  // reference and adds no count.
  TdmMimsHandler& Handler() const;
  // The hook a view fills its state in after it is made.
  virtual void Initialise() {}
};

// Steps through drug image rows with one index: set it, then read the row. The index starts unset,
// so GetDrug_Image_Index() raises EConvertError until a value is set, although an address made
// from it already uses 0.
class TMimsMsg_DrugImage : public TMimsMessage, public virtual IMESSAGE_MIMS_DRUG_IMAGES {
 public:
  using TMimsMessage::TMimsMessage;
  TRef<IMims_DrugImage> GetDrug_Image() override;
  std::int32_t GetDrug_Image_Count() override;
  std::int32_t GetDrug_Image_Index() override { return FImageIndex.Get(); }
  void SetDrug_Image_Index(std::int32_t value) override { FImageIndex.Set(value); }

 private:
  TMimsIndex FImageIndex;
};

// Same pattern for MANIDDAT rows. Its index is separate from the one TMims_Msg_FullProduct keeps
// for the same kind of row, so stepping through one view leaves the other where it was.
class TMimsMsg_MANIDDAT_List : public TMimsMessage, public virtual IMESSAGE_MIMS_MANIDDAT_LIST {
 public:
  using TMimsMessage::TMimsMessage;
  TRef<IMims_MANIDDAT> GetMANIDDAT() override;
  std::int32_t GetMANIDDAT_Count() override;
  std::int32_t GetMANIDDAT_Index() override { return FMANIDDATIndex.Get(); }
  void SetMANIDDAT_Index(std::int32_t value) override { FMANIDDATIndex.Set(value); }

 private:
  TMimsIndex FMANIDDATIndex;
};

// The full product's rows. Six kinds of row have an index that the caller moves; CMPMAN, SECTMAN
// and SUBMAN have a count and a getter but no index, so a caller can test for them but cannot step
// through them here.
class TMims_Msg_FullProduct : public TMimsMessage, public virtual IMESSAGE_MIMS_FULL_DRUG {
 public:
  using TMimsMessage::TMimsMessage;
  TRef<IMims_CMPMAN> GetCMPMAN() override;
  TRef<IMims_Product_Lookup_Results> GetAbbrevDrug() override;
  std::int32_t GetAbbrevDrug_Count() override;
  // Raises until SetAbbrevDrug_Index has been called, since the field starts unset; the other
  // index getters of this view behave the same way.
  std::int32_t GetAbbrevDrug_Index() override { return FAbbrevDrug_Index.Get(); }
  std::int32_t GetCMPMAN_Count() override;
  TRef<IMims_DrugImage> GetDrug_Image() override;
  std::int32_t GetDrug_Image_Count() override;
  std::int32_t GetDrug_Image_Index() override { return FDrug_Image_Index.Get(); }
  TRef<IMims_GENMAN> GetGENMAN() override;
  std::int32_t GetGENMAN_Count() override;
  std::int32_t GetGENMAN_Index() override { return FGENMAN_INDEX.Get(); }
  TRef<IMims_MANBMDAT> GetMANBMDAT() override;
  std::int32_t GetMANBMDAT_Count() override;
  std::int32_t GetMANBMDAT_Index() override { return FMANBMDAT_Index.Get(); }
  TRef<IMims_MANIDDAT> GetMANIDDAT() override;
  std::int32_t GetMANIDDAT_Count() override;
  std::int32_t GetMANIDDAT_Index() override { return FMANIDDAT_Index.Get(); }
  TRef<IMims_MANXXDAT> GetMANXXDAT() override;
  std::int32_t GetMANXXDAT_Count() override;
  std::int32_t GetMANXXDAT_Index() override { return FMANXXDAT_Index.Get(); }
  TRef<IMims_SECTMAN> GetSECTMAN() override;
  std::int32_t GetSECTMAN_Count() override;
  TRef<IMims_SUBMAN> GetSUBMAN() override;
  std::int32_t GetSUBMAN_Count() override;
  void SetAbbrevDrug_Index(std::int32_t value) override { FAbbrevDrug_Index.Set(value); }
  void SetDrug_Image_Index(std::int32_t value) override { FDrug_Image_Index.Set(value); }
  void SetGENMAN_Index(std::int32_t value) override { FGENMAN_INDEX.Set(value); }
  void SetMANBMDAT_Index(std::int32_t value) override { FMANBMDAT_Index.Set(value); }
  void SetMANIDDAT_Index(std::int32_t value) override { FMANIDDAT_Index.Set(value); }
  void SetMANXXDAT_Index(std::int32_t value) override { FMANXXDAT_Index.Set(value); }

 private:
  std::string Product() const;

  // These indexes have no start value. Code that saves an index, moves it and puts it back must
  // allow for the first read raising; giving them a start of 0, as TMims_Msg_AbbrevProduct does,
  // would change that behaviour.
  TMimsIndex FAbbrevDrug_Index;
  TMimsIndex FDrug_Image_Index;
  TMimsIndex FGENMAN_INDEX;
  TMimsIndex FMANBMDAT_Index;
  TMimsIndex FMANIDDAT_Index;
  TMimsIndex FMANXXDAT_Index;
};

// The abbreviated product's rows, with eleven indexes that move independently: setting one stores
// a number in its own field and leaves the others alone. Nested loops over different kinds of row,
// such as packs within forms, can therefore run on one view, while two nested loops over the same
// kind would disturb each other.
class TMims_Msg_AbbrevProduct : public TMimsMessage, public virtual IMESSAGE_MIMS_ABBREV_DRUG {
 public:
  using TMimsMessage::TMimsMessage;
  TRef<IMims_AB_CMPDAT> GetCMPDAT() override;
  TRef<IMims_Product_Lookup_Results> GetAbbrevDrug() override;
  std::int32_t GetAbbrevDrug_Count() override;
  std::int32_t GetAbbrevDrug_Index() override { return FAbbrevDrug_Index.Get(); }
  TRef<IMims_AB_ACTIVECOMPOSITION> GetACTIVECOMPOSITION() override;
  std::int32_t GetACTIVECOMPOSITION_Count() override;
  std::int32_t GetACTIVECOMPOSITION_Index() override { return FACTIVECOMPOSITION_Index.Get(); }
  // CMPDAT has no index, and neither have FOODDAT, SPORTDAT and TGPDAT; their counts serve to tell
  // whether there is a row to read.
  std::int32_t GetCMPDAT_Count() override;
  TRef<IMims_AB_EQUIVDAT> GetEQUIVDAT() override;
  std::int32_t GetEQUIVDAT_Count() override;
  std::int32_t GetEQUIVDAT_Index() override { return FEQUIVDAT_Index.Get(); }
  TRef<IMims_AB_FOODDAT> GetFOODDAT() override;
  std::int32_t GetFOODDAT_Count() override;
  TRef<IMims_AB_FORMDAT> GetFORMDAT() override;
  std::int32_t GetFORMDAT_Count() override;
  std::int32_t GetFORMDAT_Index() override { return FFORMDAT_Index.Get(); }
  TRef<IMims_AB_GENDAT> GetGENDAT() override;
  std::int32_t GetGENDAT_Count() override;
  std::int32_t GetGENDAT_Index() override { return FGENDAT_Index.Get(); }
  TRef<IMIMS_PregnancyText> GetGENPREG() override;
  std::int32_t GetGENPREG_Count() override;
  std::int32_t GetGENPREG_Index() override { return FGENPREG_Index.Get(); }
  TRef<IMims_AB_INDDAT> GetINDDAT() override;
  std::int32_t GetINDDAT_Count() override;
  std::int32_t GetINDDAT_Index() override { return FINDDAT_Index.Get(); }
  TRef<IMims_AB_PACKDAT> GetPACKDAT() override;
  std::int32_t GetPACKDAT_Count() override;
  std::int32_t GetPACKDAT_Index() override { return FPACKDAT_Index.Get(); }
  TRef<IMims_AB_PPSDAT> GetPPSDAT() override;
  std::int32_t GetPPSDAT_Count() override;
  std::int32_t GetPPSDAT_Index() override { return FPPSDAT_Index.Get(); }
  TRef<IMims_AB_PRODDAT> GetPRODDAT() override;
  std::int32_t GetPRODDAT_Count() override;
  std::int32_t GetPRODDAT_Index() override { return FPRODDAT_Index.Get(); }
  TRef<IMims_AB_SPORTDAT> GetSPORTDAT() override;
  std::int32_t GetSPORTDAT_Count() override;
  TRef<IMims_StreamlinedAuthority> GetStreamlinedAuthority() override;
  std::int32_t GetStreamlinedAuthority_Count() override;
  std::int32_t GetStreamlinedAuthority_Index() override {
    return FStreamlinedAuthority_Index.Get();
  }
  TRef<IMims_AB_TGPDAT> GetTGPDAT() override;
  std::int32_t GetTGPDAT_Count() override;
  void SetAbbrevDrug_Index(std::int32_t value) override { FAbbrevDrug_Index.Set(value); }
  void SetACTIVECOMPOSITION_Index(std::int32_t value) override {
    FACTIVECOMPOSITION_Index.Set(value);
  }
  void SetEQUIVDAT_Index(std::int32_t value) override { FEQUIVDAT_Index.Set(value); }
  void SetFORMDAT_Index(std::int32_t value) override { FFORMDAT_Index.Set(value); }
  void SetGENDAT_Index(std::int32_t value) override { FGENDAT_Index.Set(value); }
  void SetGENPREG_Index(std::int32_t value) override { FGENPREG_Index.Set(value); }
  void SetINDDAT_Index(std::int32_t value) override { FINDDAT_Index.Set(value); }
  void SetPACKDAT_Index(std::int32_t value) override { FPACKDAT_Index.Set(value); }
  void SetPPSDAT_Index(std::int32_t value) override { FPPSDAT_Index.Set(value); }
  void SetPRODDAT_Index(std::int32_t value) override { FPRODDAT_Index.Set(value); }
  void SetStreamlinedAuthority_Index(std::int32_t value) override {
    FStreamlinedAuthority_Index.Set(value);
  }

 private:
  std::string Product() const;
  std::string Form() const;
  std::string Pack() const;

  // Starting at 0 and not unset lets a caller read an index, or the first row, before setting
  // anything. A new index in this view needs the {0} too, or its getter would raise on first use.
  TMimsIndex FAbbrevDrug_Index{0};
  TMimsIndex FEQUIVDAT_Index{0};
  TMimsIndex FFORMDAT_Index{0};
  TMimsIndex FGENDAT_Index{0};
  TMimsIndex FGENPREG_Index{0};
  TMimsIndex FINDDAT_Index{0};
  TMimsIndex FPACKDAT_Index{0};
  TMimsIndex FPPSDAT_Index{0};
  TMimsIndex FPRODDAT_Index{0};
  TMimsIndex FACTIVECOMPOSITION_Index{0};
  TMimsIndex FStreamlinedAuthority_Index{0};
};

// Serves as the entry point and also implements the drug result and table of contents interfaces
// itself, so their indexes are fields here and not in a view. The remaining views are separate
// objects that the handler owns.
class TdmMimsHandler : public TebInterfacedObject,
                       public virtual IMIMS_ACCESS,
                       public virtual IMimsHandler,
                       public virtual IMESSAGE_MIMS_DRUG_RESULT,
                       public virtual IMESSAGE_MIMS_TOC {
 public:
  TdmMimsHandler();
  // Declared here without a body because THL7Combo and THL7Map are only forward-declared: deleting
  // them through unique_ptr needs their full types, so the definition belongs where those are
  // included.
  ~TdmMimsHandler() override;

  // IMIMS_ACCESS
  std::int32_t GetMessageIndex() override { return FMessageIndex.Get(); }
  TRef<IMESSAGE_MIMS_FULL_DRUG> GetMIMS_FULL_DRUG() override;
  TRef<IMIMS_CMIList> GetMIMS_CMIList() override;
  TRef<IMIMS_CMI> GetMIMS_CMI() override;
  TRef<IMIMS_ABBREV_DRUG> GetMIMS_ABBREV_DRUG() override;
  TRef<IMims_Image> GetMIMS_IMAGE() override;
  TRef<IMESSAGE_MIMS_DRUG_IMAGES> GetMIMS_DRUG_IMAGE() override;
  TRef<IMims_Header> GetMims_Header() override;
  std::int32_t GetMims_Header_Count() override;
  TRef<IMESSAGE_MIMS_MANIDDAT_LIST> GetMIMS_MANIDDAT_LIST() override;
  TRef<IMIMSSeverityList> GetMIMS_SeverityList() override;
  bool IsMIMS_ABBREV_DRUG_Message() override;
  bool IsMIMS_FULL_DRUG_Message() override;
  void LoadMimsMessage(const std::string& msg) override;
  void LoadMimsMessage(TStream& stream, const std::string& encoding) override;
  std::int32_t MessageCount() override;
  TRef<IMESSAGE_MIMS_DRUG_RESULT> MIMS_DRUG_RESULTS() override;
  TRef<IMESSAGE_MIMS_TOC> MIMS_TOC() override;
  void SetMessageIndex(std::int32_t value) override;

  // IMimsHandler
  TdmMimsHandler* GetObject() override { return this; }

  // IMESSAGE_MIMS_DRUG_RESULT
  std::int32_t GetDrugIndex() override { return FDrug_Result_Index.Get(); }
  TRef<IMims_Product_Lookup_Results> GetDrug_Result() override;
  std::int32_t GetDrug_Result_Count() override;
  void SetDrugIndex(std::int32_t value) override { FDrug_Result_Index.Set(value); }

  // IMESSAGE_MIMS_TOC
  TRef<IMims_SECTMAN> GetTOC_SECTMAN() override;
  std::int32_t GetTOC_SECTMAN_Count() override;
  // The section index and the subsection index are stored apart: setting this one does not put the
  // other back to 0, so a caller that moves to another section must set the subsection index as
  // well.
  std::int32_t GetTOC_SECTMAN_Index() override { return FTOC_SECTMAN_Index.Get(); }
  TRef<IMims_SUBMAN> GetTOC_SUBMAN() override;
  std::int32_t GetTOC_SUBMAN_Count() override;
  std::int32_t GetTOC_SUBMAN_Index() override { return FTOC_SUBMAN_Index.Get(); }
  void SetTOC_SECTMAN_Index(std::int32_t value) override { FTOC_SECTMAN_Index.Set(value); }
  void SetTOC_SUBMAN_Index(std::int32_t value) override { FTOC_SUBMAN_Index.Set(value); }

  // At least one top-level DR row; at least one top-level SECTMAN row.
  bool IsThisADrugResult();
  bool IsThisATOC();
  // "Empty Message" without a message; the first ERR's text (or "Unspecified Server Error").
  void CheckMessageIsValid();

  // The row at a position of the current message as the record interface I; null when the
  // position names no row.
  template <class I>
  TRef<I> Record(const std::string& position);
  // The rows a position counts.
  std::int32_t Count(const std::string& position);

 private:
  void AfterLoad();
  // Column `column` of each RDT of the current message whose column 0 is `kind` and that has
  // exactly `columns` columns, in order.
  template <class F>
  void ForEachRow(const char* kind, std::int32_t columns, F&& visit);
  // The view `held`, made on first call. A view and a list the handler builds are kept only
  // once whole: one whose making failed leaves nothing behind, and the next call makes it again.
  template <class View>
  View& MadeWhole(std::unique_ptr<View>& held);

  // Members are destroyed in reverse order of declaration, so the lists and views go first, then
  // the map, and the message container last. Keep the container and the map ahead of whatever
  // reads through them.
  std::unique_ptr<THL7Combo> FHL7Combo;
  std::unique_ptr<THL7Map> FHL7Map;
  TMimsIndex FDrug_Result_Index;
  // Views are owned outright through unique_ptr because they count with the handler; a reference
  // to a view is a reference to the handler and does not own the view by itself.
  std::unique_ptr<TMimsMsg_MANIDDAT_List> FMIMS_MANIDDAT_LIST;
  std::unique_ptr<TMims_Msg_AbbrevProduct> FMESSAGE_MIMS_ABBREV_DRUG;
  // Selects the current message, the one that the row lookups address. It starts unset, so
  // GetMessageIndex() raises until a value has been stored.
  TMimsIndex FMessageIndex;
  std::unique_ptr<TMims_Msg_FullProduct> FMIMS_FULL_DRUG;
  // The lists and documents are held by counted references, unlike the views: this field is one
  // holder beside any callers that have taken a reference.
  TRef<IMIMSSeverityList> FMIMS_SeverityList;
  std::unique_ptr<TMimsMsg_DrugImage> FMIMS_DRUG_IMAGE;
  TRef<IMIMS_CMIList> FMIMS_CMIList;
  TRef<IMIMS_CMI> FMIMS_CMI;
  TRef<IMims_Image> FMIMS_IMAGE;
  TMimsIndex FTOC_SECTMAN_Index;
  TMimsIndex FTOC_SUBMAN_Index;
};

}  // namespace halyard
