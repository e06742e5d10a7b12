/*
 * Tests the checked record file and the lookup of per-user folders. The record tests write through
 * writeRecordFile, then compare raw bytes, damage them or read them back through readRecordFile,
 * so writer and reader are checked against the same layout. parseExact feeds the same damaged
 * bytes straight to the parser, without a file in between. Failing calls are checked for their
 * result, for text that names the path and, when reading, for a caller's buffer left as it was.
 * The folder tests set environment variables first and then compare the returned path.
 */
#include "platform/store/record_file.hpp"
#include "tests/support/env_override.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/data_folder.hpp"

namespace egg {
using egg::test::TempFolder;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes readAll(const std::string& path) {
  // Binary mode and stream-buffer iterators keep each byte, whitespace included. A file that
  // cannot be opened comes back as an empty vector.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const Bytes& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // caller can read the file straight away.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stores v low byte first: 9 at offset 10 becomes 09 00 00 00 in bytes 10 to 13. There is no
// bounds check, so at + 4 must not exceed b.size().
void putU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Rewrites the trailing checksum so a test reaches the check that comes after it.
void resign(Bytes& b) { putU32(b, b.size() - 4, recordCrc32(b.data(), b.size() - 4)); }

// Parses from a heap block of exactly the file's size, so the sanitizer build catches any read
// past the end.
RecordReadResult parseExact(const Bytes& file, uint32_t expectedType, Bytes& payload) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
  // An empty vector may return null from data(), which memcpy must not be given even for zero
  // bytes.
  if (!file.empty()) std::memcpy(exact.get(), file.data(), file.size());
  return parseRecord(exact.get(), file.size(), expectedType, payload, nullptr);
}

// Written low byte first like the other numbers, so it stands in the file as 54 41 44 50.
constexpr uint32_t kPlayerTag = 0x50444154;  // "PDAT"

// GoogleTest builds a new fixture object for each test, so a file left by one test is not seen by
// the next.
class RecordFileTest : public ::testing::Test {
protected:
  // Must stay declared before path, whose initializer calls dir.file(); members are initialized in
  // declaration order.
  TempFolder dir;
  std::string path = dir.file("playerInfo.dat");
};

TEST_F(RecordFileTest, LayoutIsLittleEndianWithTrailingCrc) {
  EXPECT_EQ(recordCrc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);  // the standard check value

  std::string error;
  ASSERT_TRUE(writeRecordFile(path, 0x11223344, {0xAA, 0xBB, 0xCC}, &error)) << error;
  const Bytes file = readAll(path);
  // The layout by offset: magic at 0, version at 4, type tag at 6, payload length at 10, payload
  // from 14. The edits in DamagedFilesAreRecognised rely on these offsets.
  const Bytes head = {'E', 'G', 'G', 'R', 0x01, 0x00, 0x44, 0x33, 0x22, 0x11, 0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC};
  ASSERT_EQ(file.size(), head.size() + 4);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 17), head);
  // The checksum covers the header as well as the payload, here 14 + 3 = 17 bytes, so a damaged
  // tag or length is noticed too.
  const uint32_t crc = recordCrc32(head.data(), head.size());
  EXPECT_EQ(Bytes(file.begin() + 17, file.end()),
            (Bytes{uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)}));
}

TEST_F(RecordFileTest, RoundTripReplacesTheFileWhole) {
  Bytes big(100000);
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  for (auto& b : big) b = static_cast<uint8_t>(rng());
  // The large payload goes first: if a shorter record were written over it without replacing it,
  // the old tail would show up in the file size check.
  for (const Bytes& payload : {big, Bytes{}, Bytes{0x2A, 0, 0, 0}}) {
    std::string error;
    ASSERT_TRUE(writeRecordFile(path, kPlayerTag, payload, &error)) << error;
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // Starts non-empty so that reading the empty payload has to clear what was there.
    Bytes got = {0xEE};
    EXPECT_EQ(readRecordFile(path, kPlayerTag, got, &error), RecordReadResult::Ok) << error;
    EXPECT_EQ(got, payload);
    EXPECT_EQ(fs::file_size(path), kRecordHeaderSize + payload.size() + kRecordTrailerSize);
  }
}

