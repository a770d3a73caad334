// The handler of a call to a pure virtual function, defined in every test executable.
//
// Each vtable slot of a pure virtual function names this handler. Defined in the C++ runtime
// library, it is bound at start-up, one dynamic relocation per slot: the interfaces of the class
// library leave about 230,000 such slots in a large test executable, so binding them was most of
// the time a test took to start (each test runs in a process of its own). Defined here, in the
// executable, the link binds them. It does what the runtime's does: says so and terminates.
#include <cxxabi.h>

#include <cstdio>
#include <exception>

// Declared by <cxxabi.h>, which says it does not return.
extern "C" void __cxa_pure_virtual() {
  std::fputs("pure virtual method called\n", stderr);
  std::terminate();
}
