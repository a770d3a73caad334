// Validation of a BJSON document: the file header, the root list, the dictionaries and the data,
// reported line by line to a callback.
#include <cstring>

#include "core/SysUtils.h"
#include "json/BJSONContext.h"
#include "json/JSONExceptions.h"

namespace halyard {

namespace {

// One bit for each of the four item kinds, 0 to 3.
constexpr unsigned kAllKinds = 0xF;
// The masks are sets of kinds: bk_array is 2, so its bit is 4, and an item is allowed when its bit
// is in the mask.
constexpr unsigned KindBit(unsigned kind) { return 1u << kind; }
constexpr unsigned kLiteralOnly = KindBit(bk_literal);
constexpr unsigned kArrayOnly = KindBit(bk_array);
// Object, array and reference together, 2 + 4 + 8 = 14. One mask has to serve both the entries and
// their children, because CheckItem hands the same mask down; CheckObjectDictionary then tells the
// two levels apart.
constexpr unsigned kDictionaryEntryKinds = KindBit(bk_object) | KindBit(bk_array) | KindBit(bk_reference);

// Serves one run. Run first finds the roots by their lengths and stores them in FRoots, then
// checks the dictionaries and last the data. The first failure is reported and passed up as false.
// Verbosity 0 leaves out progress lines, 1 adds the steps, and 2 or more adds a line for each item
// walked.
class TValidator {
 public:
  TValidator(TJSONBinaryContext& context, const TBJSONLogProc& callback, int verbosity)
      : FContext(context), FCallback(callback), FVerbosity(verbosity),
        FSize(context.GetContextSize()) {}

  bool Run() {
    unsigned char header[8];
    if (!FContext.ReadFileHeader(header)) return Fail("Unable to read BJSON header.");
    if (std::memcmp(header, kBJSONMagic, 4) != 0) return Fail("Missing BJSON header.");
    if (FVerbosity > 0) Report("Validating root elements");
    // The word is put together from its low byte up, so the result does not depend on the
    // machine's byte order. A word of 18, version 2 with the NDJSON bit 16, gives 18 & 15 = 2.
    const std::uint32_t versionWord = static_cast<std::uint32_t>(header[4]) |
                                      static_cast<std::uint32_t>(header[5]) << 8 |
                                      static_cast<std::uint32_t>(header[6]) << 16 |
                                      static_cast<std::uint32_t>(header[7]) << 24;
    const std::uint32_t version = versionWord & 15;
    // An unknown version raises instead of returning false, so callers must expect both outcomes.
    if (version != kBJSONSingleRootVersion && version != kBJSONVersion)
      throw EBJSONException(kBJSONInvalidVersion, TArgs{static_cast<int>(version)});
    const int rootCount = version == kBJSONSingleRootVersion ? 1 : 4;

    std::int64_t offset = 0;
    for (int root = 0; root < rootCount; ++root) {
      FRoots[root] = offset;
      // The header is read only if all four of its bytes lie inside. Otherwise 0 stands in for it,
      // which lets the report line below still be written before the failure.
      const bool headerInside = offset >= 0 && offset <= FSize - 4;
      const TItemHdr hdr = headerInside ? FContext.ReadHdr(offset) : 0;
      const std::int64_t length = PayloadLength(hdr);
      // Computed in 64 bits, as a length near the 32-bit maximum plus 4 would wrap. A root at 0
      // with a payload of 20 bytes ends at 24, where the next root starts.
      const std::int64_t limit = offset + 4 + length;
      if (FVerbosity > 0)
        Report(Format("Root %d hdr %8.8x size %10d base %10d limit %10d context max %10d",
                      TArgs{root, static_cast<long long>(hdr), static_cast<long long>(length),
                            static_cast<long long>(offset), static_cast<long long>(limit),
                            static_cast<long long>(FSize)}));
      if (!headerInside || limit > FSize) return Fail("Root element size exceeds context maximum.");
      offset = limit;
    }
    // Bytes after the last root are reported at any verbosity but do not fail the document.
    if (offset < FSize) Report("Root list size does not match context size.");
    if (version == kBJSONSingleRootVersion) return Succeed();

    for (int root = 1; root <= 3; ++root) {
      if (FVerbosity > 0) Report(Format("Validating dictionary %d", TArgs{root}));
      // Name and data dictionaries are arrays of literals, so depth 1 is the deepest allowed. The
      // object dictionary needs depth 2: the array, its entries, and their children.
      if (root < 3) {
        if (!CheckItem(FRoots[root], kArrayOnly, kLiteralOnly, 0, 1)) return false;
      } else {
        if (!CheckItem(FRoots[root], kArrayOnly, kDictionaryEntryKinds, 0, 2)) return false;
        if (!CheckObjectDictionary(FRoots[root])) return false;
      }
    }
    if (FVerbosity > 0) Report("Validating Data");
    // A maximum of 0 means that the data has no limit of its own, leaving the general nesting
    // limit.
    if (!CheckItem(FRoots[0], kAllKinds, kAllKinds, 0, 0)) return false;
    return Succeed();
  }

