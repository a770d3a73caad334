// Interfaces of the views that sit beside segments: order details carried in an OBR, editing
// hints and helpers of an OBX, display data, tables of RDT rows, query audits, terminology
// queries carried in QRD segments, lists of provider and staff segments, and the common handle of
// the server's table data managers. Segment interfaces are only named here
// (hl7/SegmentInterfacesGen.h); each is declared by the table of its segment.
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/SegmentInterfacesGen.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Observation requests and results

// Pathology order details kept as key and value lines in an OBR.
class IOBROrders : public virtual IInterface {
 public:
  virtual bool GetCervical_Smear() = 0;
  virtual void SetCervical_Smear(bool value) = 0;
  virtual std::string GetCervical_Smear_Site() = 0;
  virtual void SetCervical_Smear_Site(const std::string& value) = 0;
  virtual std::string GetCervical_Smear_Appearance() = 0;
  virtual void SetCervical_Smear_Appearance(const std::string& value) = 0;
  virtual bool GetCervical_Smear_IUCD() = 0;
  virtual void SetCervical_Smear_IUCD(bool value) = 0;
  virtual bool GetCervical_Smear_Abnormal_Bleeding() = 0;
  virtual void SetCervical_Smear_Abnormal_Bleeding(bool value) = 0;
  virtual bool GetCervical_Smear_Postnatal() = 0;
  virtual void SetCervical_Smear_Postnatal(bool value) = 0;
  virtual bool GetCervical_Smear_Post_Menopausal() = 0;
  virtual void SetCervical_Smear_Post_Menopausal(bool value) = 0;
  virtual bool GetPregnant() = 0;
  virtual void SetPregnant(bool value) = 0;
  virtual std::string GetPregnant_LNMP() = 0;
  virtual void SetPregnant_LNMP(const std::string& value) = 0;
  virtual std::int32_t GetPregnant_Gestational_Age_Weeks() = 0;
  virtual void SetPregnant_Gestational_Age_Weeks(std::int32_t value) = 0;
  // A flag per danger code.
  virtual bool GetDanger_Codes(const std::string& index) = 0;
  virtual void SetDanger_Codes(const std::string& index, bool value) = 0;
  virtual bool GetFasting() = 0;
  virtual void SetFasting(bool value) = 0;
  virtual bool GetHormonal_Therapy() = 0;
  virtual void SetHormonal_Therapy(bool value) = 0;
  virtual bool GetRadioTherapy() = 0;
  virtual void SetRadioTherapy(bool value) = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // A copy of the danger codes set.
  virtual TStringList GetDanger_Code_List() = 0;
  virtual std::string GetHeight_cm() = 0;
  virtual std::string GetWeight_kg() = 0;
  virtual void SetHeight_cm(const std::string& value) = 0;
  virtual void SetWeight_kg(const std::string& value) = 0;
};

// Editing hints carried with an OBX: the thirteen getters, the thirteen setters, the six counts
// and lists of the repeating hints, then the date-field flag.
class IOBXEditor : public virtual IInterface {
 public:
  virtual std::string getEdit_ClassName() = 0;
  virtual std::string getEdit_ValueType(std::int32_t index) = 0;
  virtual TRef<IHL7CE> getEdit_ValueChoices(std::int32_t index) = 0;
  virtual TRef<IHL7CE> getEdit_UnitChoices(std::int32_t index) = 0;
  virtual std::string getEdit_Snomed_Options(std::int32_t index) = 0;
  virtual std::string getEdit_DecimalPlaces() = 0;
  virtual std::string getEdit_MinDatemask() = 0;
  virtual std::string getEdit_MaxDatemask() = 0;
  virtual std::string getEdit_ArchetypeChoices(std::int32_t index) = 0;
  virtual std::string getEdit_OriginalValue() = 0;
  virtual std::string getEdit_Options(std::int32_t index) = 0;
  virtual std::string getEdit_Version() = 0;
  virtual std::string getEdit_LastEditor() = 0;
  virtual void setEdit_ClassName(const std::string& value) = 0;
  virtual void setEdit_ValueType(std::int32_t index, const std::string& value) = 0;
  virtual void setEdit_ValueChoices(std::int32_t index, const TRef<IHL7CE>& value) = 0;
  virtual void setEdit_UnitChoices(std::int32_t index, const TRef<IHL7CE>& value) = 0;
  virtual void setEdit_Snomed_Options(std::int32_t index, const std::string& value) = 0;
  virtual void setEdit_DecimalPlaces(const std::string& value) = 0;
  virtual void setEdit_MinDatemask(const std::string& value) = 0;
  virtual void setEdit_MaxDatemask(const std::string& value) = 0;
  virtual void setEdit_ArchetypeChoices(std::int32_t index, const std::string& value) = 0;
  virtual void setEdit_OriginalValue(const std::string& value) = 0;
  virtual void setEdit_Options(std::int32_t index, const std::string& value) = 0;
  virtual void setEdit_Version(const std::string& value) = 0;
  virtual void setEdit_LastEditor(const std::string& value) = 0;
  virtual std::int32_t Edit_ValueType_count() = 0;
  virtual std::int32_t Edit_ValueChoices_count() = 0;
  virtual std::int32_t Edit_UnitChoices_count() = 0;
  virtual std::int32_t Edit_Snomed_Options_count() = 0;
  virtual std::int32_t Edit_ArchetypeChoices_count() = 0;
  virtual std::int32_t Edit_Options_count() = 0;
  virtual TRef<IHL7StringList> GetEdit_ValueType_List() = 0;
  virtual TRef<IHL7CEList> GetEdit_ValueChoices_List() = 0;
  virtual TRef<IHL7CEList> GetEdit_UnitChoices_List() = 0;
  virtual TRef<IHL7StringList> GetEdit_Snomed_Options_List() = 0;
  virtual TRef<IHL7StringList> GetEdit_ArchetypeChoices_List() = 0;
  virtual TRef<IHL7StringList> GetEdit_Options_List() = 0;
  // The date-field flag is kept as the text the form editor wrote.
  virtual std::string GetEdit_HasDateField() = 0;
  virtual void SetEdit_HasDateField(const std::string& value) = 0;
};

