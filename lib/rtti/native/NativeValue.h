// TNativeValue: the 16-byte tagged cell that native calls take their arguments in and give their
// result in; the virtual machine's stack is made of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/ebInterfaceBase.h"

namespace halyard {

// What a cell holds.
enum class TNativeKind : std::uint8_t { Empty, Integer, Int64, Real, Boolean, String, Interface };

// "Empty", "Integer", "Int64", "Real", "Boolean", "String", "Interface".
std::string_view NativeKindName(TNativeKind kind);

// A cell: empty, a 32- or 64-bit integer, a real, a boolean, a counted text or a counted
// interface reference. Copies share the text and the reference. A borrowed interface cell
// (Borrowed) holds no count of its own: it lives no longer than the caller's reference, as the
// argument cells of a call do; a copy of it is counted.
class TNativeValue {
 public:
  TNativeValue() { FData.Int64 = 0; }
  TNativeValue(std::int32_t value) : FKind(TNativeKind::Integer) { FData.Int64 = value; }
  TNativeValue(std::int64_t value) : FKind(TNativeKind::Int64) { FData.Int64 = value; }
  TNativeValue(double value) : FKind(TNativeKind::Real) { FData.Real = value; }
  TNativeValue(bool value) : FKind(TNativeKind::Boolean) { FData.Int64 = value ? 1 : 0; }
  TNativeValue(std::string_view text);
  TNativeValue(const char* text) : TNativeValue(std::string_view(text)) {}
  TNativeValue(const std::string& text) : TNativeValue(std::string_view(text)) {}
  // A null reference makes an empty cell.
  TNativeValue(IInterface* reference);
  template <class I>
  TNativeValue(const TRef<I>& reference) : TNativeValue(static_cast<IInterface*>(reference.get())) {}
  // Takes over the reference's count (an operation's result) instead of adding one.
  template <class I>
  TNativeValue(TRef<I>&& reference) noexcept {
    FData.Reference = static_cast<IInterface*>(reference.get());
    if (FData.Reference) FKind = TNativeKind::Interface;
    reference.release();
  }
  // A cell of `other`'s value that borrows its interface (a text is shared with a count).
  static TNativeValue BorrowOf(const TNativeValue& other) {
    return other.FKind == TNativeKind::Interface ? Borrowed(other.FData.Reference) : other;
  }
  // A cell that borrows `reference` for the time the caller holds it.
  static TNativeValue Borrowed(IInterface* reference) {
    TNativeValue cell;
    if (reference) {
      cell.FData.Reference = reference;
      cell.FKind = TNativeKind::Interface;
      cell.FBorrowed = true;
    }
    return cell;
  }

  TNativeValue(const TNativeValue& other) : FData(other.FData), FKind(other.FKind) { AddRef(); }
  TNativeValue(TNativeValue&& other) noexcept
      : FData(other.FData), FKind(other.FKind), FBorrowed(other.FBorrowed) {
    other.FKind = TNativeKind::Empty;
    other.FBorrowed = false;
  }
  TNativeValue& operator=(const TNativeValue& other) {
    TNativeValue(other).swap(*this);
    return *this;
  }
  TNativeValue& operator=(TNativeValue&& other) noexcept {
    // The common case of a call's result: a plain value into an empty or plain cell.
    if (FKind < TNativeKind::String && other.FKind < TNativeKind::String) {
      FData = other.FData;
      FKind = other.FKind;
      return *this;
    }
    TNativeValue(std::move(other)).swap(*this);
    return *this;
  }
  ~TNativeValue() {
    if (FKind >= TNativeKind::String && !FBorrowed) Release();
  }
  void swap(TNativeValue& other) noexcept {
    std::swap(FData, other.FData);
    std::swap(FKind, other.FKind);
    std::swap(FBorrowed, other.FBorrowed);
  }

  TNativeKind Kind() const { return FKind; }
  bool IsEmpty() const { return FKind == TNativeKind::Empty; }
  // The payload as the kind it holds; reading another kind is a programming error the callers
  // rule out by checking Kind() first (the invocation routines do).
  std::int32_t AsInteger() const { return static_cast<std::int32_t>(FData.Int64); }
  std::int64_t AsInt64() const { return FData.Int64; }
  double AsReal() const { return FKind == TNativeKind::Real ? FData.Real : static_cast<double>(FData.Int64); }
  bool AsBoolean() const { return FData.Int64 != 0; }
  std::string_view AsString() const;
  IInterface* AsInterface() const { return FKind == TNativeKind::Interface ? FData.Reference : nullptr; }
  // The interface with a count the caller now owns (null for another kind); the cell is empty.
  IInterface* TakeInterface() {
    if (FKind != TNativeKind::Interface) return nullptr;
    IInterface* reference = FData.Reference;
    if (FBorrowed) reference->_AddRef();
    FKind = TNativeKind::Empty;
    FBorrowed = false;
    return reference;
  }

 private:
  struct TText {
    std::atomic<std::int32_t> Count{1};
    std::string Value;
  };
  void AddRef();
  void Release();

  union {
    std::int64_t Int64;
    double Real;
    TText* Text;
    IInterface* Reference;
  } FData;
  TNativeKind FKind = TNativeKind::Empty;
  bool FBorrowed = false;
};

static_assert(sizeof(TNativeValue) == 16, "the virtual machine's stack cells are 16 bytes");

}  // namespace halyard
