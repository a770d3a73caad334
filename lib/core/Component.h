// The class library's object roots: TObject (class names, message dispatch), TPersistent
// (assignment) and TComponent (owner, name, owned components and free notification).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halyard {

// A message record handed to an object's Dispatch: an id and two parameters.
struct TMessage {
  std::uint16_t Msg = 0;
  std::int32_t WParam = 0;
  std::int32_t LParam = 0;
  std::intptr_t Result = 0;
};

// Root of the class library's classes.
class TObject {
 public:
  virtual ~TObject();
  // The class name as the program spells it, without namespace.
  std::string ClassName() const;
  // Hands a message to the object's handler; the default ignores it.
  virtual void Dispatch(TMessage& message);
};

// An object whose state can be copied from another object of a compatible class.
class TPersistent : public TObject {
 public:
  // Copies `source` into this object; raises EConvertError "Cannot assign a <source class> to a
  // <this class>" when neither side knows how.
  virtual void Assign(const TPersistent& source);

 protected:
  // Lets the source copy itself into `dest`; the default fails as Assign does.
  virtual void AssignTo(TPersistent& dest) const;
};

enum class TOperation { opInsert, opRemove };

// A named object with an owner. The owner destroys the components it owns; components that asked
// for free notification are told when another component goes away.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Sets the name; raises EComponentError when another component of the same owner has it.
  void SetName(const std::string& name);

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;
  TComponent* FindComponent(const std::string& name) const;

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  bool Destroying() const { return FDestroying; }

 protected:
  // Called when `component` is inserted into or removed from this one, or when a component this
  // one watches is destroyed.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  bool FDestroying = false;
};

}  // namespace halyard
