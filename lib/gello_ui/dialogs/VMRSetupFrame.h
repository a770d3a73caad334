// The VMR setup frame: a panel of another part of the program that picks the patient whose
// virtual medical record the development environment runs against. One frame class may be
// registered with the environment at a time.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterfaceBase.h"

class QWidget;

namespace halyard {

inline constexpr const char* kVMRSetupAlreadyRegistered =
    "A VMR Setup frame %s has attempted to register with IDE, but class %s is already registered.";
inline constexpr const char* kVMRSetupNoInterface = "IVMRSetupFrame interface not supported by class %s";
inline constexpr const char* kVMRSetupNotRegistered =
    "Attempt to unregister VMR setup frame %s, but it was not registered";

// What the environment asks of the frame. The frame widget itself offers it.
class IVMRSetupFrame {
 public:
  virtual ~IVMRSetupFrame() = default;
  virtual std::string PID() = 0;
  virtual void LoadSettings() = 0;
  // Loads the record of the frame's patient into the environment (its VMR).
  virtual void LoadVMRForPatient() = 0;
  virtual void SaveSettings() = 0;
};

// Makes the frame widget of a registered class.
using TVMRSetupFrameFactory = std::function<QWidget*(QWidget* parent)>;

}  // namespace halyard