class IOBXSuffix : public virtual IInterface {
 public:
  virtual std::string GetObservationIDSuffix() = 0;
  virtual void SetObservationIDSuffix(const std::string& value) = 0;
};

class IOBXHack : public virtual IInterface {
 public:
  virtual std::string HackedSimpleText() = 0;
};

class IOBXFT_Utils : public virtual IInterface {
 public:
  virtual std::string GetBad_Text_for_And_Error() = 0;
};

// ---------------------------------------------------------------------------------------------
// Display and tabular data

// What a display needs to know of any message data.
class IDisplayData : public virtual IInterface {
 public:
  virtual THL7DisplayType DisplayType() = 0;
  virtual TRef<IInterface> GetData() = 0;
  virtual bool GetHavePID() = 0;
  virtual TRef<IPID> GetPID() = 0;
  virtual bool HaveORXMessage() = 0;
};

// A table of RDT rows with its RDF definition.
class IRDTAdapter : public virtual IInterface {
 public:
  virtual void Add(const TRef<IRDT>& rdt) = 0;
  virtual void Clear() = 0;
  virtual TRef<IRDF> GetRDF() = 0;
  virtual TRef<IRDT> GetRDT(std::int32_t index) = 0;
  virtual std::int32_t GetRowCount() = 0;
  virtual std::int32_t GetSortPosition() = 0;
  virtual bool GetReverse() = 0;
  virtual TRef<IERR> GetERR() = 0;
  virtual void SetRDF(const TRef<IRDF>& value) = 0;
  virtual void SetRDT(std::int32_t index, const TRef<IRDT>& value) = 0;
  virtual void SetSortPosition(std::int32_t value) = 0;
  virtual void SetReverse(bool value) = 0;
  virtual void Sort(std::int32_t fieldIndex, bool checkIfIsNumberColumn) = 0;
};

// ---------------------------------------------------------------------------------------------
// Query audits

class IAuditResult : public virtual IInterface {
 public:
  virtual TRef<IHL7EI> GetEI() = 0;
};

class IAuditPatient : public virtual IInterface {
 public:
  virtual std::string GetXPNKey() = 0;
};

// One audited query.
class IAuditRecord : public virtual IInterface {
 public:
  virtual std::string GetMessageType() = 0;
  virtual std::string GetTriggerEvent() = 0;
  virtual std::string GetQueryID() = 0;
  virtual std::int32_t GetUserKey() = 0;
  virtual char GetActionCode() = 0;
  virtual TDateTime GetQueryDateTime() = 0;
  virtual TRef<IAuditResult> GetResult(std::int32_t index) = 0;
  virtual std::int32_t GetResultCount() = 0;
  virtual void AddResult(const TRef<IAuditResult>& result) = 0;
  virtual void AddPatient(const TRef<IAuditPatient>& patient) = 0;
  virtual std::int32_t GetPatientCount() = 0;
  virtual TRef<IAuditPatient> GetPatient(std::int32_t index) = 0;
};

// ---------------------------------------------------------------------------------------------
// Terminology queries carried in QRD segments

class IsmRelationOf : public virtual IInterface {
 public:
  virtual std::string GetConceptID() = 0;
  virtual void SetConceptID(const std::string& value) = 0;
  virtual bool GetNegate() = 0;
  virtual void SetNegate(bool value) = 0;
  virtual std::string HashString() = 0;
};

