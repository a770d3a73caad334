// Fuzzed calls by slot and by name into the sample interface: names, slots and argument cells
// from the input. Only the invocation errors and the called operation's own errors may come out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SampleQuantity.h"
#include "core/Exception.h"
#include "rtti/native/NativeInterface.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/RttiExceptions.h"

namespace {

using namespace halyard;

// Reads past the end give zero bytes instead of failing, so every reader built on Byte ends
// cleanly on short input. The data is borrowed and must outlive this object.
class TInput {
 public:
  TInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
  bool Empty() const { return FPos >= FSize; }
  std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // A length byte of 30 asks for 30 % 24 = 6 characters; the text is shorter when the input ends
  // first.
  std::string Text() {
    std::size_t length = Byte() % 24;
    std::string text;
    while (length-- && !Empty()) text += static_cast<char>(Byte());
    return text;
  }
  // The first byte read lands highest: with only 01 02 left, the result is 0x0102000000000000.
  std::uint64_t Bits() {
    std::uint64_t bits = 0;
    for (int index = 0; index < 8; ++index) bits = bits << 8 | Byte();
    return bits;
  }
  double Real() {
    std::uint64_t bits = Bits();
    double value;
    static_assert(sizeof value == sizeof bits);
    // Copying the bits lets NaN, infinities and denormals through as arguments.
    __builtin_memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

// Exhausted input reads as kind 0, so the cells left over become empty values.
TNativeValue Cell(TInput& input, const TRef<ISampleQuantity>& other) {
  switch (input.Byte() % 8) {
    case 0:
      return TNativeValue();
    case 1:
      // Two bytes give 0 to 65535, so this cell is never negative.
      return TNativeValue(static_cast<std::int32_t>(input.Byte() << 8 | input.Byte()));
    case 2:
      return TNativeValue(static_cast<std::int64_t>(input.Bits()));
    case 3:
      return TNativeValue(input.Real());
    case 4:
      return TNativeValue((input.Byte() & 1) != 0);
    case 5:
      return TNativeValue(input.Text());
    case 6:
      return TNativeValue(other);
    default:
      // A reference that supports another interface only.
      return TNativeValue(NewElementList());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TInput input(data, size);
  TRef<ISampleQuantity> object = MakeSampleQuantity(2.5, "mg");
  TRef<ISampleQuantity> other = MakeSampleQuantity(1.0, "g");
  TNativeRef bound = BindNative(object, ISampleQuantityDesc);
  while (!input.Empty()) {
    std::uint8_t mode = input.Byte();
    // The remainder keeps the sign, giving -15 to 15: byte 0xFF is slot -1, and 200 becomes -56,
    // then -8.
    int slot = static_cast<int>(static_cast<std::int8_t>(input.Byte())) % 16;
    // Case 1 below needs an odd mode, as 6 is even, so a call by name has always read its name.
    std::string name = mode & 1 ? input.Text() : std::string();
    std::vector<TNativeValue> args(input.Byte() % 18);
    for (TNativeValue& arg : args) arg = Cell(input, other);
    // Caught per call, so a refused call doesn't stop the loop and later calls meet the object as
    // earlier ones left it.
    try {
      switch (mode % 6) {
        case 0:
          CallInterfaceMethod(bound, slot, args);
          break;
        case 1:
          CallByName(bound, name, args);
          break;
        case 2:
          CallFloatGetter(bound, slot);
          break;
        case 3:
          CallStringGetter(bound, slot);
          break;
        case 4:
          CallIntegerSetter(bound, slot, static_cast<std::int32_t>(slot));
          break;
        default:
          // The same slot and arguments on a reference bound to no object.
          CallInterfaceMethod(TNativeRef(), slot, args);
          break;
      }
    } catch (const EEbInvocationException&) {
    } catch (const EArgumentException&) {
      // Add's own refusal of an empty quantity.
    }
  }
  return 0;
}
