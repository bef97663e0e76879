#include "driver/usage_text.h"

#include <iterator>
#include <string_view>

namespace zeph {

namespace {

constexpr std::string_view kHelpLines[] = {
    "Usage: zeph [OPTION]... [FILE|DIRECTORY|-]...",
    "       zeph [switches] <file_masks>",
    "",
    "Tells what kind of file each file is, by its contents.",
    "",
    "With options and paths (the way of Unix tools), every argument that is not an option is a",
    "path as it stands: a file is identified, a directory has its files identified (its whole",
    "tree with -r), and \"-\" is the data on standard input. Results go to standard output, each",
    "named by its path; everything else goes to standard error.",
    "",
    "  -r, --recursive[=DEPTH]  scan directories recursively (DEPTH levels, the first included)",
    "  -j, --jobs=N             identify N files at a time",
    "  -b, --brief              the result text alone, one per line",
    "  -i, --mime-type          the MIME type in place of the result text",
    "      --mime               the MIME type with its parameters (charset=...)",
    "  -q, --quiet              no banner and no formats phase",
    "      --json, --csv        JSON Lines or CSV records",
    "      --output=FORMAT      text, json or csv",
    "  -f, --files-from=FILE    identify the paths listed in FILE (\"-\": standard input),",
    "                           one per line or NUL-separated",
    "  -w, --width=N            width of the name column",
    "  -d, --separator=TEXT     text between the name and the result",
    "      --color[=WHEN]       colours: auto (the default), always or never",
    "      --no-config          don't read zeph.cfg",
    "      --no-progress        no progress line on standard error",
    "      --dump-catalogue[=FILE]",
    "                           identify nothing: write the formats compiled from FILE (the",
    "                           shipped main.pat without it) and the diagnostics as JSON Lines",
    "  -h, --help               show this help",
    "  -V, --version            show the version",
    "      --                   every later argument is a path",
    "",
    "Options may follow paths. The slash switches below mean the same here.",
    "Exit status: 0 when every path was read, 1 when one could not be, 2 for a usage error.",
    "",
    "With switches and masks (a run that uses no option, no \"-\" and names no existing",
    "directory or absolute path), the switches come first, masks with * and ? are searched from",
    "the current directory and each result is named by the file's name alone:",
    "",
};

constexpr std::string_view kHelpExamples[] = {
    "Examples:",
    "  zeph report.pdf /etc/hostname    identify two files",
    "  zeph -r ~/Downloads              every file below a directory",
    "  cat x.bin | zeph -b -            the data on standard input, result alone",
    "  find . -type f -print0 | xargs -0 zeph -b",
    "  zeph --json -r . | jq .          records for programs",
    "  zeph /r *.pdf                    masks, searched below the current directory",
    "",
};

constexpr std::string_view kUsageLines[] = {
    "Usage: zeph [switches] <file_masks>",
    "       zeph --help | -h | --version | -V",
    "",
    "where switches are:",
    "",
    "    /c         - not colored output,",
    "    /d[string] - set delimiter string,",
    "    /f         - make pause when finished,",
    "    /j[N]      - identify N files at a time,",
    "    /r[depth]  - recursive scan,",
    "    /p[N]      - make pauses after every N lines,",
    "    /u         - don't use text/binary detection,",
    "    /w[width]  - set output width of file name,",
    "    /nc        - don't use config file,",
    "    /nu        - don't check patterns files for changes,",
    "    /o<format> - output format: text, json (JSON Lines) or csv,",
    "    /@<file>   - identify the paths listed in file (\"-\": standard input),",
    "    /? or /h   - show this help.",
    "",
};

}  // namespace

void writeUsage(std::ostream& out) {
  for (std::string_view line : kUsageLines) out << line << std::endl;
}

void writeHelp(std::ostream& out) {
  for (std::string_view line : kHelpLines) out << line << '\n';
  // The switch lines of the usage text, from the one after "where switches are:" and its gap.
  for (std::size_t line = 5; line < std::size(kUsageLines); ++line) {
    out << kUsageLines[line] << '\n';
  }
  for (std::string_view line : kHelpExamples) out << line << '\n';
}

}  // namespace zeph
