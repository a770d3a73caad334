// Names and value kinds of the capture protocol, from its two tables.
#include "capture/QDPrnProtocol.h"

namespace halyard {

std::string QdPrnMessageName(std::uint32_t id) {
  switch (id) {
#define QDPRN_MESSAGE(Id, Name) \
  case Id:                      \
    return #Name;
#include "capture/QDPrnMessages.def"
#undef QDPRN_MESSAGE
    default:
      return id >= 1 && id <= 15 ? std::string() : std::string("unknown");
  }
}

TQdPrnInfoKind QdPrnIdentifierKind(std::uint32_t identifier) {
  switch (identifier) {
#define QDPRN_IDENTIFIER(Value, Name, Kind) \
  case Value:                               \
    return static_cast<TQdPrnInfoKind>(Kind);
#include "capture/QDPrnIdentifiers.def"
#undef QDPRN_IDENTIFIER
    default:
      return static_cast<TQdPrnInfoKind>(0);
  }
}

}  // namespace halyard
