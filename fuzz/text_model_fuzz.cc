// Parses arbitrary bytes as a text-kind model. The parser must never crash or trip a sanitizer;
// a model it accepts must score any text with one total per label and name only a label it holds
// that is not prose.
//
// Input: a first byte of flags, then the data.
//   bit 0  the data is the whole file; otherwise it is XOR-ed onto a small valid model built at
//          start-up (bytes past its end are appended), so the input "\0" is a valid model and
//          small inputs explore damaged but nearly valid ones
//   bit 1  make the trailing checksum right again, so damage reaches the checks behind it

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "formats/crc32c.h"
#include "identify/text_model.h"
#include "support/text_model_fixtures.h"

namespace {

using namespace zeph;

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "text_model_fuzz: %s\n", why);
  std::abort();
}

// The small valid model, with checkpoints early in a text so that guesses stop at them.
std::vector<std::uint8_t> seedModel() {
  testing::TextModelFields fields = testing::threeKindTextModel();
  fields.checkpoints = {{16, 0}, {64, 40}};
  return testing::sealedTextModel(fields.body());
}

std::vector<std::uint8_t> modelBytes(std::span<const std::uint8_t> data, std::uint8_t flags) {
  static const std::vector<std::uint8_t> seed = seedModel();
  std::vector<std::uint8_t> bytes;
  if ((flags & 1) != 0) {
    bytes.assign(data.begin(), data.end());
  } else {
    bytes = seed;
    if (data.size() > bytes.size()) bytes.resize(data.size());
    for (std::size_t at = 0; at < data.size(); ++at) bytes[at] ^= data[at];
  }
  if ((flags & 2) != 0 && bytes.size() >= 4) {
    std::uint32_t checksum = crc32c(std::span(bytes).first(bytes.size() - 4));
    for (std::size_t at = 0; at < 4; ++at) {
      bytes[bytes.size() - 4 + at] = static_cast<std::uint8_t>(checksum >> (8 * at));
    }
  }
  return bytes;
}

void checkModel(const TextModel& model, std::span<const std::uint8_t> text) {
  const std::vector<std::string>& labels = model.labels();
  if (!std::is_sorted(labels.begin(), labels.end())) fail("labels out of order");
  TextModelScores scores = model.scores(text);
  if (scores.totals.size() != labels.size()) fail("a total per label is missing");
  if (scores.totals != model.scores(text).totals) fail("scores differ on a second reading");
  std::optional<std::string_view> label = model.guess(text);
  if (!label) return;
  if (*label == kTextModelNegative) fail("prose was named");
  if (std::find(labels.begin(), labels.end(), *label) == labels.end()) fail("an unknown label");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::span<const std::uint8_t> input(data + 1, size - 1);
  std::vector<std::uint8_t> bytes = modelBytes(input, data[0]);
  TextModel::Parsed parsed = TextModel::parse(bytes);
  if (parsed.model.has_value() != (parsed.error == TextModelError::none)) {
    fail("a model and an error, or neither");
  }
  if (parsed.model) checkModel(*parsed.model, input);
  return 0;
}