 private:
  void Report(const std::string& message) {
    // The callback may be empty; the verdict is then still returned, without text.
    if (FCallback) FCallback(message);
  }
  bool Fail(const std::string& message) {
    Report(message);
    return false;
  }
  bool Succeed() {
    if (FVerbosity > 0) Report("SUCCESS");
    return true;
  }

  // The item at `offset`, whose header lies inside the document (the caller checked).
  bool CheckItem(std::int64_t offset, unsigned allowedHere, unsigned allowedBelow, int depth,
                 int maxDepth) {
    // Order matters below: depth and kind are checked before the item is reported or its payload
    // entered.
    const TItemHdr hdr = FContext.ReadHdr(offset);
    const unsigned kind = ItemKind(hdr);
    // Without a maximum of its own the data still stops at the JSON nesting limit.
    if ((maxDepth > 0 && depth > maxDepth) || depth > kBJSONMaxDepth)
      return Fail(Format("element type %d at %d exceeded max depth",
                         TArgs{static_cast<int>(kind), static_cast<long long>(offset)}));
    if ((allowedHere & KindBit(kind)) == 0)
      return Fail(Format("element type %d at %d is not allowed here.",
                         TArgs{static_cast<int>(kind), static_cast<long long>(offset)}));
    const std::int64_t length = PayloadLength(hdr);
    if (FVerbosity > 1) ReportItem(offset, hdr, depth);
    if (kind != bk_object && kind != bk_array) return true;
    const std::int64_t limit = offset + 4 + length;
    std::int64_t position = offset + 4;
    while (position < limit) {
      // A child must fit before it is entered, which gives CheckItem the header it relies on. With
      // a limit of 16, a header at 12 claiming 4 bytes would end at 20: the loop stops at 12, and
      // the comparison after it fails the container.
      if (position > limit - 4 || position + 4 + PayloadLength(FContext.ReadHdr(position)) > limit)
        break;
      if (!CheckItem(position, allowedBelow, allowedBelow, depth + 1, maxDepth)) return false;
      // The 32-bit sum cannot wrap, because the child was found to fit, header included, in a
      // payload that itself has a 32-bit length.
      position += 4 + PayloadLength(FContext.ReadHdr(position));
    }
    if (position != limit)
      return Fail(Format("container limit does not match seek ptr=%d p=%d ",
                         TArgs{static_cast<long long>(limit), static_cast<long long>(position)}));
    return true;
  }

