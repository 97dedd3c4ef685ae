#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "base/error.h"
#include "files/fshell.h"
#include "files/zar.h"
#include "tests/support/fatal_error.h"

namespace {

std::string Deflate(const std::string &data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef *>(&packed[0]), &size,
            reinterpret_cast<const Bytef *>(data.data()), uLong(data.size()), 9);
  packed.resize(size);
  return packed;
}

// Text of the given length that deflates to roughly half its size.
std::string Digits(size_t length, uint32_t seed = 1) {
  std::string text(length, '0');
  for (char &c : text) {
    seed = seed * 1103515245u + 12345u;
    c = char('0' + (seed >> 16) % 10);
  }
  return text;
}

void Put32(std::string &bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++)
    bytes[at + i] = char(value >> (8 * i));
}
uint32_t Get32(const std::string &bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; i--)
    value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

struct record_c {
  std::string name;
  uint32_t unpacked_size;
  std::string stored; // what goes into the data area
};

record_c Stored(const std::string &name, const std::string &data) {
  return {name, uint32_t(data.size()), data};
}
record_c Compressed(const std::string &name, const std::string &data) {
  return {name, uint32_t(data.size()), Deflate(data)};
}

// Lays out an archive by hand: header, records padded to 4 bytes, then the data blocks.
std::string BuildArchive(const std::vector<record_c> &records) {
  std::string directory;
  size_t data_offset = 16;
  for (const record_c &r : records)
    data_offset += (16 + r.name.size() + 1 + 3) & ~size_t(3);
  std::string data;
  for (const record_c &r : records) {
    size_t at = directory.size();
    directory.resize(at + ((16 + r.name.size() + 1 + 3) & ~size_t(3)), '\0');
    Put32(directory, at, uint32_t(directory.size() - at));
    Put32(directory, at + 4, r.unpacked_size);
    Put32(directory, at + 8, uint32_t(r.stored.size()));
    Put32(directory, at + 12, uint32_t(data_offset + data.size()));
    std::memcpy(&directory[at + 16], r.name.c_str(), r.name.size());
    data += r.stored;
  }
  std::string archive = "ZAR4" + std::string(12, '\0') + directory + data;
  Put32(archive, 4, uint32_t(archive.size()));
  Put32(archive, 8, uint32_t(directory.size()));
  Put32(archive, 12, uint32_t(records.size()));
  return archive;
}

class ZarTest : public ::testing::Test {
protected:
  void TearDown() override { std::remove(path.c_str()); }

  const char *Write(const std::string &bytes) {
    FILE *file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path.c_str();
  }

  std::string Load(const char *name) {
    ifsfile_c file(name);
    return std::string(reinterpret_cast<const char *>(file.GetData()), size_t(file.GetSize()));
  }

  void ExpectMountError(const std::string &bytes, const std::string &module,
                        const std::string &message) {
    Write(bytes);
    EXPECT_EQ(FatalErrorOf([&] { zar_c zar(path.c_str()); }), module + "|" + path + "|" + message);
    EXPECT_EQ(GetFileAccess()->FileSize(path.c_str()), int32_t(bytes.size()))
        << "a failed mount must leave the disk access current";
  }

  std::string path = ::testing::TempDir() + "zar_test_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".zar";
};

