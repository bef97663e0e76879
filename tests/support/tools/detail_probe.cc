// Prints the format and detail the shipped pattern files give each file named on standard input
// (one path a line), as "path TAB format TAB key=value key=value ...", for the scripts that
// measure detail against other programs. Unreadable or unidentified files get an empty format.
#include <iostream>
#include <string>

#include "formats/format_catalogue.h"
#include "identify/file_probe.h"
#include "identify/format_detail.h"
#include "identify/identify_buffers.h"
#include "patterns/pattern_compiler.h"
#include "platform/files.h"
#include "support/indexed_identify.h"

namespace {

using namespace zeph;

std::string describe(const FormatCatalogue& catalogue, const std::string& path) {
  platform::Opened<platform::InputFile> file = platform::InputFile::open(path);
  if (!file) return "\t";
  FileByteSource source(*file);
  IdentifyBuffers buffers(catalogue);
  IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
  if (result.record == nullptr) return "\t";
  IdentifyBuffers detailBuffers(catalogue);
  FileProbe probe(source, detailBuffers);
  Detail detail;
  if (probe.readFirst()) appendFormatDetail(*result.record, probe, source, detail);
  std::string line(result.record->nameText());
  line += '\t';
  for (std::size_t index = 0; index < detail.size(); ++index) {
    if (index != 0) line += ' ';
    line += detail[index].key + '=' + detail[index].value;
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  std::string directory = argc > 1 ? argv[1] : ZEPH_SOURCE_DIR "/data/patterns/";
  FormatCatalogue catalogue;
  PatternCompiler compiler(catalogue, directory);
  if (!compiler.compileFile("main.pat") || compiler.errorCount() != 0) {
    std::cerr << "detail_probe: the pattern files of " << directory << " do not compile\n";
    return 2;
  }
  std::string path;
  while (std::getline(std::cin, path))
    std::cout << path << '\t' << describe(catalogue, path) << '\n';
  return 0;
}
