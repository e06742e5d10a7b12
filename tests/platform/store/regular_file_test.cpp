// Reading small files whole: a regular file of at most the limit is read, anything else in its
// place is refused without being read or waited on.
#include "platform/store/regular_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

using test::TempFolder;

TEST(RegularFile, OnlyRegularFilesUpToTheLimitAreRead) {
  TempFolder dir;
  constexpr size_t kLimit = 64;
  const std::string small = dir.file("small.json"), atLimit = dir.file("limit.bin"), over = dir.file("over.bin");
  const std::string fifo = dir.file("fifo"), folder = dir.file("folder"), link = dir.file("link");
  std::ofstream(small) << "{\"a\": 1}";
  std::ofstream(atLimit) << std::string(kLimit, 'x');
  std::ofstream(over) << std::string(kLimit + 1, 'x');
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  std::filesystem::create_symlink(small, link);
  const struct {
    std::string path;
    RegularFileRead result;
    std::string bytes;  // read, or the text left alone
    std::string why;    // part of the reason
  } cases[] = {
      {small, RegularFileRead::Ok, "{\"a\": 1}", ""},
      {link, RegularFileRead::Ok, "{\"a\": 1}", ""},
      {atLimit, RegularFileRead::Ok, std::string(kLimit, 'x'), ""},
      {over, RegularFileRead::TooLarge, "untouched", "65 bytes, larger than the 64-byte limit"},
      {dir.file("absent"), RegularFileRead::Missing, "untouched", "No such file"},
      {folder, RegularFileRead::NotRegular, "untouched", "not a regular file: a folder"},
      // Opened for reading, a FIFO would wait for a writer that never comes.
      {fifo, RegularFileRead::NotRegular, "untouched", "not a regular file: a FIFO"},
      // Endless: read to a limit, it would still be read at all.
      {"/dev/zero", RegularFileRead::NotRegular, "untouched", "not a regular file: a character device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes = "untouched", why = "stale";
    EXPECT_EQ(readRegularFile(c.path, kLimit, bytes, &why), c.result);
    EXPECT_EQ(bytes, c.bytes);
    if (c.why.empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

}  // namespace
}  // namespace egg
