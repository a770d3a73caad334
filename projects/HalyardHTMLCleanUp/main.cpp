// HalyardHTMLCleanUp: cleans one received HTML page for the program in a process of its own, so
// the hard limits the program sets on it bound whatever Tidy does with the page.
//
//   HalyardHTMLCleanUp strict|lenient < page > reply
#include <unistd.h>

#include <string>
#include <vector>

#include "html/xhtml/UHTMLCleanUpWork.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return halyard::RunHTMLCleanUpHelper(arguments, STDIN_FILENO, STDOUT_FILENO);
}
