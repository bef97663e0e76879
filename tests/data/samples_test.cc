// Every sample file of tests/samples/<domain>/ is identified by the built program exactly as its
// domain's manifest.tsv says, first with the pattern files compiled and then with the datafile
// the first run saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::TempDir;

// Each subdirectory here that holds a manifest.tsv is one domain and one instance of SampleDomain.
const fs::path kSamplesDirectory = ZEPH_SOURCE_DIR "/tests/samples";
constexpr char kManifestName[] = "manifest.tsv";
constexpr char kManifestHeader[] = "file\tresult\tmime\tmade_by\tnote";
constexpr std::size_t kManifestColumns = 5;

// Every tab ends a field, so n tabs give n + 1 fields and empty ones are kept: "a\t\tb" gives "a",
// "", "b". A line ending in a tab gives a last empty field, which is how a line with an empty note
// still has five.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// What a manifest says: file name to expected result text, and the problems found reading it.
struct Manifest {
  std::map<std::string, std::string> results;
  std::vector<std::string> problems;
};

// The header must match exactly, and data lines are numbered from 2 so each problem names its
// line. A line of the wrong field count is skipped whole, but one with a bad name or empty fields
// is still entered. A file that cannot be opened yields only the header problem and no results.
Manifest readManifest(const fs::path& path) {
  Manifest manifest;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line != kManifestHeader) {
    manifest.problems.push_back("the first line is not the header");
  }
  for (int number = 2; std::getline(in, line); ++number) {
    const std::string where = "line " + std::to_string(number) + ": ";
    std::vector<std::string> fields = splitTabs(line);
    if (fields.size() != kManifestColumns) {
      manifest.problems.push_back(where + "not " + std::to_string(kManifestColumns) + " fields");
      continue;
    }
    const std::string& file = fields[0];
    if (file.empty() || file.find('/') != std::string::npos || file == kManifestName) {
      manifest.problems.push_back(where + "bad file name \"" + file + "\"");
    }
    if (fields[1].empty() || fields[2].empty() || fields[3].empty()) {
      manifest.problems.push_back(where + "result, mime and made_by must not be empty");
    }
    // emplace keeps the first result for a name, so a repeat is reported and otherwise ignored.
    if (!manifest.results.emplace(file, fields[1]).second) {
      manifest.problems.push_back(where + "\"" + file + "\" is listed twice");
    }
  }
  return manifest;
}

std::vector<std::string> sampleDomains() {
  std::vector<std::string> domains;
  std::error_code error;
  // The error_code overload makes a missing samples directory give no domains instead of throwing;
  // sorting fixes an order the iterator does not.
  for (const auto& entry : fs::directory_iterator(kSamplesDirectory, error)) {
    if (fs::is_regular_file(entry.path() / kManifestName)) {
      domains.push_back(entry.path().filename().string());
    }
  }
  std::sort(domains.begin(), domains.end());
  return domains;
}

// The result lines of a run ("name<TAB>result"), by file name; the banner and the compile
// messages before them carry no TAB.
std::map<std::string, std::string> resultLines(const std::string& output) {
  // A last line without a newline is still read, and a later line for the same name overwrites an
  // earlier one. Only the first tab splits, so a result may itself hold tabs.
  std::map<std::string, std::string> results;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    std::size_t tab = line.find('\t');
    if (tab != std::string::npos) results[line.substr(0, tab)] = line.substr(tab + 1);
    start = end + 1;
  }
  return results;
}

class SampleDomain : public ::testing::TestWithParam<std::string> {
 protected:
  // The program and the shipped pattern files go to a directory of their own, so the datafile the
  // first run saves is this test's alone.
  void SetUp() override {
    // Only the program named zeph and the .pat files are copied from the build directory, so no
    // datafile comes along and the first run must compile.
    for (const auto& entry : fs::directory_iterator(ZEPH_BINARY_DIR)) {
      const fs::path& path = entry.path();
      if (path.filename() == "zeph" || path.extension() == ".pat") {
        fs::copy_file(path, programDir_.pathOf(path.filename().string()));
      }
    }
  }

