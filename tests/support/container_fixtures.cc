#include "support/container_fixtures.h"

#include <zlib.h>

#include <algorithm>

namespace zeph::testing_containers {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void putText(std::vector<std::uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

std::string deflateRaw(const std::string& content) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, content.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

struct Written {
  std::uint32_t offset;
  std::uint16_t method;
  std::uint32_t size;
};

std::vector<Written> writeLocals(std::vector<std::uint8_t>& out,
                                 const std::vector<FixtureMember>& members) {
  std::vector<Written> written;
  for (const FixtureMember& member : members) {
    std::string data = member.deflated ? deflateRaw(member.content) : member.content;
    std::uint16_t method = member.deflated ? 8 : 0;
    written.push_back(
        {static_cast<std::uint32_t>(out.size()), method, static_cast<std::uint32_t>(data.size())});
    put32(out, 0x04034B50);
    put16(out, 20);
    put16(out, 0);
    put16(out, method);
    put32(out, 0);
    put32(out, 0);  // the CRC: the readers never check it
    put32(out, static_cast<std::uint32_t>(data.size()));
    put32(out, static_cast<std::uint32_t>(member.content.size()));
    put16(out, static_cast<std::uint32_t>(member.name.size()));
    put16(out, 0);
    putText(out, member.name);
    putText(out, data);
  }
  return written;
}

}  // namespace

std::vector<std::uint8_t> makeCutZip(const std::vector<FixtureMember>& members) {
  std::vector<std::uint8_t> out;
  writeLocals(out, members);
  return out;
}

std::vector<std::uint8_t> makeZip(const std::vector<FixtureMember>& members) {
  std::vector<std::uint8_t> out;
  std::vector<Written> written = writeLocals(out, members);
  std::uint32_t directoryStart = static_cast<std::uint32_t>(out.size());
  for (std::size_t index = 0; index < members.size(); ++index) {
    put32(out, 0x02014B50);
    put16(out, 20);
    put16(out, 20);
    put16(out, 0);
    put16(out, written[index].method);
    put32(out, 0);
    put32(out, 0);
    put32(out, written[index].size);
    put32(out, static_cast<std::uint32_t>(members[index].content.size()));
    put16(out, static_cast<std::uint32_t>(members[index].name.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, written[index].offset);
    putText(out, members[index].name);
  }
  std::uint32_t directorySize = static_cast<std::uint32_t>(out.size()) - directoryStart;
  put32(out, 0x06054B50);
  put32(out, 0);
  put16(out, static_cast<std::uint32_t>(members.size()));
  put16(out, static_cast<std::uint32_t>(members.size()));
  put32(out, directorySize);
  put32(out, directoryStart);
  put16(out, 0);
  return out;
}

namespace {

constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

void setOle16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void setOle32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  setOle16(out, at, value & 0xFFFF);
  setOle16(out, at + 2, value >> 16);
}

// The header of a file with 512-byte sectors whose FAT is sector 0 and directory starts at 1.
void writeOle2Header(std::vector<std::uint8_t>& out) {
  const std::uint8_t magic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(magic), std::end(magic), out.begin());
  setOle16(out, 0x1A, 0x3E);
  setOle16(out, 0x1C, 0xFFFE);
  setOle16(out, 0x1E, 9);
  setOle16(out, 0x20, 6);
  setOle32(out, 0x2C, 1);
  setOle32(out, 0x30, 1);
  setOle32(out, 0x3C, 0xFFFFFFFE);
  setOle32(out, 0x44, 0xFFFFFFFE);
  for (std::size_t slot = 0; slot < 109; ++slot) setOle32(out, 0x4C + 4 * slot, 0xFFFFFFFF);
  setOle32(out, 0x4C, 0);
}

// Each storage's children as a chain of right links from its child link, which a tree walk
// reads as a degenerate tree.
void linkOle2Tree(std::vector<std::uint8_t>& out, const std::vector<Ole2FixtureEntry>& entries) {
  std::vector<std::uint32_t> lastChild(entries.size() + 1, kNoStream);
  for (std::uint32_t id = 1; id <= entries.size(); ++id) {
    std::uint32_t parent = entries[id - 1].parent;
    std::size_t link = lastChild[parent] == kNoStream ? 1024 + 128 * parent + 0x4C
                                                      : 1024 + 128 * lastChild[parent] + 0x48;
    setOle32(out, link, id);
    lastChild[parent] = id;
  }
}

}  // namespace

std::vector<std::uint8_t> makeOle2Tree(const std::vector<Ole2FixtureEntry>& entries,
                                       const std::string& rootClass, std::uint32_t directoryNext) {
  std::size_t directorySectors = (entries.size() + 1 + 3) / 4;
  std::vector<std::uint8_t> out(512 * (2 + directorySectors), 0);
  writeOle2Header(out);
  for (std::size_t entry = 0; entry < 128; ++entry) setOle32(out, 512 + 4 * entry, 0xFFFFFFFF);
  setOle32(out, 512, 0xFFFFFFFD);
  for (std::size_t sector = 1; sector < directorySectors; ++sector) {
    setOle32(out, 512 + 4 * sector, static_cast<std::uint32_t>(sector + 1));
  }
  setOle32(out, 512 + 4 * directorySectors, directorySectors == 1 ? directoryNext : 0xFFFFFFFE);
  std::vector<Ole2FixtureEntry> all{{"Root Entry", 0, true}};
  all.insert(all.end(), entries.begin(), entries.end());
  for (std::size_t index = 0; index < all.size(); ++index) {
    std::size_t at = 1024 + 128 * index;
    const std::string& name = all[index].name;
    for (std::size_t c = 0; c < name.size(); ++c) setOle16(out, at + 2 * c, name[c]);
    setOle16(out, at + 0x40, static_cast<std::uint16_t>(2 * (name.size() + 1)));
    out[at + 0x42] = index == 0 ? 5 : all[index].storage ? 1 : 2;
    for (std::size_t link : {0x44, 0x48, 0x4C}) setOle32(out, at + link, kNoStream);
    if (index == 0) std::copy(rootClass.begin(), rootClass.end(), out.begin() + at + 0x50);
  }
  linkOle2Tree(out, entries);
  return out;
}

std::vector<std::uint8_t> makeOle2(const std::vector<std::string>& streams,
                                   const std::string& rootClass, std::uint32_t directoryNext) {
  std::vector<Ole2FixtureEntry> entries;
  for (const std::string& stream : streams) entries.push_back({stream, 0, false});
  return makeOle2Tree(entries, rootClass, directoryNext);
}

std::vector<std::uint8_t> makeTiff(const std::string& make, const std::vector<std::uint16_t>& tags,
                                   std::uint16_t claimedCount) {
  std::vector<std::uint8_t> out{'I', 'I', 42, 0};
  put32(out, 8);
  std::size_t count = tags.size() + 1;
  put16(out, claimedCount != 0 ? claimedCount : static_cast<std::uint32_t>(count));
  std::uint32_t textAt = static_cast<std::uint32_t>(8 + 2 + 12 * count + 4);
  std::string text = make + '\0';
  put16(out, 271);
  put16(out, 2);
  put32(out, static_cast<std::uint32_t>(text.size()));
  put32(out, textAt);
  for (std::uint16_t tag : tags) {
    put16(out, tag);
    put16(out, 1);
    put32(out, 1);
    put32(out, 0);
  }
  put32(out, 0);
  putText(out, text);
  return out;
}

}  // namespace zeph::testing_containers
