// The exchange with the messaging server that fills the local repository: stored-procedure
// requests with trigger event "Z22" under the query tag "DATA_REPOSITORY", and the producer that
// sends them on the "DEFAULT" connection and stores what the replies carry.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7client/calls/HL7SPQConnection.h"

namespace halyard {

class IDataRepositoryReader;
class IDataRepositoryTableMetaData;
class IDataRepositoryWriter;
class THL7ComboBase;

inline constexpr const char* kDataRepositoryQueryTag = "DATA_REPOSITORY";
inline constexpr const char* kDefaultDataRepositoryName = "DataRepository.db3";
inline constexpr const char* kUnableToUpdateDataRepository = "Unable to update Data Repository";

// One request at a time; each operation clears the container first.
class THL7SPRZ22 : public THL7SPQConnection {
 public:
  using THL7SPQConnection::THL7SPQConnection;
  // "DATA_UPDATE" with "TableName" and "DSC" (the table's stored pointer; empty when new).
  void RetrieveTableData(IDataRepositoryReader& reader, const std::string& tableName);
  void RetrieveTableMetaData();
  // The request alone; the caller appends the user-code rows.
  void SendUserCodesToMaster();
  void RetrieveNewDataRepositoryName();

 private:
  void BuildZ22(const std::string& procedureName);
  void AddZ22Param(const std::string& name, const std::string& value);
  std::int32_t FZ22ParamCount = 0;
};

class IDataRepositoryHL7Producer : public virtual IInterface {
 public:
  // Fetches the table's next batch and stores it with its pointer, or nothing at all.
  virtual void UpdateData(IDataRepositoryWriter& writer, const std::string& tableName) = 0;
  virtual TRef<IDataRepositoryTableMetaData> RetrieveTableMetaData() = 0;
  // The number of user codes the master accepted (0 without a send when there are none).
  virtual std::int32_t SendUserCodesToMaster() = 0;
  // A file name ending ".db3"; "DataRepository.db3" after an error reply.
  virtual std::string RetrieveNewDataRepositoryName() = 0;
};

TRef<IDataRepositoryHL7Producer> NewDataRepositoryHL7Producer();

// Stores a "DATA_UPDATE" reply of `tableName`: the table from its RDF when new, the rows, and
// the pointer of its DSC, all in one batch. A row key that is no integer, an RDF of a new table
// without a QAK, a reply without a DSC or a storage failure stores nothing, is logged and
// raises. The database identifier (MSH-14) is the caller's.
void StoreDataRepositoryUpdateReply(IDataRepositoryWriter& writer, const std::string& tableName,
                                    const std::string& reply);

// MSH-14 of the reply's first MSH, as sent.
std::string DataRepositoryReplyIdentifier(const std::string& reply);

}  // namespace halyard
