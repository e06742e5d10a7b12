// The shipped files: found beside the executable, read whole through the asset reader, and
// anything that is no readable file refused with its name.
#include "platform/data/asset_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/data/asset_folder.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

using test::TempFolder;

// The stream is a temporary, closed at the end of the statement, so the bytes can be read back as
// soon as this returns. The length comes from size(), which lets zero bytes through.
void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(AssetReader, ReadsEveryByteOfAFileOverManyChunks) {
  TempFolder dir;
  std::string bytes(200'000, '\0');  // past the reader's 64 KiB chunks, zero bytes included
  // The pattern repeats after 251 bytes, and 65,536 is no multiple of that, so chunks swapped or
  // read twice would not match. The 200,000 bytes make three full chunks and a last one of 3,392.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
  write(dir.file("blob.bin"), bytes);
  std::string read, why;
  ASSERT_TRUE(readAsset(dir.file("blob.bin"), read, &why)) << why;
  EXPECT_EQ(read, bytes);

  auto reader = AssetReader::open(dir.file("blob.bin"), &why);
  ASSERT_NE(reader, nullptr) << why;
  EXPECT_EQ(reader->size(), static_cast<int64_t>(bytes.size()));
  std::string tail(100, '\0');
  char skip[199'950];
  ASSERT_EQ(reader->read(skip, sizeof skip), sizeof skip);
  // 199,950 bytes are already read, so 50 are left for a request of 100.
  EXPECT_EQ(reader->read(tail.data(), tail.size()), 50u) << "the end comes short, not as a failure";
  EXPECT_FALSE(reader->failed());
  EXPECT_EQ(tail.substr(0, 50), bytes.substr(199'950));
}

TEST(AssetReader, RefusesWhatIsNoReadableFileNamingIt) {
  TempFolder dir;
  std::filesystem::create_directory(dir.file("folder"));
  // Opening a fifo for reading normally blocks until a writer comes, and none does here: a reader
  // that waited would hang the test.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  write(dir.file("big"), std::string(2000, 'x'));
  const struct {
    std::string path;
    size_t limit;
    std::string reason;
  } cases[] = {
      {dir.file("missing.json"), AssetReader::kMaxBytes, "No such file or directory"},
      {dir.file("folder"), AssetReader::kMaxBytes, "not a regular file"},
      {dir.file("fifo"), AssetReader::kMaxBytes, "not a regular file"},  // refused, never waited on
      {dir.file("big"), 1000, "larger than 1000 bytes"},
  };
  for (const auto& c : cases) {
    // bytes starts with a text of its own, so a refused read that cleared or partly filled the
    // output would show.
    std::string bytes = "untouched", why;
    EXPECT_FALSE(readAsset(c.path, bytes, &why, c.limit)) << c.path;
    EXPECT_NE(why.find("'" + c.path + "'"), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(bytes, "untouched");
  }
}

TEST(AssetFolder, TheBuildTreeRunsWithTheShippedAssetsBesideIt) {
  const std::string folder = builtInAssetFolder();
  // On Linux /proc/self/exe links to the running program; canonical() follows it to the real file,
  // whatever the working directory.
  const std::string base = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  EXPECT_EQ(folder, base + "/assets") << "found from the executable, not from a path compiled in";
  std::string bytes, why;
  EXPECT_TRUE(readAsset(folder + "/scenes/game.json", bytes, &why)) << why;
  ASSERT_TRUE(readAsset(folder + "/" + kUiFontAsset, bytes, &why)) << why;
  // The length 4 is given because the text begins with a zero byte and would otherwise end there.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\0", 4)) << "a TrueType font";
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/fonts/DejaVuSans.LICENSE"));
}

TEST(AssetFolder, AnOverrideFolderNeedHoldOnlyWhatItReplaces) {
  TempFolder own;
  // An ofstream makes no missing folders, so this one must exist before the font is written.
  std::filesystem::create_directories(own.file("fonts"));
  write(own.file(kUiFontAsset), "a font of mine");
  // The file holds no real font: assetPath() goes by whether the file is there, not by what is in
  // it. The icon is absent from the folder, so the built-in one is chosen.
  EXPECT_EQ(assetPath(own.path(), kUiFontAsset), own.file(kUiFontAsset));
  EXPECT_EQ(assetPath(own.path(), kWindowIconAsset), builtInAssetFolder() + "/" + kWindowIconAsset);
  EXPECT_EQ(assetPath("", kUiFontAsset), builtInAssetFolder() + "/" + kUiFontAsset);
}

}  // namespace
}  // namespace egg
