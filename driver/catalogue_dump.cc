/*
 * Compiles a pattern file and writes what the compiler made of it as one JSON object per line.
 * Both callbacks are registered before compileFile: diagnostics are written as they are reported,
 * and each format's declared place is copied into a map keyed by the record's address. After the
 * compile, the start, end and last lists are walked in that order, and each format is written with
 * its place, patterns, requirements and properties. A summary line closes the output.
 * dumpCatalogue checks the arguments and splits the pattern file's path into directory and name
 * before the dump.
 */
#include "driver/catalogue_dump.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/json_writer.h"
#include "formats/byte_io.h"
#include "formats/container_family.h"
#include "formats/detail_property.h"
#include "formats/format_catalogue.h"
#include "identify/structure_check.h"
#include "library/install_layout.h"
#include "patterns/container_line.h"
#include "patterns/pattern_compiler.h"
#include "platform/files.h"

namespace zeph {

using namespace std::string_view_literals;

namespace {

// A place outlives the compile's own view of its file name.
struct KeptPlace {
  std::string file;
  int line = 0;
  // Copied from the compiler's report the same way as the line.
  int mimeLine = 0;
};

using Places = std::unordered_map<const FormatRecord*, KeptPlace>;

// Each list paired with the text written into a format record's "list" field, walked top to
// bottom.
constexpr std::pair<AnchorList, std::string_view> kListsInOrder[] = {
    {AnchorList::start, "start"},
    {AnchorList::end, "end"},
    {AnchorList::last, "last"},
};

// High nibble first, in lowercase, so 0x3A appends "3a".
void appendHexByte(std::string& out, std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0x0F]);
}

// Each byte becomes two digits, so "AB" gives "4142" and an empty input gives an empty string.
std::string hexText(std::string_view bytes) {
  std::string text;
  for (char byte : bytes) appendHexByte(text, static_cast<std::uint8_t>(byte));
  return text;
}

std::string quotedJson(std::string_view text) {
  std::string json;
  appendJsonString(json, text);
  return json;
}

// One alternative of a pattern as hexadecimal pairs, "??" where it takes any byte.
std::string alternativeText(const PatternBody& body, std::size_t index) {
  std::string text;
  std::span<const std::uint8_t> bytes = body.alternative(index);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (body.compares(index, at)) {
      appendHexByte(text, bytes[at]);
    } else {
      text.append("??");
    }
  }
  return text;
}

// `mandatory` comes from the caller, since a pattern learns it only from its slot in the format.
std::string patternJson(const PatternRecord& pattern, bool mandatory) {
  const PatternBody& body = pattern.body;
  std::string alternatives = "[";
  for (std::size_t index = 0; index < body.alternativeCount(); ++index) {
    if (index != 0) alternatives.push_back(',');
    alternatives.append(quotedJson(alternativeText(body, index)));
  }
  alternatives.push_back(']');
  return JsonObject()
      .add("offset", pattern.offset)
      .add("last", pattern.windowEnd())
      .add("size", body.length())
      .addRaw("mandatory", mandatory ? "true" : "false")
      .addRaw("alternatives", alternatives)
      .text();
}

std::string patternsJson(const FormatRecord& format) {
  std::span<const PatternRecord> patterns = format.patternsInUse();
  std::string json = "[";
  for (std::size_t slot = 0; slot < patterns.size(); ++slot) {
    if (slot != 0) json.push_back(',');
    // The first mandatoryCount() patterns in use are the mandatory ones: with a count of 2, slots
    // 0 and 1 are marked true.
    json.append(patternJson(patterns[slot], slot < format.mandatoryCount()));
  }
  return json + ']';
}

std::string requirementsJson(const ContainerRequirements& requirements) {
  std::string json = "[";
  for (const ContainerRequirement& requirement : requirements) {
    // The text holds only "[" until the first object is added, so a size above 1 means a comma is
    // needed.
    if (json.size() > 1) json.push_back(',');
    json.append(JsonObject()
                    .add("kind", requirementKey(requirement.kind))
                    .add("name", std::string_view(requirement.name))
                    .add("first", requirement.first)
                    .add("span", requirement.span)
                    .add("bytes", std::string_view(hexText(requirement.bytes)))
                    .text());
  }
  return json + ']';
}

// A known property's value in its form; any other as hexadecimal.
std::string propertyValueJson(const FormatProperty& property, const PropertyKind* kind) {
  // A tag no kind describes is treated as raw bytes and ends up as hexadecimal.
  PropertyForm form = kind != nullptr ? kind->form : PropertyForm::bytes;
  if (form == PropertyForm::text) return quotedJson(property.value);
  if (form == PropertyForm::detailFields) {
    // When decoding fails, no later form check matches detailFields, so the value ends up as
    // hexadecimal.
    if (std::optional<std::vector<DetailFieldSpec>> fields = decodeDetailFields(property.value)) {
      JsonObject object;
      for (const DetailFieldSpec& field : *fields) {
        object.add(field.key, std::string_view(detailFieldText(field)));
      }
      return object.text();
    }
  }
  // Shown as a decimal only when the value is exactly four bytes; any other size of a number falls
  // through to hexadecimal.
  if (form == PropertyForm::number && property.value.size() == 4) {
    return std::to_string(loadU32(reinterpret_cast<const std::uint8_t*>(property.value.data())));
  }
  return quotedJson(hexText(property.value));
}

}  // namespace

