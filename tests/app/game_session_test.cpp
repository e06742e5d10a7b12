// A launch whose log file cannot be written goes on, and says so.
#include "app/game_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/log.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

TEST(GameSession, ALogFileThatCannotBeWrittenIsReported) {
  test::TempFolder data;
  std::filesystem::create_directory(data.file("eggspire.log"));
  GameSession::Setup setup;
  setup.dataFolder = data.path();
  GameSession session(setup);
  bool reported = false;
  for (const std::string& l : Log::instance().lines())
    reported |= l == "cannot write the log file " + data.file("eggspire.log") +
                         ": not a regular file; logging to standard error only";
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace egg