  void ReportItem(std::int64_t offset, TItemHdr hdr, int depth) {
    // The lines are indented by formatting an empty string to a width of twice the depth. A
    // reference word of 47 prints as dict[1:5]: bit 4 is set, and 47 >> 3 is 5.
    const long long at = offset;
    switch (ItemKind(hdr)) {
      case bk_literal:
        // The header was checked against the container's limit before.
        Report(Format("%*s%d: data %s",
                      TArgs{depth * 2, std::string(), at,
                            PayloadLength(hdr) == 0 ? std::string()
                                                    : FContext.LiteralText(offset)}));
        break;
      case bk_object:
        Report(Format("%*s%d: object{%d}",
                      TArgs{depth * 2, std::string(), at, static_cast<long long>(PayloadLength(hdr))}));
        break;
      case bk_array:
        Report(Format("%*s%d: array[%d]",
                      TArgs{depth * 2, std::string(), at, static_cast<long long>(PayloadLength(hdr))}));
        break;
      default:
        Report(Format("%*s%d: dict[%d:%d]", TArgs{depth * 2, std::string(), at,
                                                 RefToObject(hdr) ? 1 : 0,
                                                 static_cast<long long>(RefIndex(hdr))}));
        break;
    }
  }

  // Must run after CheckItem has accepted the same root, since the steps from child to child here
  // are not tested against the limits again.
  bool CheckObjectDictionary(std::int64_t root) {
    const TItemHdr rootHdr = FContext.ReadHdr(root);
    if (ItemKind(rootHdr) != bk_array)
      return Fail(Format("container type %d at %d is not allowed here.",
                         TArgs{static_cast<int>(ItemKind(rootHdr)), static_cast<long long>(root)}));
    const std::int64_t limit = root + 4 + PayloadLength(rootHdr);
    std::int64_t entry = root + 4;
    long long entryIndex = 0;
    // CheckItem has walked this root: every entry and child lies inside its container.
    while (entry < limit) {
      const TItemHdr hdr = FContext.ReadHdr(entry);
      const unsigned kind = ItemKind(hdr);
      // An entry must be a container itself; a bare reference, which the shared mask lets through,
      // is turned away here.
      if (kind != bk_object && kind != bk_array)
        return Fail(Format("object type %d at %d is not allowed here.",
                           TArgs{static_cast<int>(kind), static_cast<long long>(entry)}));
      const std::int64_t entryLimit = entry + 4 + PayloadLength(hdr);
      for (std::int64_t child = entry + 4; child < entryLimit;
           child += 4 + PayloadLength(FContext.ReadHdr(child))) {
        const TItemHdr childHdr = FContext.ReadHdr(child);
        if (ItemKind(childHdr) != bk_reference)
          return Fail(Format("dictionary element %d at %d is not allowed here.",
                             TArgs{static_cast<int>(kind), static_cast<long long>(child)}));
        // An entry may refer only to entries before it: entry 2 may use 0 and 1, but not 2 or 3.
        // This rules out cycles, so following object references always comes to an end.
        if (RefToObject(childHdr) && static_cast<long long>(RefIndex(childHdr)) >= entryIndex)
          return Fail(Format("object dictionary index %d at %d is out of range.",
                             TArgs{static_cast<long long>(RefIndex(childHdr)),
                                   static_cast<long long>(child)}));
      }
      entry = entryLimit;
      ++entryIndex;
    }
    if (entry > limit)
      return Fail(Format("container limit does not match seek ptr=%d p=%d ",
                         TArgs{static_cast<long long>(limit), static_cast<long long>(entry)}));
    return true;
  }

  TJSONBinaryContext& FContext;
  // Held by reference, so the validator must not outlive the caller's callback.
  const TBJSONLogProc& FCallback;
  int FVerbosity;
  std::int64_t FSize;
  // Root offsets in document order: data, names, data dictionary, object dictionary. A single-root
  // document fills only the first.
  std::int64_t FRoots[4] = {};
};

}  // namespace

bool TJSONBinaryContext::Validate(const TBJSONLogProc& errorCallback, int verbosity) {
  return TValidator(*this, errorCallback, verbosity).Run();
}

}  // namespace halyard