class ISMQualifier : public virtual IInterface {
 public:
  virtual std::string GetRelationshipTo() = 0;
  virtual void SetRelationshipTo(const std::string& value) = 0;
  virtual std::string GetRelationShip() = 0;
  virtual void SetRelationShip(const std::string& value) = 0;
  virtual bool GetWanted() = 0;
  virtual void SetWanted(bool value) = 0;
};

class ISMAttributeQuery : public virtual IInterface {
 public:
  virtual std::string GetConcept() = 0;
  virtual void SetConcept(const std::string& value) = 0;
  virtual bool GetDefiningRelationShip() = 0;
  virtual void SetDefiningRelationShip(bool value) = 0;
  virtual bool GetRecursive() = 0;
  virtual void SetRecursive(bool value) = 0;
  virtual TStringList GetRelationShips() = 0;
  virtual std::string HashValue() = 0;
  virtual std::string Rawhash() = 0;
  virtual void ReadFromQRD(const TRef<IQRD>& qrd) = 0;
  virtual void WriteToQRD(const TRef<IQRD>& qrd) = 0;
};

class ISMQuery : public virtual IInterface {
 public:
  virtual std::string GetParentTopLevelConcept() = 0;
  virtual void SetParentTopLevelConcept(const std::string& value) = 0;
  virtual void AddChildof(const std::string& conceptID, bool negate) = 0;
  virtual void AddParentof(const std::string& conceptID, bool negate) = 0;
  virtual void AddQualifierCriteria(bool wanted, const std::string& relationShipID,
                                    const std::string& relationShipToID) = 0;
  virtual std::int32_t ChildOfCount() = 0;
  virtual void ClearQualifiers() = 0;
  virtual TRef<ISMQuery> Clone() = 0;
  virtual TRef<IsmRelationOf> GetChildOf(std::int32_t index) = 0;
  virtual TStringList GetDescriptionTypes() = 0;
  virtual bool GetIncludeOutDatedConcepts() = 0;
  virtual void SetIncludeOutDatedConcepts(bool value) = 0;
  virtual std::int32_t GetMaxMatches() = 0;
  virtual void SetMaxMatches(std::int32_t value) = 0;
  virtual TRef<IsmRelationOf> GetParentOf(std::int32_t index) = 0;
  virtual TRef<ISMQualifier> GetQualifier(std::int32_t index) = 0;
  virtual bool GetRetrieveMinimalSet() = 0;
  virtual void SetRetrieveMinimalSet(bool value) = 0;
  virtual std::string GetSearchString() = 0;
  virtual void SetSearchString(const std::string& value) = 0;
  virtual bool GetWantPrimitive() = 0;
  virtual void SetWantPrimitive(bool value) = 0;
  virtual std::string HashValue() = 0;
  virtual bool HaveNonStringSearchParameters() = 0;
  virtual bool HaveWhereClause() = 0;
  virtual std::int32_t ParentofCount() = 0;
  virtual std::int32_t QualifierCount() = 0;
  virtual std::string Rawhash() = 0;
  virtual bool SQLiteAble() = 0;
  virtual void WriteToQRD(const TRef<IQRD>& qrd) = 0;
};

// ---------------------------------------------------------------------------------------------
// Lists of segments and the table data managers

class IPRDList : public virtual IInterface {
 public:
  // Appends a new PRD and returns it.
  virtual TRef<IPRD> Add() = 0;
  virtual TRef<IPRD> GetItem(std::int32_t index) = 0;
  virtual void Clear() = 0;
  virtual void Delete(std::int32_t index) = 0;
  virtual std::int32_t Getcount() = 0;
};

class ISTFList : public virtual IInterface {
 public:
  virtual TRef<ISTF> GetSTF(std::int32_t index) = 0;
  virtual std::int32_t Add(const TRef<ISTF>& stf) = 0;
  virtual std::int32_t Count() = 0;
  virtual void Delete(std::int32_t index) = 0;
  virtual std::int32_t Indexof(const std::string& idNumber) = 0;
  // Between the maker's provider number and the Medicare provider number of the same person.
  virtual std::string QDToProviderNumber(const std::string& qdNumber) = 0;
  virtual std::string ProviderNumberToQD(const std::string& providerNumber) = 0;
  virtual void SetSTF(std::int32_t index, const TRef<ISTF>& value) = 0;
};

// The common handle of the server-side table data managers, handed out by table name; holders
// ask it for the manager's own interface.
class IHL7DataManagerCore : public virtual IInterface {
 public:
  // Lets go of the pooled database connection the manager worked on.
  virtual void ReleaseConnection() = 0;
};

}  // namespace halyard
