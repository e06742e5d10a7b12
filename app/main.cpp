#include <iostream>
#include <string>
#include <vector>

#include "app/headless_runner.hpp"
#include "app/options.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = egg::parseOptions(args, error);
  if (!options) {
    std::cerr << "eggspire: " << error << '\n';
    return 2;
  }
  if (options->help) {
    std::cout << egg::usageText();
    return 0;
  }
  if (!options->headless) {
    std::cerr << "eggspire: this build has no window yet; run it with --headless (see --help)\n";
    return 2;
  }
  return egg::runHeadlessMain(*options);
}