TEST_F(RecordFileTest, FailedWriteLeavesTheOldFileAndNamesThePath) {
  ASSERT_TRUE(writeRecordFile(path, kPlayerTag, {1, 2, 3}, nullptr));
  fs::create_directory(path + ".tmp");  // the temporary file cannot be created
  std::string error;
  EXPECT_FALSE(writeRecordFile(path, kPlayerTag, {9, 9}, &error));
  EXPECT_NE(error.find(path + ".tmp"), std::string::npos) << error;
  Bytes got;
  EXPECT_EQ(readRecordFile(path, kPlayerTag, got, nullptr), RecordReadResult::Ok);
  EXPECT_EQ(got, (Bytes{1, 2, 3}));

  // The parent folder does not exist, so this write fails for a different reason than the one
  // above, and the message has to name this path instead.
  const std::string nowhere = dir.file("missing/playerInfo.dat");
  EXPECT_FALSE(writeRecordFile(nowhere, kPlayerTag, {1}, &error));
  EXPECT_NE(error.find(nowhere), std::string::npos) << error;
}

TEST_F(RecordFileTest, FilesThatCannotBeOpenedOrAreTooLarge) {
  const std::string huge = dir.file("huge.dat");
  { std::ofstream(huge, std::ios::binary); }
  // The extra 1024 bytes exceed the header and trailer together (14 + 4), so the file is too big
  // even for a record with the largest payload.
  fs::resize_file(huge, kRecordMaxPayload + 1024);  // sparse: costs no disk
  const std::string fifo = dir.file("fifo.dat");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    RecordReadResult expected;
    std::string why;
  } cases[] = {
      {dir.file("absent.dat"), RecordReadResult::Missing, "No such file"},
      {dir.path(), RecordReadResult::Unreadable, "not a regular file: a folder"},
      {huge, RecordReadResult::Unreadable, "-byte limit"},
      // Opened as a file, a FIFO would wait for a writer forever.
      {fifo, RecordReadResult::Unreadable, "not a regular file: a FIFO"},
      {"/dev/zero", RecordReadResult::Unreadable, "not a regular file: a character device"},
  };
  for (const auto& c : cases) {
    // A marker value: a failed read must leave the caller's buffer alone.
    Bytes payload = {7};
    std::string error;
    EXPECT_EQ(readRecordFile(c.path, kPlayerTag, payload, &error), c.expected) << c.path;
    EXPECT_EQ(payload, Bytes{7}) << c.path;
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the path.
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST_F(RecordFileTest, WhateverIsLeftWhereTheTemporaryFileGoesIsReplaced) {
  // A FIFO there would take the record (or wait for a reader) and then be renamed over the save.
  const std::string tmp = path + ".tmp";
  ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0);
  std::string error;
  ASSERT_TRUE(writeRecordFile(path, kPlayerTag, {1, 2, 3}, &error)) << error;
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_FALSE(fs::exists(tmp));
  Bytes got;
  EXPECT_EQ(readRecordFile(path, kPlayerTag, got, &error), RecordReadResult::Ok) << error;
  EXPECT_EQ(got, (Bytes{1, 2, 3}));

  // A folder cannot be cleared away: the write fails, naming it, and the old save stays.
  fs::create_directory(tmp);
  EXPECT_FALSE(writeRecordFile(path, kPlayerTag, {9}, &error));
  EXPECT_NE(error.find(tmp), std::string::npos) << error;
  // got still holds 1, 2, 3 from the read above, so the Ok result is what shows that the old save
  // was read again.
  EXPECT_EQ(readRecordFile(path, kPlayerTag, got, &error), RecordReadResult::Ok) << error;
  EXPECT_EQ(got, (Bytes{1, 2, 3}));
}

