#include "platform/store/record_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/printable.hpp"
#include "platform/store/commit_log.hpp"
#include "platform/store/regular_file.hpp"
#include "platform/store/storage_sync.hpp"

namespace egg {
namespace {

constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = makeCrcTable();

void putU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t getU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

std::string sysError(const std::string& what, const std::string& path) {
  return what + " " + printable(path) + ": " + std::strerror(errno);
}

// A fresh file: whatever was left at `path` (a FIFO, say, that would take the record and then be
// renamed over the save) is removed first, and a folder there makes the create fail.
std::FILE* createFresh(const std::string& path) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The rename is only durable once the folder entry itself reaches the device.
void syncParentFolder(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) parent = ".";
  int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

const char* describe(RecordReadResult result) {
  switch (result) {
    case RecordReadResult::Ok: return "ok";
    case RecordReadResult::Missing: return "file does not exist";
    case RecordReadResult::Unreadable: return "file cannot be read";
    case RecordReadResult::Truncated: return "file is cut short";
    case RecordReadResult::BadMagic: return "not a record file";
    case RecordReadResult::BadVersion: return "record format version not supported";
    case RecordReadResult::WrongType: return "record of another type";
    case RecordReadResult::BadChecksum: return "record is damaged (checksum mismatch)";
  }
  return "unknown result";
}

uint32_t recordCrc32(const uint8_t* data, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool writeRecordFile(const std::string& path, uint32_t typeTag, const std::vector<uint8_t>& payload,
                     std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (payload.size() > kRecordMaxPayload) {
    return fail("cannot write " + printable(path) + ": payload of " + std::to_string(payload.size()) +
                " bytes exceeds the limit of " + std::to_string(kRecordMaxPayload));
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(kRecordHeaderSize + payload.size() + kRecordTrailerSize);
  bytes.insert(bytes.end(), kRecordMagic, kRecordMagic + 4);
  putU16(bytes, kRecordFormatVersion);
  putU32(bytes, typeTag);
  putU32(bytes, static_cast<uint32_t>(payload.size()));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  putU32(bytes, recordCrc32(bytes.data(), bytes.size()));

  CommitLog& log = CommitLog::instance();
  if (log.enabled()) log.note("handed", path, {{"record", hexOf(payload)}});
  const std::string tmp = path + ".tmp";
  std::FILE* f = createFresh(tmp);
  if (!f) return fail(sysError("cannot create", tmp));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
            ::fsync(::fileno(f)) == 0;
  std::string why = ok ? std::string() : sysError("cannot write", tmp);
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    why = sysError("cannot write", tmp);
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = "cannot replace " + printable(path) + " with " + printable(tmp) + ": " + std::strerror(errno);
  }
  if (!ok) {
    std::remove(tmp.c_str());
    return fail(why);
  }
  syncParentFolder(path);
  if (log.enabled()) log.note("committed", path, {{"record", hexOf(payload)}});
  storageWritten();
  return true;
}

RecordReadResult parseRecord(const uint8_t* data, size_t size, uint32_t expectedType, std::vector<uint8_t>& payload,
                             std::string* detail) {
  auto result = [&](RecordReadResult r, const std::string& why) {
    if (detail) *detail = why;
    return r;
  };
  const size_t magicSeen = size < 4 ? size : 4;
  if (magicSeen > 0 && std::memcmp(data, kRecordMagic, magicSeen) != 0)
    return result(RecordReadResult::BadMagic, "does not start with \"EGGR\"");
  if (size < kRecordHeaderSize) {
    return result(RecordReadResult::Truncated, "only " + std::to_string(size) + " bytes, shorter than the " +
                                                   std::to_string(kRecordHeaderSize) + "-byte header");
  }
  const uint16_t version = getU16(data + 4);
  if (version != kRecordFormatVersion) {
    return result(RecordReadResult::BadVersion, "format version " + std::to_string(version) + ", this build reads " +
                                                    std::to_string(kRecordFormatVersion));
  }
  const uint32_t type = getU32(data + 6);
  const uint64_t length = getU32(data + 10);
  const uint64_t expectedSize = kRecordHeaderSize + length + kRecordTrailerSize;
  if (size < expectedSize) {
    return result(RecordReadResult::Truncated,
                  std::to_string(size) + " bytes, the record needs " + std::to_string(expectedSize));
  }
  if (size > expectedSize) {
    return result(RecordReadResult::BadChecksum,
                  std::to_string(size - expectedSize) +
                      " bytes follow the end of the record; its length field is damaged");
  }
  const size_t crcAt = kRecordHeaderSize + static_cast<size_t>(length);
  const uint32_t stored = getU32(data + crcAt);
  const uint32_t computed = recordCrc32(data, crcAt);
  if (stored != computed) return result(RecordReadResult::BadChecksum, "checksum mismatch");
  if (type != expectedType) {
    return result(RecordReadResult::WrongType,
                  "holds a record of type " + std::to_string(type) + ", expected " + std::to_string(expectedType));
  }
  payload.assign(data + kRecordHeaderSize, data + crcAt);
  if (detail) detail->clear();
  return RecordReadResult::Ok;
}

RecordReadResult readRecordFile(const std::string& path, uint32_t expectedType, std::vector<uint8_t>& payload,
                                std::string* error) {
  auto result = [&](RecordReadResult r, const std::string& why) {
    if (error) *error = printable(path) + ": " + why;
    if (CommitLog::instance().enabled())
      CommitLog::instance().note("read", path, {{"record", nullptr}, {"result", describe(r)}});
    return r;
  };
  constexpr size_t kLimit = kRecordHeaderSize + kRecordMaxPayload + kRecordTrailerSize;
  std::string bytes;
  std::string why;
  switch (readRegularFile(path, kLimit, bytes, &why)) {
    case RegularFileRead::Ok: break;
    case RegularFileRead::Missing: return result(RecordReadResult::Missing, why);
    // A folder or a FIFO in the file's place is as unusable as a damaged file, and never waited on.
    case RegularFileRead::NotRegular:
    case RegularFileRead::TooLarge:
    case RegularFileRead::Unreadable: return result(RecordReadResult::Unreadable, why);
  }

  std::string detail;
  const RecordReadResult r = parseRecord(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), expectedType,
                                         payload, &detail);
  if (r == RecordReadResult::Ok) {
    if (error) error->clear();
    if (CommitLog::instance().enabled())
      CommitLog::instance().note("read", path, {{"record", hexOf(payload)}, {"result", describe(r)}});
    return r;
  }
  return result(r, std::string(describe(r)) + ": " + detail);
}

}  // namespace egg
