/*
 * Builds the usage and help texts from fixed line arrays and from the option table's rows.
 * writeUsage writes the masks form: its fixed lines, then one line per switch place, each ended
 * with std::endl. writeHelp writes the intro, one line per long option, the text on the masks
 * form, the same switch lines ended with '\n', and the examples. Switch lines join rows that share
 * a usagePlace, whatever their table order. Option lines join only neighbouring rows with the same
 * dashHelp.
 */
#include "driver/usage_text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "driver/option_table.h"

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
};

// After the options.
constexpr std::string_view kHelpAfterOptions[] = {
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
};

constexpr std::string_view kUsageEnd[] = {
    "",
};

// Switch lines begin "    /d[string] - ", option lines "  -d, --separator=TEXT     ".
constexpr std::size_t kSwitchColumn = 11;
// The help of an option line starts after two leading spaces and this column, at character 27, the
// same as the continuation indent.
constexpr std::size_t kOptionColumn = 25;

std::string padded(std::string text, std::size_t width) {
  // At least one space is always added: "/d[string]" (10 characters) gets one, and so does a
  // synopsis of 11 or more, so the "- " never touches it.
  text.append(text.size() < width ? width - text.size() : 1, ' ');
  return text;
}

// The rows of the usage text in its order, those of one place together.
std::vector<const OptionRow*> rowsInUsageOrder() {
  std::vector<const OptionRow*> rows;
  for (const OptionRow& row : optionTable()) {
    // A usagePlace of 0 keeps a row out of the usage text.
    if (row.usagePlace != 0) rows.push_back(&row);
  }
  // The stable sort keeps table order within a place, so the first row of a place gives the
  // placeholder and help for its whole line.
  std::stable_sort(rows.begin(), rows.end(), [](const OptionRow* a, const OptionRow* b) {
    return a->usagePlace < b->usagePlace;
  });
  return rows;
}

void writeSwitchLines(std::ostream& out, bool flushed) {
  std::vector<const OptionRow*> rows = rowsInUsageOrder();
  for (std::size_t at = 0; at < rows.size();) {
    const OptionRow& row = *rows[at];
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of "literal" + std::string&&.
    std::string synopsis = "/";
    synopsis.append(row.slash).append(row.slashPlaceholder);
    // Later rows of the same place add only " or /" and their slash; their placeholders and helps
    // are not shown.
    for (++at; at < rows.size() && rows[at]->usagePlace == row.usagePlace; ++at) {
      synopsis.append(" or /").append(rows[at]->slash);
    }
    out << "    " << padded(synopsis, kSwitchColumn) << "- " << row.slashHelp;
    // The usage text ends each line with std::endl, which flushes it; the help ends lines with
    // '\n' only.
    if (flushed) {
      out << std::endl;
    } else {
      out << '\n';
    }
  }
}

std::string dashSynopsis(const OptionRow& row) {
  // A letter of 0 means no short form; four spaces take the width of "-d, " so every "--" lines
  // up.
  std::string synopsis = row.letter != 0 ? std::string("-") + row.letter + ", " : "    ";
  synopsis.append("--").append(row.name);
  std::string placeholder(row.dashPlaceholder);
  if (row.dashValue == DashValue::required) synopsis += "=" + placeholder;
  if (row.dashValue == DashValue::optional) synopsis += "[=" + placeholder + "]";
  return synopsis;
}

// A help of several lines goes on below the first, in the help's column; a synopsis too long
// for its column has the help begin on the next line.
void writeOptionLine(std::ostream& out, const std::string& synopsis, std::string_view help) {
  const std::string indent(kOptionColumn + 2, ' ');
  out << "  " << synopsis;
  // A synopsis of 24 characters or more would leave fewer than two spaces before the help, so the
  // help goes to the next line at the indent. At 23 characters, two spaces of padding are added
  // instead.
  if (synopsis.size() + 2 > kOptionColumn) {
    out << '\n' << indent;
  } else {
    out << std::string(kOptionColumn - synopsis.size(), ' ');
  }
  // Each newline in the help ends an output line, and the next part starts at the indent. The text
  // after the last newline ends the entry.
  for (std::size_t end = help.find('\n'); end != std::string_view::npos; end = help.find('\n')) {
    out << help.substr(0, end) << '\n' << indent;
    help.remove_prefix(end + 1);
  }
  out << help << '\n';
}

void writeOptionLines(std::ostream& out) {
  std::span<const OptionRow> rows = optionTable();
  for (std::size_t at = 0; at < rows.size();) {
    const OptionRow& row = rows[at];
    // A row with no long name or no dash help gets no option line.
    if (row.name.empty() || row.dashHelp.empty()) {
      ++at;
      continue;
    }
    std::string synopsis = dashSynopsis(row);
    // Only adjacent rows with equal help are joined, as ", --name". The joined rows' letters and
    // placeholders are dropped, and the first row's are kept.
    for (++at; at < rows.size() && rows[at].dashHelp == row.dashHelp; ++at) {
      synopsis.append(", --").append(rows[at].name);
    }
    writeOptionLine(out, synopsis, row.dashHelp);
  }
}

}  // namespace

void writeUsage(std::ostream& out) {
  for (std::string_view line : kUsageLines) out << line << std::endl;
  writeSwitchLines(out, true);
  for (std::string_view line : kUsageEnd) out << line << std::endl;
}

void writeHelp(std::ostream& out) {
  for (std::string_view line : kHelpLines) out << line << '\n';
  writeOptionLines(out);
  for (std::string_view line : kHelpAfterOptions) out << line << '\n';
  writeSwitchLines(out, false);
  for (std::string_view line : kUsageEnd) out << line << '\n';
  for (std::string_view line : kHelpExamples) out << line << '\n';
}

}  // namespace zeph
