/*
 * Turns the command line into one run and its exit code. A refused command line prints one message
 * to standard error and ends with 2; help and version print to standard output and end with 0;
 * otherwise the windowed, headless-screenshot or headless run decides the code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/headless_runner.hpp"
#include "app/options.hpp"
#include "app/windowed_game.hpp"
#include "platform/app/freed_memory.hpp"
#ifndef __EMSCRIPTEN__
#include "platform/net/curl_library.hpp"
#endif

int main(int argc, char** argv) {
  egg::keepLargeBlocksReturnable();
#ifndef __EMSCRIPTEN__
  // While main is the only thread; without the library the game runs offline and says so later.
  egg::loadCurlBeforeThreads();
#endif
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
