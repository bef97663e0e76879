/*
 * Builds text-model files for tests. TextModelFields::body serialises the fields in the file's
 * order, sealedTextModel appends the checksum, and threeKindTextModel fills the rows from three
 * sample texts.
 */
#include "support/text_model_fixtures.h"

#include <map>

#include "formats/byte_io.h"
#include "formats/crc32c.h"
#include "identify/text_tokens.h"

namespace zeph::testing {

std::vector<std::uint8_t> TextModelFields::body() const {
  ByteWriter out;
  out.text(kTextModelMagic);
  out.u32(version);
  out.u32(headBytes);
  out.u32(static_cast<std::uint32_t>(labels.size()));
  // featureCount and checkpointCount override the counts taken from the data, so a test can write
  // a header that disagrees with what follows.
  out.u32(featureCount.value_or(static_cast<std::uint32_t>(rows.size())));
  out.i32(absoluteThreshold);
  out.i32(relativeThreshold);
  if (version >= 2) {
    out.u32(checkpointCount.value_or(static_cast<std::uint32_t>(checkpoints.size())));
    for (const TextModel::Checkpoint& checkpoint : checkpoints) {
      out.u32(checkpoint.bytes);
      out.i32(checkpoint.lead);
    }
  }
  for (const std::string& label : labels) {
    out.u8(static_cast<std::uint8_t>(label.size()));
    out.text(label);
  }
  for (const auto& [feature, weights] : rows) {
    out.u32(feature);
    for (std::int16_t weight : weights) out.i16(weight);
  }
  return std::vector<std::uint8_t>(out.data().begin(), out.data().end());
}

// Appends the CRC-32C of the body, least significant byte first: 0x11223344 becomes 44 33 22 11.
std::vector<std::uint8_t> sealedTextModel(std::vector<std::uint8_t> body) {
  std::uint32_t checksum = crc32c(body);
  for (int shift = 0; shift < 32; shift += 8) {
    body.push_back(static_cast<std::uint8_t>(checksum >> shift));
  }
  return body;
}

TextModelFields threeKindTextModel() {
  std::map<std::uint32_t, std::vector<std::int16_t>> weights;
  std::vector<std::uint32_t> features;
  // A feature seen for the first time gets -10 for all three kinds and 10 for the sample's kind.
  // Any later sighting, in any sample, resets it to all zeros, so only features met exactly once
  // carry a vote.
  auto vote = [&](std::string_view text, std::size_t kind) {
    textFeatures(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                 features);
    for (std::uint32_t feature : features) {
      auto [row, fresh] = weights.try_emplace(feature, std::vector<std::int16_t>(3, -10));
      if (fresh) {
        row->second[kind] = 10;
      } else {
        row->second.assign(3, 0);
      }
    }
  };
  vote(kModelCText, 0);
  vote(kModelProseText, 1);
  vote(kModelPythonText, 2);
  TextModelFields fields;
  // The map yields rows in ascending feature order.
  for (auto& [feature, row] : weights) fields.rows.emplace_back(feature, row);
  return fields;
}

}  // namespace zeph::testing