TEST_F(ZarTest, ServesStoredAndCompressedEntriesWhileMounted) {
  std::string big = Digits(400000); // deflates to well over 128 KiB: several staging chunks
  std::string zlib_lookalike = Deflate("inner");
  std::string zeros(1 << 20, '\0'); // close to the most that deflate can shrink
  Write(BuildArchive({Stored("k-vale.dem", "DEMO\n"), Compressed("gfx\\Big.txt", big),
                      Stored("raw.z", zlib_lookalike), Stored("empty", ""),
                      Stored("K-VALE.DEM", "shadowed"), Compressed("zeros", zeros)}));
  ASSERT_GT(Deflate(big).size(), size_t(zar_c::staging_size));
  ASSERT_GT(zeros.size() / Deflate(zeros).size(), 1000u);
  illaccess_c *disk = GetFileAccess();
  {
    zar_c zar(path.c_str());
    EXPECT_EQ(GetFileAccess(), &zar);
    EXPECT_EQ(zar.GetEntryCount(), 6);
    EXPECT_EQ(Load("K-Vale.dem"), "DEMO\n"); // case-insensitive, and the first of two wins
    EXPECT_EQ(Load("GFX\\big.TXT"), big);
    EXPECT_EQ(Load("raw.z"), zlib_lookalike); // stored bytes are never inflated
    EXPECT_EQ(Load("empty"), "");
    EXPECT_TRUE(Load("zeros") == zeros);
    current_directory_scope_c gfx("gfx");
    EXPECT_EQ(Load("big.txt"), big); // the current directory prefixes the name
  }
  EXPECT_EQ(GetFileAccess(), disk);
}

TEST_F(ZarTest, EntryErrorsNameThePath) {
  Write(BuildArchive({Stored("a.txt", "abc"), Compressed("b.txt", Digits(1000))}));
  zar_c zar(path.c_str());
  char buffer[999];
  struct {
    const char *name;
    int32_t buffer_size;
    const char *message;
  } cases[] = {{"missing.txt", 0, "File does not exist!"},
               {"a.txt", 2, "Out of buffer!"},
               {"b.txt", 999, "Out of buffer!"}};
  for (const auto &c : cases)
    EXPECT_EQ(FatalErrorOf([&] {
                if (c.buffer_size)
                  zar.LoadFile(c.name, buffer, c.buffer_size);
                else
                  zar.FileSize(c.name);
              }),
              std::string("ZAR|") + c.name + "|" + c.message);
}

TEST_F(ZarTest, DamagedCompressedDataIsAnInvalidArchive) {
  std::string text = Digits(300000);
  std::string packed = Deflate(text);
  std::string garbled = packed;
  garbled[packed.size() / 2] ^= 0x55;
  garbled[packed.size() / 2 + 1] ^= 0x55;
  std::string cases[] = {
      // the stream ends early: stored data cut short
      BuildArchive({{"x", uint32_t(text.size()), packed.substr(0, packed.size() - 1000)}}),
      // the stream ends early: it inflates to less than the unpacked size
      BuildArchive({{"x", uint32_t(text.size() + 1), packed}}),
      // it inflates to more than the unpacked size
      BuildArchive({{"x", uint32_t(text.size() - 1), packed}}),
      // bytes left over after the end of the stream
      BuildArchive({{"x", uint32_t(text.size()), packed + "tail"}}),
      // corrupt deflate data, and something that is no zlib stream at all
      BuildArchive({{"x", uint32_t(text.size()), garbled}}),
      BuildArchive({{"x", 10, "not zlib"}}),
      BuildArchive({{"x", 10, ""}}),
  };
  for (const std::string &archive : cases) {
    Write(archive);
    zar_c zar(path.c_str());
    std::vector<char> buffer(text.size() + 1);
    EXPECT_EQ(FatalErrorOf([&] { zar.LoadFile("x", buffer.data(), int32_t(buffer.size())); }),
              "ZAR|" + path + "|Invalid archive!");
  }
}

TEST_F(ZarTest, HeaderErrors) {
  std::string good = BuildArchive({Stored("a", "abc"), Stored("b", "def")});
  std::string bad_magic = good;
  bad_magic[3] = '3';
  std::string too_long = good;
  Put32(too_long, 4, uint32_t(good.size() + 1)); // the directory itself is intact
  std::string no_directory = good;
  Put32(no_directory, 8, 0);
  std::string no_entries = good;
  Put32(no_entries, 12, 0);
  ExpectMountError(bad_magic, "ZAR", "Not a ZAR file!");
  ExpectMountError(too_long, "ZAR", "Unexpected end of file!");
  ExpectMountError(no_directory, "ZAR", "Empty archive!");
  ExpectMountError(no_entries, "ZAR", "Empty archive!");
  ExpectMountError(good.substr(0, 10), "FSHELL", "Unable to read file!");

  // A directory reaching past the end of the file is a short read, however large it claims to
  // be; nothing is allocated for it.
  std::string long_directory = good;
  Put32(long_directory, 8, uint32_t(good.size()));
  ExpectMountError(long_directory, "FSHELL", "Unable to read file!");
  Put32(long_directory, 8, 0xFFFFFFF0u);
  ExpectMountError(long_directory, "FSHELL", "Unable to read file!");

  std::remove(path.c_str());
  EXPECT_EQ(FatalErrorOf([&] { zar_c zar(path.c_str()); }),
            "FSHELL|" + path + "|File does not exist!");
}

