// The capture protocol's vocabulary: message ids and names, the information identifiers and the
// kind of value each carries.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

enum TQdPrnMessageId : std::uint32_t {
#define QDPRN_MESSAGE(Id, Name) Name = Id,
#include "capture/QDPrnMessages.def"
#undef QDPRN_MESSAGE
};

enum TQdPrn_Identifier : std::uint32_t {
#define QDPRN_IDENTIFIER(Value, Name, Kind) Name = Value,
#include "capture/QDPrnIdentifiers.def"
#undef QDPRN_IDENTIFIER
};

inline constexpr std::uint32_t kQdPrnLastIdentifier = QdPrnId_ApplicationTarget;
inline constexpr std::uint32_t kQdPrnProtocolVersion = 1;

// Every message starts with this header.
struct TQdPrnHeader {
  std::uint32_t Id = 0;
  std::uint32_t Length = 0;
};
inline constexpr std::uint32_t kQdPrnHeaderSize = 8;

enum class TQdPrnInfoKind : std::uint32_t { Number = 1, Text = 3, Bytes = 4 };

// The name of a message id: empty for the ids without a message, "unknown" outside 1 to 15.
std::string QdPrnMessageName(std::uint32_t id);
// The kind of value an identifier (at most kQdPrnLastIdentifier) carries.
TQdPrnInfoKind QdPrnIdentifierKind(std::uint32_t identifier);

}  // namespace halyard