TEST_F(RecordFileTest, DamagedFilesAreRecognised) {
  const Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(writeRecordFile(path, kPlayerTag, payload, nullptr));
  const Bytes good = readAll(path);
  // 14 bytes of header, 10 of payload and 4 of checksum. The cuts at 3, 13 and 20 below fall in
  // the magic, the header and the payload because of these sizes.
  ASSERT_EQ(good.size(), 28u);

  // Edits a copy, so good stays intact for the other cases and for the loop at the end.
  auto edited = [&](auto edit) {
    Bytes b = good;
    edit(b);
    return b;
  };
  // The expected results fix the order of the checks. A lone X is BadMagic while a three-byte
  // piece of the real magic is Truncated, so the bytes present are compared before the size is
  // judged. A flipped tag byte gives BadChecksum, so the checksum comes before the type. The
  // length 0xFFFFFFF0 plus 18 bytes of header and trailer would wrap to 2 in 32 bits and seem to
  // fit; it must still count as Truncated. A length of 9 needs 27 of the 28 bytes, so it is left
  // to the checksum.
  const struct {
    const char* name;
    Bytes file;
    RecordReadResult expected;
  } cases[] = {
      {"empty", {}, RecordReadResult::Truncated},
      {"part of the magic", Bytes(good.begin(), good.begin() + 3), RecordReadResult::Truncated},
      {"header cut", Bytes(good.begin(), good.begin() + 13), RecordReadResult::Truncated},
      {"payload cut", Bytes(good.begin(), good.begin() + 20), RecordReadResult::Truncated},
      {"checksum cut", Bytes(good.begin(), good.end() - 1), RecordReadResult::Truncated},
      {"length too large", edited([](Bytes& b) { putU32(b, 10, 0xFFFFFFF0u); }), RecordReadResult::Truncated},
      {"foreign bytes", Bytes{'{', '"', 'c', 'o', 'i', 'n', 's', '"', ':', '4', '2', '}'}, RecordReadResult::BadMagic},
      {"zeros", Bytes(28, 0), RecordReadResult::BadMagic},
      {"one foreign byte", Bytes{'X'}, RecordReadResult::BadMagic},
      {"newer version", edited([](Bytes& b) {
         b[4] = 2;
         resign(b);
       }),
       RecordReadResult::BadVersion},
      {"wrong type tag", edited([](Bytes& b) {
         // Re-signed, because with the old checksum this would be reported as BadChecksum, like
         // the flipped type byte below.
         putU32(b, 6, 0x0BADF00D);
         resign(b);
       }),
       RecordReadResult::WrongType},
      {"flipped payload byte", edited([](Bytes& b) { b[17] ^= 0x04; }), RecordReadResult::BadChecksum},
      {"flipped type byte", edited([](Bytes& b) { b[7] ^= 0x01; }), RecordReadResult::BadChecksum},
      {"flipped checksum byte", edited([](Bytes& b) { b.back() ^= 0x80; }), RecordReadResult::BadChecksum},
      {"length too small", edited([](Bytes& b) { putU32(b, 10, 9); }), RecordReadResult::BadChecksum},
      {"bytes after the record", edited([](Bytes& b) { b.push_back(0); }), RecordReadResult::BadChecksum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shared by both reads below, so the marker has to survive the parser and the file reader
    // alike.
    Bytes out = {0xEE};
    EXPECT_EQ(parseExact(c.file, kPlayerTag, out), c.expected);
    writeAll(path, c.file);
    std::string error;
    EXPECT_EQ(readRecordFile(path, kPlayerTag, out, &error), c.expected);
    EXPECT_EQ(out, Bytes{0xEE});  // nothing half-read reaches the caller
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(describe(c.expected)), std::string::npos) << error;
  }

  // Every cut of a good file is noticed, wherever the cut falls.
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes out;
    // Runs from the empty file up to 27 of 28 bytes. A cut is never taken for a bad checksum,
    // since the length field or the missing header gives it away first.
    EXPECT_EQ(parseExact(Bytes(good.begin(), good.begin() + static_cast<long>(n)), kPlayerTag, out),
              RecordReadResult::Truncated)
        << "cut at " << n;
  }
}

