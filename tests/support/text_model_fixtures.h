#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "identify/text_model.h"

namespace zeph::testing {

// A text-kind model file's fields, as a test sets them.
struct TextModelFields {
  std::uint32_t version = kTextModelVersion;
  std::uint32_t headBytes = 4096;
  std::int32_t absoluteThreshold = 1;
  std::int32_t relativeThreshold = 0;
  std::vector<TextModel::Checkpoint> checkpoints;  // written from version 2 on
  // The checkpoint count the file claims, when not the checkpoints'.
  std::optional<std::uint32_t> checkpointCount;
  std::vector<std::string> labels{"c", "prose", "python"};
  // Each feature with one weight per label, in increasing order of features.
  std::vector<std::pair<std::uint32_t, std::vector<std::int16_t>>> rows;
  std::optional<std::uint32_t> featureCount;  // the count the file claims, when not the rows'

  // The fields laid out, without the checksum.
  std::vector<std::uint8_t> body() const;
};

// `body` with its checksum after it: a file the reader takes unless a field is wrong.
std::vector<std::uint8_t> sealedTextModel(std::vector<std::uint8_t> body);

// Every feature of a small C text speaks for "c", of a Python text for "python" and of a
// licence's sentence for "prose"; a feature two of them share is worth nothing.
TextModelFields threeKindTextModel();

// The texts threeKindTextModel() was made from.
inline constexpr std::string_view kModelCText =
    "#include <stdio.h>\nint main(void) { return 0; }\n";
// Each holds enough features to be judged (kMinTextModelHeld).
inline constexpr std::string_view kModelPythonText =
    "import os\nimport sys\n\ndef main(argv):\n    print(os.getcwd(), argv)\n    pass\n";
inline constexpr std::string_view kModelProseText =
    "the licence grants permission to copy and modify the work, provided that every copy\n"
    "keeps this notice and the list of its authors\n";

}  // namespace zeph::testing
