// The look-up producers: the patient query (QRY^A19 with QRD and QRF, seven matching modes and
// the break-glass marker) and the provider query (MFQ^M02). Both leave the reply unparsed: the
// caller reads the patients or providers from Response.
#pragma once

#include <cstdint>
#include <string>

#include "hl7client/lookups/HL7InThreadIntf.h"
#include "hl7client/lookups/HL7Producer.h"

namespace halyard {

inline constexpr const char* kPatientLookupTask = "Lookup a Patient";
inline constexpr const char* kPatientLookupDone = "Patient lookup Succeeded";
inline constexpr const char* kProviderLookupTask = "Lookup a Provider";
inline constexpr const char* kProviderLookupDone = "Provider lookup Succeeded";
inline constexpr const char* kBreakGlassQueryID = "BREAK_GLASS";

class TProducePatientLookup : public THL7Producer, public virtual IPatientLookupProducer {
 public:
  TProducePatientLookup(std::int32_t token = 1,
                        THL7MessageType messageType = THL7MessageType::mtORU_R);
  // A search for one patient identifier, exactly.
  static TRef<TProducePatientLookup> CreateForID(std::int32_t token, THL7MessageType messageType,
                                                 const std::string& patientID);

  // --- IPatientLookupProducer
  void SetConnection(const TRef<IHL7Connect>& connection) override {
    THL7Executer::SetConnection(connection);
  }
  void SetSurname(const std::string& value) override { FSurname = value; }
  void SetFirstname(const std::string& value) override { FFirstname = value; }
  void SetDOB(const std::string& value) override { FDOB = value; }
  void SetMaxMatches(std::int32_t value) override { FMaxMatches = value; }
  void SetMatchType(TLookupMatchType value) override { FMatchType = value; }

  void SetPatientID(const std::string& value) { FPatientID = value; }
  void SetMiddleName(const std::string& value) { FMiddleName = value; }
  void SetLabNumber(const std::string& value) { FLabNumber = value; }
  void SetSex(const std::string& value) { FSex = value; }
  void SetExceptionOnNotFound(bool value) { FExceptionOnNotFound = value; }
  void SetExceptionOnTooManyResults(bool value) { FExceptionOnTooManyResults = value; }
  void SetAccessToBreakGlass(bool value) { FAccessToBreakGlass = value; }
  std::int32_t MaxMatches() const { return FMaxMatches; }
  TLookupMatchType MatchType() const { return FMatchType; }

 protected:
  void ProduceHL7Now() override;

 private:
  std::int32_t FMaxMatches = 50;
  std::string FSurname;
  std::string FFirstname;
  TLookupMatchType FMatchType = TLookupMatchType::mtExact;
  std::string FPatientID;
  std::string FMiddleName;
  std::string FDOB;
  std::string FLabNumber;
  std::string FSex;
  bool FExceptionOnNotFound = true;
  bool FExceptionOnTooManyResults = true;
  bool FAccessToBreakGlass = false;
};

class TProduceProviderLookup : public THL7Producer {
 public:
  TProduceProviderLookup(const std::string& idNumber, std::int32_t token,
                         THL7MessageType messageType);

 protected:
  void ProduceHL7Now() override;

 private:
  std::string FIDNumber;
};

// Installs the look-up producers and the table getter as the request producers.
void RegisterHL7RequestProducers();

}  // namespace halyard