// The user's home as the password database has it: where the folders go when HOME is unset.
std::string passwdHome() {
  // getpwuid returns null when the user has no entry, and its result may be overwritten by a later
  // call; returning a std::string copies the text out.
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(DataFolder, FollowsTheXdgRules) {
  // SDL makes the folders it names: they live in a temporary folder here.
  TempFolder root;
  const std::string xdg = root.file("xdg"), home = root.file("home");
  // An empty or relative value counts the same as an unset one, and the search moves on:
  // XDG_DATA_HOME, then HOME, then the password database. So "relative/dir" with a usable HOME
  // ends below HOME.
  const struct {
    std::optional<std::string> xdg, home;
    std::string expected;
  } cases[] = {
      {xdg, home, xdg + "/eggspire"},
      {std::nullopt, home, home + "/.local/share/eggspire"},
      {"", home, home + "/.local/share/eggspire"},
      {"relative/dir", home, home + "/.local/share/eggspire"},
      {std::nullopt, std::nullopt, passwdHome() + "/.local/share/eggspire"},
      {std::nullopt, "", passwdHome() + "/.local/share/eggspire"},
      {std::nullopt, "relative/home", passwdHome() + "/.local/share/eggspire"},
  };
  for (const auto& c : cases) {
    test::EnvOverride env;
    env.set("XDG_DATA_HOME", c.xdg);
    env.set("HOME", c.home);
    std::string why;
    EXPECT_EQ(defaultDataFolder(&why), c.expected) << c.xdg.value_or("<unset>") << " / " << c.home.value_or("<unset>");
    // Success must leave no reason behind.
    EXPECT_EQ(why, "");
  }
}

TEST(DataFolder, ConfigAndStateFoldersFollowTheXdgRules) {
  // Function pointers let one loop put both lookups through the same four steps.
  const struct {
    const char* variable;
    std::string (*folder)();
    const char* belowHome;
  } kinds[] = {{"XDG_CONFIG_HOME", userConfigFolder, "/.config/eggspire"},
               {"XDG_STATE_HOME", userStateFolder, "/.local/state/eggspire"}};
  for (const auto& k : kinds) {
    test::EnvOverride env;
    env.set("HOME", "/home/ann");
    env.set(k.variable, "/xdg/base");
    EXPECT_EQ(k.folder(), "/xdg/base/eggspire") << k.variable;
    // From here each step takes away one more source: first the variable is unusable, then unset,
    // then HOME goes as well. The order matters, because HOME is consulted only once the variable
    // gives no absolute path.
    env.set(k.variable, "relative");
    EXPECT_EQ(k.folder(), std::string("/home/ann") + k.belowHome) << k.variable;
    env.set(k.variable, std::nullopt);
    EXPECT_EQ(k.folder(), std::string("/home/ann") + k.belowHome) << k.variable;
    env.set("HOME", std::nullopt);
    EXPECT_EQ(k.folder(), passwdHome() + k.belowHome) << k.variable;
  }
}

TEST(DataFolder, EnsureFolderCreatesParentsAndRefusesAFile) {
  TempFolder dir;
  const std::string nested = dir.file("a/b/eggspire");
  std::string error;
  ASSERT_TRUE(ensureFolder(nested, &error)) << error;
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(ensureFolder(nested, &error)) << error;  // already there

  const std::string file = dir.file("a/plain-file");
  // Needs the folder "a", which the ensureFolder call above made as a parent of the nested path.
  writeAll(file, {1});
  // A plain file blocks the path both as its last part and as a parent of it.
  for (const std::string& bad : {file, file + "/below"}) {
    // Without this, text from the previous round could be mistaken for a new message.
    error.clear();
    EXPECT_FALSE(ensureFolder(bad, &error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  EXPECT_FALSE(ensureFolder("", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace egg
