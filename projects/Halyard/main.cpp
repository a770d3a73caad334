// Halyard's entry point. Until the application shell exists it only starts and stops the
// framework.
#include <cstdio>

int main(int argc, char** argv) {
  std::printf("Halyard started\n");
  std::printf("Halyard stopped\n");
  return 0;
}
