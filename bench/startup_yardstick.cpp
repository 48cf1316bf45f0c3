// startup-yardstick: a trivial C++ program that prints one line, built by the
// same build with the same options as selvane-render, for render_speed.sh to
// measure selvane-render's start-up against, side by side.
#include <iostream>

int main() {
  std::cout << "frame=0 now=0 elapsed=0 phase=0 runs=0\n";
  return 0;
}
