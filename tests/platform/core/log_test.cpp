// The log file: lines kept from before it opened are copied in, each with the time it was written;
// anything but a regular file in its place is refused, with the reason, and never waited on; a
// file past its size is rotated to one older copy.
#include "platform/core/log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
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

// The file's lines without their time stamps, which must each be there and well formed.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::string out, line;
  static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, stamp)) return "unstamped line: " + line;
    out += line.substr(m.length()) + "\n";
  }
  return out;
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

TEST(Log, AFileGrownPastItsSizeIsRotatedToOneOlderCopy) {
  TempFolder dir;
  QuietLog quiet;
  quiet.log.clearKept();
  quiet.log.setMaxFileBytes(1000);
  const std::string path = dir.file("eggspire.log");
  {
    std::ofstream big(path);
    big << std::string(1500, 'x') << '\n';  // left by the last launch, already too big
  }
  ASSERT_TRUE(quiet.log.openFile(path));
  const std::string line(90, 'a');  // 24 bytes of time stamp and space, 91 with the newline
  for (int i = 0; i < 30; ++i) quiet.log.line(line + std::to_string(i % 10));
  quiet.log.closeFile();
  quiet.log.setMaxFileBytes(Log::kDefaultMaxFileBytes);
  quiet.log.clearKept();

  EXPECT_LE(std::filesystem::file_size(path), 1000u + 115u);
  ASSERT_TRUE(std::filesystem::exists(path + ".1"));
  EXPECT_LE(std::filesystem::file_size(path + ".1"), 1000u + 115u) << "the launch's old file went first";
  EXPECT_FALSE(std::filesystem::exists(path + ".2"));
  // Nothing written in this launch is lost from the newest file: it ends on the last line.
  const std::string last = contents(path);
  EXPECT_EQ(last.substr(last.size() - 92), line + "9\n");
}

}  // namespace
}  // namespace egg