  // Both runs use the same arguments and identify every file copied into workDir_; the
  // TAB-separated result lines they print are what resultLines reads.
  ProgramRun run() {
    return testing::runProgram(programDir_.pathOf("zeph"), {"/c", "/w0", "/d\t", "*"},
                               workDir_.path(), {"NO_COLOR="});
  }

  TempDir programDir_;
  TempDir workDir_;
};

TEST_P(SampleDomain, EverySampleIsIdentifiedAsItsManifestSays) {
  const fs::path directory = kSamplesDirectory / GetParam();
  Manifest manifest = readManifest(directory / kManifestName);
  // Manifest problems fail the test but do not stop it, so the samples are still checked.
  for (const std::string& problem : manifest.problems) ADD_FAILURE() << problem;

  // Every file of the domain directory must be listed; the manifest itself is the one exception.
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name == kManifestName) continue;
    EXPECT_TRUE(manifest.results.count(name) != 0) << name << " is not in the manifest";
  }
  for (const auto& [file, result] : manifest.results) {
    if (!fs::is_regular_file(directory / file)) {
      ADD_FAILURE() << file << " is listed but missing";
      continue;
    }
    // Only listed files that exist are copied; a missing one is still in manifest.results and so
    // also fails below for lacking a result line.
    fs::copy_file(directory / file, workDir_.pathOf(file));
  }

  // The first run compiles the pattern files, must report no errors or warnings and must leave
  // zeph.ptt beside the program.
  ProgramRun compiled = run();
  ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
  EXPECT_NE(compiled.output.find("\n0 error(s), 0 warning(s).\n"), std::string::npos)
      << compiled.output;
  ASSERT_TRUE(fs::is_regular_file(programDir_.pathOf("zeph.ptt")));
  std::map<std::string, std::string> found = resultLines(compiled.output);
  for (const auto& [file, result] : manifest.results) {
    auto line = found.find(file);
    if (line == found.end()) {
      ADD_FAILURE() << file << ": no result line";
      continue;
    }
    EXPECT_EQ(line->second, result) << file;
  }

  // The second run finds that datafile: it must not parse patterns and must print the same result
  // lines. The lines are compared as whole maps, so an extra or lost file also fails.
  ProgramRun loaded = run();
  ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
  EXPECT_EQ(loaded.output.find("Parsing patterns"), std::string::npos) << loaded.output;
  EXPECT_EQ(resultLines(loaded.output), found);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleDomain, ::testing::ValuesIn(sampleDomains()),
                         [](const ::testing::TestParamInfo<std::string>& domain) {
                           std::string name = domain.param;
                           // gtest parameter names allow only letters, digits and underscores, so
                           // a domain "a-b" is named "a_b".
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The manifest reader itself: the faults it must catch in a manifest.
TEST(SampleManifest, ReportsEveryMalformedLine) {
  TempDir dir;
  const std::string path =
      dir.write("manifest.tsv", std::string(kManifestHeader) +
                                    "\n"
                                    "a.bin\tX data (.x)\tapplication/x-x\tprintf x > a.bin\t\n"
                                    "a.bin\tX data (.x)\tapplication/x-x\tprintf x > a.bin\t\n"
                                    "b.bin\tY data\tapplication/x-y\n"
                                    "sub/c.bin\tZ\tapplication/x-z\tprintf z\t\n"
                                    "d.bin\t\tapplication/x-d\tprintf d\t\n");
  Manifest manifest = readManifest(path);
  const std::vector<std::string> expected = {
      "line 3: \"a.bin\" is listed twice", "line 4: not 5 fields",
      "line 5: bad file name \"sub/c.bin\"", "line 6: result, mime and made_by must not be empty"};
  EXPECT_EQ(manifest.problems, expected);
  EXPECT_EQ(manifest.results.size(), 3u);
}

TEST(SampleManifest, AWrongHeaderIsAProblem) {
  TempDir dir;
  // The wrong header is the file's only line, so it is the only problem.
  Manifest manifest = readManifest(dir.write("manifest.tsv", "file\tresult\tmime\n"));
  EXPECT_EQ(manifest.problems, std::vector<std::string>{"the first line is not the header"});
}

}  // namespace
}  // namespace zeph