// Directory bytes that do not fit the directory or the file must never be followed.
TEST_F(ZarTest, CorruptedDirectoryIsAnInvalidArchive) {
  const std::string good = BuildArchive({Stored("first.txt", "abc"), Stored("second", "xyz")});
  const size_t first = 16, second = first + Get32(good, first);
  struct {
    const char *what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"more entries than the directory can hold", 12, 1000},
      {"record length zero", first, 0},
      {"record length shorter than its fields", first, 16},
      {"record length past the directory", second, 1000},
      {"record length wrapping around", second, 0xFFFFFFFFu},
      {"data offset past the file", second + 12, uint32_t(good.size())},
      {"data offset wrapping around", first + 12, 0xFFFFFFFFu},
      {"stored size past the file", first + 8, 1000},
      {"unpacked size beyond 2 GiB", first + 4, 0x80000000u},
      {"more than 3 compressed bytes can inflate to", first + 4, 3 * 1032 + 1032},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    Put32(bytes, c.at, c.value);
    ExpectMountError(bytes, "ZAR", "Invalid archive!");
  }
  // A name that runs to the end of its record without its terminator.
  std::string unterminated = BuildArchive({Stored("abc", "1")});
  Put32(unterminated, 16, 16 + 3);
  std::memset(&unterminated[16 + 16], 'n', 4);
  Put32(unterminated, 8, 16 + 3);
  ExpectMountError(unterminated, "ZAR", "Invalid archive!");
  // Truncated archives whose header claims only what is left: a cut directory cannot be read,
  // a cut data area leaves records pointing past the end.
  const size_t data_start = 16 + Get32(good, 8);
  for (size_t cut = 16; cut < good.size(); cut += 7) {
    std::string bytes = good.substr(0, cut);
    Put32(bytes, 4, uint32_t(cut));
    SCOPED_TRACE(cut);
    if (cut < data_start)
      ExpectMountError(bytes, "FSHELL", "Unable to read file!");
    else
      ExpectMountError(bytes, "ZAR", "Invalid archive!");
  }
}

// Randomly damaged and cut archives: mounting and reading every entry either works or ends in
// one of the engine's fatal errors; under the sanitizers no read leaves a buffer.
TEST_F(ZarTest, RandomlyDamagedArchivesEndInFatalErrors) {
  const std::string good = BuildArchive(
      {Stored("a.txt", "abc"), Compressed("dir\\b.txt", Digits(5000)), Stored("c", "")});
  uint32_t seed = 2024;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int mounted = 0, failed = 0;
  for (int round = 0; round < 3000; round++) {
    std::string bytes = good;
    for (int i = 0; i <= round % 4; i++)
      bytes[next() % bytes.size()] = char(next() >> 24);
    if (round % 5 == 0)
      bytes.resize(next() % bytes.size());
    Write(bytes);
    try {
      zar_c zar(path.c_str());
      mounted++;
      for (const zar_entry_c &entry : zar.GetEntries()) {
        std::vector<char> buffer(std::min<uint32_t>(entry.unpacked_size, 1 << 20));
        zar.LoadFile(entry.name, buffer.data(), int32_t(buffer.size()));
      }
    } catch (const fatal_error_c &) {
      failed++;
    }
  }
  EXPECT_GT(mounted, 0);
  EXPECT_GT(failed, 0);
}

} // namespace
