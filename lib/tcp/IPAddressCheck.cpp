#include "tcp/IPAddressCheck.h"

#include <algorithm>

#include "core/CharClass.h"
#include "tcp/TcpExceptions.h"

namespace halyard {

namespace {

constexpr const char* kIllegalLength = "Illegal length for IPString![%s(%d)]";
constexpr const char* kThreeDots = "Must include exactly 3 dots! [%s]";
constexpr const char* kPieceLength =
    "IPAddress must include 4 pieces of length 1..3. IPAddressString[%s]";
constexpr const char* kLeadingZero = "Leading zero not allowed. IPAddressString[%s]";
constexpr const char* kPaddedLength = "Illegal length for IPString![%s (Length:%d) ]";
constexpr const char* kIllegalSymbolsFormat = "%s. IPAddressString[%s]";
constexpr const char* kIllegalSymbols = "IP Address contains illegal symbols";
constexpr const char* kTripletRange = "Triplets must be of range 0..255  IPAddressString[%s]";
constexpr std::size_t kMaxLength = 15;
constexpr std::size_t kPieceWidth = 3;

// The `index`-th (0-based) piece of `text` between dots.
std::string Piece(const std::string& text, int index) {
  std::size_t start = 0;
  for (int skipped = 0; skipped < index; ++skipped) start = text.find('.', start) + 1;
  const std::size_t end = text.find('.', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

void CheckIPAddress(const std::string& text) {
  if (text.size() > kMaxLength)
    throw EInvalidIPAddress(kIllegalLength, {text, static_cast<int>(text.size())});
  if (std::count(text.begin(), text.end(), '.') != 3) throw EInvalidIPAddress(kThreeDots, {text});
  std::string padded;
  for (int index = 0; index < 4; ++index) {
    const std::string piece = Piece(text, index);
    if (piece.empty() || piece.size() > kPieceWidth) throw EInvalidIPAddress(kPieceLength, {text});
    if (piece.size() > 1 && piece[0] == '0') throw EInvalidIPAddress(kLeadingZero, {text});
    padded += std::string(kPieceWidth - piece.size(), '0') + piece;
  }
  if (padded.size() != 4 * kPieceWidth)
    throw EInvalidIPAddress(kPaddedLength, {text, static_cast<int>(padded.size())});
  for (std::size_t start = 0; start < padded.size(); start += kPieceWidth) {
    const std::string triplet = padded.substr(start, kPieceWidth);
    if (!std::all_of(triplet.begin(), triplet.end(), [](char ch) { return IsAsciiDigit(ch); }))
      throw EInvalidIPAddress(kIllegalSymbolsFormat, {std::string(kIllegalSymbols), text});
    if (std::stoi(triplet) > 255) throw EInvalidIPAddress(kTripletRange, {text});
  }
}

bool IsValidIPAddress(const std::string& text) {
  try {
    CheckIPAddress(text);
    return true;
  } catch (const EInvalidIPAddress&) {
    return false;
  }
}

}  // namespace halyard
