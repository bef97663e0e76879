// Makes the inputs of the whole-run benchmark, the same on every machine (fixed seed):
//
//   make_scan_tree tree DIR          20,000 files in 200 leaf directories of 100 files, three
//                                    levels deep (5 x 5 x 8); sizes spread around a median of
//                                    about 700 bytes; text, ELF, PE, ZIP, gzip, PNG and random
//                                    binary files
//   make_scan_tree patterns N FILE   a pattern file declaring N formats with random signatures
//                                    at the start, a little way in, and at the end of files

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSeed = 20261213;
constexpr int kTopDirectories = 5;
constexpr int kMiddleDirectories = 5;
constexpr int kLeafDirectories = 8;
constexpr int kFilesPerLeaf = 100;
constexpr double kMedianSize = 700;

class Maker {
 public:
  Bytes file(int index) {
    std::size_t size = drawSize();
    switch (index % 7) {
      case 0:
        return text(size);
      case 1:
        return elf(size);
      case 2:
        return pe(size);
      case 3:
        return zip(size);
      case 4:
        return gzip(size);
      case 5:
        return png(size);
      default:
        return randomBytes(size);
    }
  }

  std::uint8_t byte() { return static_cast<std::uint8_t>(random_() & 0xFF); }

 private:
  // Log-normal sizes: most files small, a few of several kilobytes.
  std::size_t drawSize() {
    std::lognormal_distribution<double> sizes(std::log(kMedianSize), 0.9);
    return static_cast<std::size_t>(std::clamp(sizes(random_), 1.0, 65536.0));
  }

  Bytes randomBytes(std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) b = byte();
    return bytes;
  }

  Bytes text(std::size_t size) {
    static const char kWords[][8] = {"the", "file", "scan", "bytes", "format", "and", "of", "data"};
    Bytes bytes;
    while (bytes.size() < size) {
      const char* word = kWords[random_() % 8];
      bytes.insert(bytes.end(), word, word + std::char_traits<char>::length(word));
      bytes.push_back(random_() % 9 == 0 ? '\n' : ' ');
    }
    bytes.resize(size);
    return bytes;
  }

  static void put(Bytes& bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t v : values) {
      if (at < bytes.size()) bytes[at] = v;
      ++at;
    }
  }

  static void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    put(bytes, at,
        {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
         static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
  }

  Bytes elf(std::size_t size) {
    Bytes bytes = randomBytes(std::max<std::size_t>(size, 64));
    // 64-bit little-endian executable for x86-64.
    put(bytes, 0,
        {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0x3E, 0, 1, 0, 0, 0});
    return bytes;
  }

  Bytes pe(std::size_t size) {
    Bytes bytes = randomBytes(std::max<std::size_t>(size, 256));
    put(bytes, 0, {'M', 'Z'});
    put32(bytes, 0x3C, 0x80);
    // "PE\0\0", machine i386, then an optional header of a 32-bit image.
    put(bytes, 0x80, {'P', 'E', 0, 0, 0x4C, 0x01, 1, 0});
    put(bytes, 0x80 + 20, {0xE0, 0, 0x02, 0x01, 0x0B, 0x01});
    return bytes;
  }

  Bytes zip(std::size_t size) {
    Bytes bytes = randomBytes(std::max<std::size_t>(size, 64));
    put(bytes, 0, {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0});
    // End of central directory record, without a comment, as the last 22 bytes.
    std::size_t end = bytes.size() - 22;
    put(bytes, end, {'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0});
    put(bytes, end + 20, {0, 0});
    return bytes;
  }

  Bytes gzip(std::size_t size) {
    Bytes bytes = randomBytes(std::max<std::size_t>(size, 20));
    put(bytes, 0, {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3});
    return bytes;
  }

  Bytes png(std::size_t size) {
    Bytes bytes = randomBytes(std::max<std::size_t>(size, 64));
    put(bytes, 0, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'});
    put(bytes, bytes.size() - 12, {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return bytes;
  }

  std::mt19937 random_{kSeed};
};

// A letter followed by a number (built in place: GCC 12 warns wrongly about "t" + to_string).
std::string numbered(char letter, int number) {
  std::string text(1, letter);
  text += std::to_string(number);
  return text;
}

int makeTree(const fs::path& root) {
  static const char* kKinds[] = {"txt", "elf", "exe", "zip", "gz", "png", "bin"};
  Maker maker;
  int index = 0;
  for (int top = 0; top < kTopDirectories; ++top) {
    for (int middle = 0; middle < kMiddleDirectories; ++middle) {
      for (int leaf = 0; leaf < kLeafDirectories; ++leaf) {
        fs::path directory =
            root / numbered('t', top) / numbered('m', middle) / numbered('l', leaf);
        fs::create_directories(directory);
        for (int file = 0; file < kFilesPerLeaf; ++file, ++index) {
          Bytes bytes = maker.file(index);
          std::string name = numbered('f', index);
          name += '.';
          name += kKinds[index % 7];
          std::ofstream(directory / name, std::ios::binary)
              .write(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<std::streamsize>(bytes.size()));
        }
      }
    }
  }
  std::printf("%d files\n", index);
  return 0;
}

std::string hexBytes(Maker& maker, int count) {
  std::string text;
  char pair[4];
  for (int i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02X ", maker.byte());
    text += pair;
  }
  text.pop_back();
  return text;
}

// Four kinds of signature in turn: at the start, a little way in, two patterns, and at the end.
int makePatterns(long count, const fs::path& file) {
  Maker maker;
  std::ofstream out(file);
  out << "; " << count << " generated formats for the scan benchmark.\n";
  for (long i = 0; i < count; ++i) {
    out << "\n[Bench format " << i << "]\nextension = .b" << i % 100000 << "\n";
    switch (i % 4) {
      case 0:
        out << "0:4 = " << hexBytes(maker, 4) << "\n";
        break;
      case 1:
        out << "2:3 = " << hexBytes(maker, 3) << "\n";
        break;
      case 2:
        out << "0:2 = " << hexBytes(maker, 2) << "\n8:4 = " << hexBytes(maker, 4) << "\n";
        break;
      default:
        out << "-4:4 = " << hexBytes(maker, 4) << "\n";
        break;
    }
    out << "#optional\n";
  }
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 2 && arguments[0] == "tree") return makeTree(arguments[1]);
  if (arguments.size() == 3 && arguments[0] == "patterns") {
    return makePatterns(std::atol(arguments[1].c_str()), arguments[2]);
  }
  std::fprintf(stderr, "usage: make_scan_tree tree DIR | make_scan_tree patterns N FILE\n");
  return 2;
}