std::string propertiesJson(const FormatProperties& properties,
                           std::span<const PropertyKind> kinds) {
  std::string json = "[";
  for (const FormatProperty& property : properties.entries()) {
    // Same comma rule as the requirements: "[" alone means no object yet.
    if (json.size() > 1) json.push_back(',');
    // When the tag is not found, the key is written empty and the value falls back to hexadecimal.
    const PropertyKind* kind = findPropertyKind(property.tag, kinds);
    json.append(JsonObject()
                    .add("tag", property.tag)
                    .add("key", kind != nullptr ? kind->key : std::string_view{})
                    .addRaw("required", isRequiredProperty(property.tag) ? "true" : "false")
                    .addRaw("value", propertyValueJson(property, kind))
                    .text());
  }
  return json + ']';
}

namespace {

std::string_view groupName(const FormatCatalogue& catalogue, std::size_t group) {
  // A group index past the catalogue's groups yields an empty name instead of reading out of
  // range.
  return group < catalogue.groups.size() ? catalogue.groups[group].nameText() : std::string_view{};
}

std::string formatJson(const FormatCatalogue& catalogue, std::string_view list,
                       const FormatRecord& format, const KeptPlace& place) {
  // The properties here use the default kinds, knownProperties().
  return JsonObject()
      .add("record", "format"sv)
      .add("list", list)
      .add("name", format.nameText())
      .add("extension", format.extensionText())
      .add("group", groupName(catalogue, format.group))
      .add("mime", std::string_view(format.mime))
      .add("file", std::string_view(place.file))
      .add("line", place.line)
      .add("mimeLine", place.mimeLine)
      .add("headExtent", format.headExtent)
      .add("tailExtent", format.tailExtent)
      .addRaw("patterns", patternsJson(format))
      .addRaw("requirements", requirementsJson(format.requirements))
      .add("structureCheck", structureCheckName(structureCheckOf(format)))
      .addRaw("properties", propertiesJson(format.properties))
      .text();
}

// Any kind other than error is written as "warning".
std::string diagnosticJson(const CompilerDiagnostic& diagnostic) {
  return JsonObject()
      .add("record", "diagnostic"sv)
      .add("file", diagnostic.file)
      .add("line", diagnostic.line)
      .add("kind", diagnostic.kind == DiagnosticKind::error ? "error"sv : "warning"sv)
      .add("message", diagnostic.message)
      .text();
}

}  // namespace

bool writeCatalogueDump(const std::string& directory, const std::string& name, std::ostream& out) {
  // Written before the compiler exists, so it always precedes every diagnostic line.
  out << JsonObject()
             .add("record", "catalogue"sv)
             .add("directory", std::string_view(directory))
             .text()
      << '\n';
  FormatCatalogue catalogue;
  // The callback writes each diagnostic as it is reported, so diagnostics keep compile order and
  // come before every format line.
  PatternCompiler compiler(catalogue, directory, [&out](const CompilerDiagnostic& diagnostic) {
    out << diagnosticJson(diagnostic) << '\n';
  });
  Places places;
  // Registered before compileFile, or no place would be recorded.
  compiler.reportPlaces([&places](const FormatRecord& format, const FormatPlace& place) {
    places[&format] = KeptPlace{std::string(place.file), place.line, place.mimeLine};
  });
  compiler.compileFile(name);
  for (const auto& [list, listName] : kListsInOrder) {
    for (const auto& format : catalogue.list(list)) {
      // operator[] default-constructs a place for a format that reported none, which gives an
      // empty file and lines of 0.
      out << formatJson(catalogue, listName, *format, places[format.get()]) << '\n';
    }
  }
  // Only this last line uses std::endl, so the output is flushed once, at the end.
  out << JsonObject()
             .add("record", "summary"sv)
             .add("formats", static_cast<std::int64_t>(catalogue.formatCount()))
             .add("errors", compiler.errorCount())
             .add("warnings", compiler.warningCount())
             .text()
      << std::endl;
  return compiler.errorCount() == 0;
}

RunEnd dumpCatalogue(std::string_view patternFile, std::span<const std::string> operands,
                     const std::string& programDirectory, std::ostream& out, std::ostream& errors) {
  // Any path operand is a usage error; nothing is compiled.
  if (!operands.empty()) {
    errors << "zeph: --dump-catalogue identifies nothing; no path may follow it (see zeph --help)"
           << std::endl;
    return RunEnd::usageError;
  }
  std::string directory;
  std::string name(patternFile);
  // With no file given, the shipped main pattern file is used from the chosen pattern directory.
  if (patternFile.empty()) {
    directory = choosePatternDirectory(programDirectory, platform::pathExists);
    name = kMainPatternFileName;
  } else if (std::size_t slash = patternFile.rfind('/'); slash != std::string_view::npos) {
    // Its includes are read from its own directory, as the shipped set's are from theirs.
    directory = std::string(patternFile.substr(0, slash + 1));
    // "pats/extra.pat" gives directory "pats/" and name "extra.pat". A name with no "/" keeps an
    // empty directory and the whole name.
    name = std::string(patternFile.substr(slash + 1));
  }
  // Compile errors map to their own run end, while warnings alone still finish.
  return writeCatalogueDump(directory, name, out) ? RunEnd::finished : RunEnd::compileErrors;
}

}  // namespace zeph
