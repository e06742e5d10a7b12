#include <iostream>
#include <string>
#include <vector>

#include "app/headless_runner.hpp"
#include "app/options.hpp"
#include "app/windowed_game.hpp"
#include "platform/app/freed_memory.hpp"

int main(int argc, char** argv) {
  egg::keepLargeBlocksReturnable();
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
  if (options->version) {
    std::cout << egg::versionText();
    return 0;
  }
  if (!options->headless) return egg::runWindowedMain(*options);
  if (!options->screenshotFile.empty()) return egg::runHeadlessScreenshotMain(*options);
  return egg::runHeadlessMain(*options);
}
