// Where the repetitions, components and sub-components of one received field start, so that the
// counts and the values of the field answer without splitting it again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hl7/er7/HL7List.h"

namespace halyard {

// The parts of one field of a received line, each separator read as the highest of the levels it
// separates (repetition, then component, then sub-component), as the field's tree would split
// it. A field of n separators costs 4n to 12n bytes; the buffers keep their capacity from field
// to field. Part numbers inside count from 0; the counts and values take the cursor's numbers
// (from 1, 0 meaning 1). Offsets are 32-bit: fields of 4 GiB or more are not indexed here.
class THL7PartIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Locates the parts of `field`, which starts at `fieldBegin` of its buffer; `readable` bytes
  // from field.data() lie in that buffer (at least the field's).
  void Index(std::string_view field, std::size_t readable, std::size_t fieldBegin,
             const THL7Separators& separators);
  // Whether the index describes the field at `fieldBegin` of `length` bytes.
  bool Describes(std::size_t fieldBegin, std::size_t length) const {
    return FFieldBegin == fieldBegin && FFieldLength == length;
  }
  void Forget() { FFieldBegin = kNone; }

  // Whether the field holds a sub-component separator (without one, every sub-component count
  // is 0).
  bool HasSubComponents() const { return !FFirstSub.empty(); }

  std::uint32_t Repeats() const {
    return FFirstComponent.empty() ? Components()
                                   : static_cast<std::uint32_t>(FFirstComponent.size() - 1);
  }

  // The component count of repeat `repeatNo` as the field's tree gives it (`field` is the text
  // indexed).
  std::int32_t ComponentCount(std::string_view field, std::int32_t repeatNo) const {
    const std::int64_t repeatAt = repeatNo;
    // Without a repetition separator the field is one repeat split into components.
    if (Repeats() == 1) return repeatAt <= 1 ? static_cast<std::int32_t>(Components()) : 0;
    if (Repeats() < repeatAt) return 0;
    const auto repeat = static_cast<std::uint32_t>(std::max<std::int64_t>(repeatAt, 1) - 1);
    const std::uint32_t components = ComponentsOf(repeat);
    if (components > 1) return static_cast<std::int32_t>(components);
    // One component: a repeat with a sub-component separator counts it, a plain one counts when
    // it has text.
    const std::uint32_t component = FirstComponentOf(repeat);
    if (SubComponentsOf(component) > 1) return 1;
    const std::uint32_t first = FirstSubOf(component);
    return Text(field, first, first + 1).empty() ? 0 : 1;
  }

  // The sub-component count of component `componentNo` of repeat `repeatNo`, as the tree gives it.
  std::int32_t SubComponentCount(std::string_view field, std::int32_t repeatNo,
                                 std::int32_t componentNo) const {
    const std::int64_t repeatAt = repeatNo;
    std::uint32_t repeat = 0;
    if (Repeats() == 1) {
      // No repetition separator: the field's components, whichever repeat is asked for within
      // their number.
      if (Components() < repeatAt) return 0;
    } else {
      if (Repeats() < repeatAt) return 0;
      repeat = static_cast<std::uint32_t>(std::max<std::int64_t>(repeatAt, 1) - 1);
      const std::uint32_t only = FirstComponentOf(repeat);
      if (ComponentsOf(repeat) == 1 && SubComponentsOf(only) == 1) return 0;
    }
    const std::int64_t componentAt = std::max<std::int64_t>(componentNo, 1);
    if (componentAt > ComponentsOf(repeat)) return 0;
    const std::uint32_t component =
        FirstComponentOf(repeat) + static_cast<std::uint32_t>(componentAt - 1);
    const std::uint32_t subComponents = SubComponentsOf(component);
    if (subComponents <= 1) return 0;
    // Sub-components that are all empty count as none.
    const std::uint32_t first = FirstSubOf(component);
    return Text(field, first, first + subComponents).size() > subComponents - 1
               ? static_cast<std::int32_t>(subComponents)
               : 0;
  }

  // The value at a position (each number at least 1); empty past the field's parts.
  std::string_view Value(std::string_view field, std::int32_t repeatNo, std::int32_t componentNo,
                         std::int32_t subComponentNo) const {
    const auto repeat = static_cast<std::uint32_t>(repeatNo - 1);
    if (repeat >= Repeats()) return {};
    const auto componentAt = static_cast<std::uint32_t>(componentNo - 1);
    if (componentAt >= ComponentsOf(repeat)) return {};
    const std::uint32_t component = FirstComponentOf(repeat) + componentAt;
    const auto subComponentAt = static_cast<std::uint32_t>(subComponentNo - 1);
    if (subComponentAt >= SubComponentsOf(component)) return {};
    const std::uint32_t subComponent = FirstSubOf(component) + subComponentAt;
    return Text(field, subComponent, subComponent + 1);
  }

 private:
  std::uint32_t SubComponents() const { return static_cast<std::uint32_t>(FSubStarts.size() - 1); }
  std::uint32_t Components() const {
    return FFirstSub.empty() ? SubComponents() : static_cast<std::uint32_t>(FFirstSub.size() - 1);
  }
  std::uint32_t FirstSubOf(std::uint32_t component) const {
    return FFirstSub.empty() ? component : FFirstSub[component];
  }
  std::uint32_t FirstComponentOf(std::uint32_t repeat) const {
    return FFirstComponent.empty() ? repeat : FFirstComponent[repeat];
  }
  std::uint32_t ComponentsOf(std::uint32_t repeat) const {
    return FirstComponentOf(repeat + 1) - FirstComponentOf(repeat);
  }
  std::uint32_t SubComponentsOf(std::uint32_t component) const {
    return FirstSubOf(component + 1) - FirstSubOf(component);
  }
  // The text of sub-components [first, last) with the separators between them.
  std::string_view Text(std::string_view field, std::uint32_t first, std::uint32_t last) const {
    return field.substr(FSubStarts[first], FSubStarts[last] - 1 - FSubStarts[first]);
  }

  // The field described: its offset in its buffer and its length (kNone: none).
  std::size_t FFieldBegin = kNone;
  std::size_t FFieldLength = 0;
  // The start of each sub-component in the field, then the field's length + 1.
  std::vector<std::uint32_t> FSubStarts;
  // The first sub-component of each component, then the sub-component count; empty while the
  // field holds no sub-component separator (component g is sub-component g).
  std::vector<std::uint32_t> FFirstSub;
  // The first component of each repetition, then the component count; empty while the field
  // holds no component separator (repetition r is component r).
  std::vector<std::uint32_t> FFirstComponent;
};

}  // namespace halyard
