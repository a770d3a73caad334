// Remote procedure calls over HL7: a stored-procedure request (SPQ with an SPR segment) sent to a
// named server, and its reply's column definitions and rows. The client queries subsystem
// installs the client; code that calls a server procedure asks for it here.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "ebobj/HL7MessageType.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

// One named input parameter: a single text, or a list with one value per entry.
struct TStoredProcedureParam {
  std::string Name;
  std::vector<std::string> Values;
  bool IsList = false;

  static TStoredProcedureParam Text(std::string name, std::string value) {
    return {std::move(name), {std::move(value)}, false};
  }
  static TStoredProcedureParam List(std::string name, std::vector<std::string> values) {
    return {std::move(name), std::move(values), true};
  }
};

// One column of the reply as its RDF segment defines it.
struct TStoredProcedureColumn {
  std::string Name;
  std::string DataType;  // the HL7 data type, as the server gives it
};

struct TStoredProcedureResult {
  std::vector<TStoredProcedureColumn> Columns;
  std::vector<TRef<IRDT>> Rows;
};

class IStoredProcedureClient : public virtual IInterface {
 public:
  // Sends the request (message type "SPQ" with `triggerEvent`; SPR with `queryTag`,
  // `procedureName` and the parameters in order) on the connection of `serverName` ("" or
  // "DEFAULT": the default server). An ERR segment in the reply raises the exception it
  // describes; a QAK status other than "OK" raises EHL7FailedMethod "The server has rejected
  // your call". Connection failures reach the caller.
  virtual TStoredProcedureResult Execute(THL7MessageType messageType, const std::string& serverName,
                                         const std::string& triggerEvent,
                                         const std::string& queryTag,
                                         const std::string& procedureName,
                                         const std::vector<TStoredProcedureParam>& parameters) = 0;
};

inline constexpr const char* kServerRejectedCall = "The server has rejected your call";

using TStoredProcedureClientAccessor = std::function<TRef<IStoredProcedureClient>()>;

// The client queries subsystem installs its accessor; an empty accessor removes it.
void SetStoredProcedureClientAccessor(TStoredProcedureClientAccessor accessor);
// The installed client. Raises Exception "Nothing to implement StoredProcedureClient with" when
// no accessor is installed or it gives none.
TRef<IStoredProcedureClient> StoredProcedureClient();

}  // namespace halyard
