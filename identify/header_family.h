#pragma once

// What the header families share: the state of one run over one file and each family's entry
// points. Every family lives in a file of its own (identify/header_<family>.cc), the natural home
// of whatever else it comes to read from its headers; identify/header_analysis.cc holds the one
// table that ties a file's first bytes to the family that examines it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "formats/byte_io.h"
#include "formats/format_record.h"
#include "identify/builtin_catalogue.h"
#include "identify/byte_source.h"
#include "identify/detail_field.h"

namespace zeph {

// The size of a PE32 optional header, which COFF files may carry too.
inline constexpr std::uint16_t kPe32OptionalHeaderSize = 0xE0;
// The size of a PE32+ optional header (64-bit images).
inline constexpr std::uint16_t kPe64OptionalHeaderSize = 0xF0;

// One run of the header analysis over one file: the head buffer, the file for the few reads past
// it, and what the run has found so far. A family names its format as soon as the magic and
// the fields that choose among its formats are known, and that format stays when a later
// plausibility test fails (a doubtful result).
class HeaderAnalysis {
 public:
  HeaderAnalysis(std::span<std::uint8_t> head, ByteSource& source)
      : headBytes_(head), head_(head), source_(source), fileSize_(source.size()) {}

  // The head's fields, little-endian; zero past its end.
  FieldView head() const { return head_; }
  // The head buffer itself, for the one family that turns fields around in it (ELF).
  std::span<std::uint8_t> headBytes() const { return headBytes_; }
  std::uint64_t fileSize() const { return fileSize_; }

  void setFormat(BuiltinFormat format) { record_ = &builtinRecord(format); }
  // For a describer: the format the analysis found before.
  void setRecord(const FormatRecord& record) { record_ = &record; }
  const FormatRecord* record() const { return record_; }
  // The family's format is not the most telling name the file may have (a PE image the loader
  // accepts only, an NE library of fonts alone): a pattern format that fully matches it wins.
  void yieldToPatterns() { yields_ = true; }
  bool yields() const { return yields_; }
  // A read from the file failed: nothing the run found counts.
  bool readFailed() const { return readFailed_; }

  // Whether the source still holds the `size` bytes at `offset`: a stream keeps only its head and
  // tail, and a file holds them all.
  bool holds(std::uint64_t offset, std::uint64_t size) const { return source_.holds(offset, size); }
  // Reads at most `size` bytes at `offset`, as far as the file and `buffer` reach, and returns the
  // bytes read. Nothing past the end of the file, nor where a stream let the bytes go by; a failed
  // read sets readFailed().
  FieldView fetch(std::uint64_t offset, std::uint64_t size, std::span<std::uint8_t> buffer);
  // The same bytes, taken from the head when it holds them all (no read), else fetched. Only for
  // bytes the analysis has not turned around in the head.
  FieldView bytesAt(std::uint64_t offset, std::uint64_t size, std::span<std::uint8_t> buffer);

 private:
  std::span<std::uint8_t> headBytes_;
  FieldView head_;
  ByteSource& source_;
  std::uint64_t fileSize_;
  const FormatRecord* record_ = nullptr;
  bool readFailed_ = false;
  bool yields_ = false;
};

// A family's analyser: names its format and tells whether the file passes the family's
// plausibility tests. identify/header_analysis.cc holds the table that chooses one by the file's
// first bytes.
using HeaderAnalyser = bool (*)(HeaderAnalysis& analysis);

bool analyseOmf(HeaderAnalysis& analysis);
// MZ and ZM: DOS programs and the new headers behind them.
bool analyseMz(HeaderAnalysis& analysis);
// DL: HP 100LX/200LX programs, in the MZ layout.
bool analyseHpLx(HeaderAnalysis& analysis);
// Phar Lap: MP, MQ (REX), P2 and P3.
bool analyseOldPharLap(HeaderAnalysis& analysis);
bool analyseRex(HeaderAnalysis& analysis);
bool analysePharLap286(HeaderAnalysis& analysis);
bool analysePharLap386(HeaderAnalysis& analysis);
bool analyseElf(HeaderAnalysis& analysis);
bool analyseDeviceDriver(HeaderAnalysis& analysis);
bool analyseCoff(HeaderAnalysis& analysis);
bool analyseCoffPtx(HeaderAnalysis& analysis);
bool analyseCoffAix(HeaderAnalysis& analysis);
// The x86-64 and ARM64 objects Windows compilers write, in the same layout.
bool analyseCoffWindows(HeaderAnalysis& analysis);
bool analyseAoutObject(HeaderAnalysis& analysis);
bool analyseAoutPure(HeaderAnalysis& analysis);
bool analyseAoutDemandPaged(HeaderAnalysis& analysis);
bool analyseBoutObject(HeaderAnalysis& analysis);

// A family's reader of detail: appends what the headers of a file the family recognised state.
// It reads through the same analysis (a copy of the head, and bounded fetches from the file), and
// leaves out whatever the bytes do not hold.
using HeaderDescriber = void (*)(HeaderAnalysis& analysis, Detail& out);

void describeMz(HeaderAnalysis& analysis, Detail& out);
void describeElf(HeaderAnalysis& analysis, Detail& out);
void describeCoff(HeaderAnalysis& analysis, Detail& out);
void describeAout(HeaderAnalysis& analysis, Detail& out);

// The detail of the new header behind an MZ header, given the window of its first bytes and
// where it lies in the file.
void describeNe(FieldView header, Detail& out);
void describeLe(FieldView header, Detail& out);
void describePe(HeaderAnalysis& analysis, std::uint64_t headerAt, Detail& out);

inline void addDetail(Detail& out, std::string_view key, std::string value) {
  out.push_back({std::string(key), std::move(value)});
}

inline std::string truthText(bool truth) {
  return truth ? "true" : "false";
}

// The new header of an MZ file, as the window of its first bytes the MZ family hands on.
bool analyseNe(HeaderAnalysis& analysis, FieldView header);
bool analyseLe(HeaderAnalysis& analysis, FieldView header);
bool analyseLx(HeaderAnalysis& analysis, FieldView header);
bool analyseLeCollection(HeaderAnalysis& analysis, FieldView header);
// PE and PL (Phar Lap TNT) headers.
bool analysePe(HeaderAnalysis& analysis, FieldView header);

}  // namespace zeph
