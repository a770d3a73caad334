// The decorator: one small change to an outgoing message, run after the decorator it wraps, so
// that a chain built from [A, B, C] makes C's change first and A's last.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace halyard {

class THL7MsgTranslator;
class TStringList;

inline constexpr const char* kDecoratorAssertionFailure = "Assertion failure";

// Base of every decorator. A decorator owns the decorator it wraps (the inner part of the chain).
class TDecoratorModifier {
 public:
  explicit TDecoratorModifier(std::unique_ptr<TDecoratorModifier> decorated);
  virtual ~TDecoratorModifier();
  TDecoratorModifier(const TDecoratorModifier&) = delete;
  TDecoratorModifier& operator=(const TDecoratorModifier&) = delete;

  // The class's human-readable name; each class gives its own static DisplayName().
  static std::string DisplayName() { return "Undefined"; }
  // Whether the class writes installation settings when it runs (the setting switches).
  static bool WritesSettings() { return false; }
  // The display name of this object's class.
  virtual std::string InstanceDisplayName() const = 0;
  virtual bool InstanceWritesSettings() const = 0;
  // Whether this decorator or one it wraps writes settings.
  bool ChainWritesSettings() const;
  // The name the decorator was made under by the class registry ("TRemoveBatchNumbers"), else
  // its C++ class name.
  std::string InstanceClassName() const;
  void SetInstanceClassName(std::string name) { FClassName = std::move(name); }

  // Runs the inner decorators, then this one's change, over `translator`; a decorator may put a
  // translator of its own in its place, which later decorators and the result then use. The
  // translator given keeps its message index and individual-messages mode whatever happens.
  // With `singleMessageOnly` only the first message of a batch is seen.
  void ProcessMessage(THL7MsgTranslator*& translator, bool singleMessageOnly);
  // The ER7 text the last run finished with: the first message alone after a single-message
  // run. Raises EAssertionFailed "Assertion failure" before a run has finished.
  std::string ModifiedMessage();
  // Append the display names (class names) of the chain in the order of application.
  void DisplayActions(TStringList& list) const;
  void ClassnameActions(TStringList& list) const;

  const TDecoratorModifier* Decorated() const { return FDecorated.get(); }
  bool SingleMessage() const { return FSingleMessage; }

 protected:
  // The one change of the decorator; its text result is not used by the chain.
  virtual std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) = 0;

 private:
  std::unique_ptr<TDecoratorModifier> FDecorated;
  THL7MsgTranslator* FTranslator = nullptr;
  bool FSingleMessage = false;
  std::string FClassName;
};

// Gives a decorator class the instance display name of its static DisplayName():
// `class TX : public TDecoratorOf<TX>` (or TDecoratorOf<TX, TIntermediateBase>).
template <class Derived, class Base = TDecoratorModifier>
class TDecoratorOf : public Base {
 public:
  using Base::Base;
  std::string InstanceDisplayName() const override { return Derived::DisplayName(); }
  bool InstanceWritesSettings() const override { return Derived::WritesSettings(); }
};

// Declares a decorator class `Name` with the display name `Text` whose change is its own
// ModifyMessage.
#define HALYARD_INPLACE_DECORATOR(Name, Text)                                        \
  class Name : public TDecoratorOf<Name> {                                           \
   public:                                                                           \
    using TDecoratorOf::TDecoratorOf;                                                \
    static std::string DisplayName() { return Text; }                                \
                                                                                     \
   protected:                                                                        \
    std::string ModifyMessage(THL7MsgTranslator*& translator, bool single) override; \
  };

// The decorator that changes nothing: the chain when no decorator is named.
class TNullDecorator : public TDecoratorOf<TNullDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "No Changes"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

}  // namespace halyard
