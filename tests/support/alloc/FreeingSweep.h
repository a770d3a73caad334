// The freeing sweep: a value built while memory runs out, and freed while it is still short,
// ends cleanly; freeing asks the allocator for nothing.
//
// A room's test gives a maker (it builds the value and answers it, owned by a shared_ptr<void>);
// the sweep runs in a child process, under limits of processor and waiting time, so that a free
// that asks for memory (and so ends the program from a destructor) or a loop that never ends
// fails the test instead of the program. In the child: the maker's whole value is freed with
// every allocation failing and must ask for none; then, for every k from 1 to one past the
// maker's allocations, the maker runs with every allocation failing from the k-th on, and what
// it built (whole or in part, as its exception unwinds) is freed with memory still short.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace halyard::alloctest {

using TMaker = std::function<std::shared_ptr<void>()>;

struct TFreeingSweep {
  // "" when every run ended cleanly; otherwise what went wrong, and at which k.
  std::string Failure;
  std::uint64_t Allocations = 0;  // of one run of the maker
  std::uint64_t Runs = 0;
};

// Sweeps `make` as the header says; `road` names it in the failure. At most `maxRuns` values
// of k are tried (1 to maxRuns - 1 and the whole value, evenly spread past that).
TFreeingSweep SweepFreeing(const std::string& road, const TMaker& make,
                           std::uint64_t maxRuns = 20000);

// The maker's value, owned as a shared_ptr<void>.
template <class T>
std::shared_ptr<void> Held(T value) {
  return std::make_shared<T>(std::move(value));
}

}  // namespace halyard::alloctest
