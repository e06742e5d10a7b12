// The log file: lines kept from before it opened are copied in; anything but a regular file in
// its place is refused, with the reason, and never waited on.
#include "platform/core/log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

using test::TempFolder;

// The one process-wide log, given back as the test found it.
struct QuietLog {
  Log& log = Log::instance();
  QuietLog() { log.setEcho(false); }
  ~QuietLog() {
    log.closeFile();
    log.setEcho(true);
  }
};

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Log, OpensOnlyARegularFileAndSaysWhyNot) {
  TempFolder dir;
  QuietLog quiet;
  quiet.log.clearKept();
  quiet.log.line("before the file");
  const std::string path = dir.file("eggspire.log");
  std::string why;
  ASSERT_TRUE(quiet.log.openFile(path, &why)) << why;
  quiet.log.line("after");
  EXPECT_EQ(contents(path), "before the file\nafter\n");
  ASSERT_TRUE(quiet.log.openFile(path, &why)) << why;
  quiet.log.line("appended");
  EXPECT_EQ(contents(path), "before the file\nafter\nbefore the file\nafter\nappended\n");

  const std::string fifo = dir.file("fifo.log"), folder = dir.file("folder.log");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  const struct {
    std::string path;
    std::string why;
  } refused[] = {
      // Opened for writing, a FIFO with no reader would hold the start until one came.
      {fifo, "not a regular file"},
      {folder, "not a regular file"},
      {"/dev/null", "not a regular file"},
      {dir.file("no/such/folder.log"), "No such file or directory"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(quiet.log.openFile(c.path, &why));
    EXPECT_EQ(why, c.why);
    quiet.log.line("kept, not written");
  }
  EXPECT_EQ(contents(path), "before the file\nafter\nbefore the file\nafter\nappended\n");
  quiet.log.clearKept();
}

}  // namespace
}  // namespace egg
