// The text-kind stage: each sure signal on texts that have it, texts that only mention a kind,
// the cut head, and the seam where a guesser is asked when no signal is sure.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_catalogue.h"
#include "formats/text_kind_property.h"
#include "identify/builtin_catalogue.h"
#include "identify/byte_source.h"
#include "identify/delimited_text.h"
#include "identify/json_text.h"
#include "identify/text_kind_stage.h"
#include "support/format_fixtures.h"
#include "support/indexed_identify.h"

namespace zeph {
namespace {

// Returns a view of the string's own bytes, with no copy, so the span is valid only while the
// viewed text lives; every caller here passes a string that outlives the call it feeds.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One row of a signal table. `kind` is the expected label, or nullopt when no signal should be
// sure. `whole` tells the stage the text is the entire file rather than a head cut by the read
// buffer. The rows below show that a cut head lets a half-read JSON value or quoted field still
// count, while a last line the read may have cut is not trusted.
struct KindCase {
  const char* label;
  std::string text;
  std::optional<std::string_view> kind;
  bool whole = true;
};

// SCOPED_TRACE adds the row's label to any failure, so a broken row is named even though all rows
// share one EXPECT.
void expectKinds(std::span<const KindCase> cases) {
  for (const KindCase& row : cases) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(sureTextKind(bytesOf(row.text), row.whole), row.kind);
  }
}

// The #! must be the text's very first bytes, though a blank may follow it. env is passed over
// with its options, including -S glued to the name and -u with its argument, and with NAME=value
// settings. A version suffix such as python3.11 still maps to python. An interpreter the stage has
// no label for names nothing, and so does env with no program.
TEST(TextKindSignals, TheInterpreterLineNamesTheLanguage) {
  const KindCase cases[] = {
      {"env -S with an option", "#!/usr/bin/env -S python3 -u\nprint(1)\n", "python"},
      {"env -S glued to the name", "#!/usr/bin/env -Spython3\n", "python"},
      {"env with -u NAME and a setting", "#!/usr/bin/env -u HOME LANG=C perl -w\n", "perl"},
      {"a version with a dot", "#!/usr/bin/python3.11\n", "python"},
      {"a blank after #!", "#! /usr/local/bin/ruby\n", "ruby"},
      {"a shell with an option", "#!/bin/dash -e\r\n", "shell"},
      {"node through env", "#!/usr/bin/env node\n", "javascript"},
      {"make -f", "#!/usr/bin/make -f\n", "makefile"},
      {"an interpreter with no label", "#!/usr/bin/tclsh\n", std::nullopt},
      {"env alone", "#!/usr/bin/env\n", std::nullopt},
      {"#! not at the start", " #!/usr/bin/python\n", std::nullopt},
      {"a comment that names python", "# python script\nprint(1)\n", std::nullopt},
  };
  expectKinds(cases);
}

// An emacs -*- line counts on the first line, or on the second behind a #! line, but not on the
// third. A bare mode counts only for a mode the stage knows, so yaml names a kind and Lisp does
// not, and a coding setting alone names nothing. A vim or vi line counts at the start or the end
// of a whole text, but not at the end of a cut head, whose last lines need not be the file's. vim
// must also stand as its own word.
TEST(TextKindSignals, AnEditorsModeLineNamesTheMode) {
  const KindCase cases[] = {
      {"emacs mode and more", "/* -*- mode: C++; tab-width: 4 -*- */\nint x;\n", "cpp"},
      {"emacs bare mode", "; -*- Lisp -*-\n", std::nullopt},
      {"emacs bare known mode", "# -*- yaml -*-\na: 1\n", "yaml"},
      {"emacs line behind #!", "#!/usr/bin/tclsh\n# -*- mode: sh -*-\n", "shell"},
      {"emacs line on the third line", "a\nb\n# -*- mode: sh -*-\n", std::nullopt},
      {"emacs coding only", "# -*- coding: utf-8 -*-\nx = 1\n", std::nullopt},
      {"vim set filetype", "# vim: set filetype=toml :\n[a]\n", "toml"},
      {"vim ft", "// vim: ft=go ts=4\npackage main\n", "go"},
      {"vi", "-- vi: ft=sql\nselect 1;\n", "sql"},
      {"vim on the last line", "x\n\n\n\n\n\n\n/* vim: set ft=c: */\n", "c"},
      {"vim on the last line of a cut head", "x\n\n\n\n\n\n\n/* vim: set ft=c: */\n", std::nullopt,
       false},
      {"vim in the middle", "1\n2\n3\n4\n5\nvim: ft=c\n7\n8\n9\n10\n11\n12\n", std::nullopt},
      {"a word ending in vim:", "revim: ft=c\n", std::nullopt},
      {"an unknown file type", "# vim: ft=cobol\n", std::nullopt},
  };
  expectKinds(cases);
}

TEST(TextKindSignals, JsonIsParsedStrictly) {
  const KindCase cases[] = {
      {"an object", R"({"a": [1, -2.5e+3, true, null, "x\u00e9\n"], "b": {}})", "json"},
      {"an array after blanks and CR LF", "\r\n  [1, 2,\r\n 3]\r\n", "json"},
      {"deep nesting", std::string(100, '[') + std::string(100, ']'), "json"},
      {"cut by the head buffer", R"({"a": [1, 2, "long str)", "json", false},
      {"cut inside an escape", R"(["a\u00)", "json", false},
      {"cut but the file ends there", R"({"a": [1, 2)", std::nullopt},
      {"a lone string", R"("json")", std::nullopt},
      {"a lone number", "42\n", std::nullopt},
      {"a trailing comma", R"({"a": 1,})", std::nullopt},
      {"a single quote", "{'a': 1}", std::nullopt},
      {"a bad escape", R"(["\x41"])", std::nullopt},
      {"a leading zero", "[01]", std::nullopt},
      {"a bare word", "[citation needed]", std::nullopt},
      {"text after the value", "[1] Knuth, The Art of Computer Programming\n", std::nullopt},
      {"a comment", "{ // settings\n\"a\": 1}", std::nullopt},
      {"a control byte in a string", "[\"a\tb\"]", std::nullopt},
      {"JSON Lines", "{\"a\": 1}\n[2, 3]\n{\"b\": {\"c\": null}}\n", "jsonl"},
      {"JSON Lines with CR LF", "{\"a\": 1}\r\n{\"a\": 2}\r\n", "jsonl"},
      {"JSON Lines cut", "{\"a\": 1}\n{\"a\": 2}\n{\"a\": ", "jsonl", false},
      {"JSON Lines with a scalar line", "{\"a\": 1}\n2\n", std::nullopt},
      {"JSON Lines with a blank line", "{\"a\": 1}\n\n{\"a\": 2}\n", std::nullopt},
      {"one line is JSON", "{\"a\": 1}\n", "json"},
  };
  expectKinds(cases);
}

// Each record must hold as many fields as the header, the header may have no empty field, and
// quotes may only wrap a whole field, with "" inside it for a quote. Counts alone are not enough.
// Three records sufficed for three columns but not for two, and two records never did. Five lines
// with one semicolon each stay plain, while five two-field tab records are TSV.
TEST(TextKindSignals, TablesNeedTheSameFieldsOnEveryRecord) {
  const KindCase cases[] = {
      {"CSV with a quoted line end and quote",
       "name,age,city\n\"Smith, J\",42,\"New\nYork\"\n\"O\"\"Neil\",7,Paris\n", "csv"},
      {"CSV with CR LF", "a,b,c\r\n1,2,3\r\n4,5,6\r\n", "csv"},
      {"CSV by semicolons", "a;b;c\n1;2;3\n4;5;6\n", "csv"},
      {"CSV cut in a quoted field", "a,b,c\n1,2,3\n4,5,6\n7,\"8", "csv", false},
      {"CSV whose quote never closes", "a,b,c\n1,2,3\n4,5,6\n7,\"8", std::nullopt},
      {"TSV", "id\tname\n1\tx\n2\ty\n3\tz\n4\tw\n", "tsv"},
      {"two columns, too few rows", "a,b\n1,2\n3,4\n", std::nullopt},
      {"two records only", "a,b,c\n1,2,3\n", std::nullopt},
      {"a count that changes", "a,b,c\n1,2,3\n4,5\n", std::nullopt},
      {"an empty header field", "a,,c\n1,2,3\n4,5,6\n", std::nullopt},
      {"a quote inside a field", "a,b,c\n1,say \"hi\",3\n4,5,6\n", std::nullopt},
      {"tab-indented code", "\tmov ax, 1\n\tint 21h\n\tret\n", std::nullopt},
      {"prose with commas",
       "Yes, it is, and so\nI said, if you like,\nthe end, it came, at last,\n", std::nullopt},
      {"prose with a semicolon a line",
       "We came to the river; it was wide\nthe water ran fast; we waited\nnight fell on us; "
       "we slept\nthe morning was cold; we rose\nthe boat came late; we left\n",
       std::nullopt},
      {"a header of column names", "Full name,Date of birth,City\nA,1,B\nC,2,D\n", "csv"},
  };
  expectKinds(cases);
}

// For HTML, the first tag after blanks and comments must be html, head or a doctype, in any case;
// an element whose name only starts with html, or an XML declaration first, names nothing. A diff
// must open with its ---, +++, @@ lines, perhaps after Index and rule headers, so a mail line
// before them spoils it. A lone FROM is not a Dockerfile. cmake_minimum_required must be the first
// command, though comments may come before it.
TEST(TextKindSignals, MarkupAndBuildFilesByTheirStructure) {
  const KindCase cases[] = {
      {"HTML after a comment", "<!-- generated -->\n<html lang=\"en\">\n", "html"},
      {"HTML head in capitals", "\n\n<HEAD>\n<TITLE>x</TITLE>\n", "html"},
      {"HTML doctype after blanks", "  \n<!DOCTYPE html>\n", "html"},
      {"an element that begins like html", "<htmlish>\n", std::nullopt},
      {"XML", "<?xml version=\"1.0\"?>\n<html>\n", std::nullopt},
      {"a unified diff", "--- a/x.c\n+++ b/x.c\n@@ -1,2 +1,2 @@\n-a\n+b\n", "diff"},
      {"a diff with headers", "Index: x\n===================\n--- x\n+++ x\n@@ -1 +1 @@\n", "diff"},
      {"a mail that quotes a diff", "Hi,\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n", std::nullopt},
      {"a Dockerfile",
       "# syntax=docker/dockerfile:1\nARG V=12\nFROM debian:${V}\nRUN apt-get update && \\\n"
       "    apt-get install -y x\nCMD [\"x\"]\n",
       "dockerfile"},
      {"FROM alone", "FROM debian\n", std::nullopt},
      {"prose that begins with FROM", "FROM the start\nwe knew.\n", std::nullopt},
      {"CMake", "# top\ncmake_minimum_required (VERSION 3.16)\nproject(x)\n", "cmake"},
      {"CMake named later", "project(x)\ncmake_minimum_required(VERSION 3.16)\n", std::nullopt},
  };
  expectKinds(cases);
}

// A statement counts when a line starts with declare, interface or type, with or without export,
// or when a /// <reference line appears. A @flow marker turns the same type alias back into
// nothing. declare used as a function or as a word of prose is no statement. In a cut head the
// unterminated last line is not read.
TEST(TextKindSignals, TypeScriptByStatementsOnlyItWrites) {
  const KindCase cases[] = {
      {"an ambient declaration after a licence comment",
       "/*! Copyright (c) Someone */\n\ninterface Atomics {}\ndeclare var Atomics: Atomics;\n",
       "typescript"},
      {"an exported ambient class", "  export declare class Client {\n  close(): void;\n}\n",
       "typescript"},
      {"an exported interface", "import { A } from './a';\nexport interface B extends A {}\n",
       "typescript"},
      {"a type alias", "export type Handler<T> = (value: T) => void;\n", "typescript"},
      {"a reference to declarations",
       "/// <reference types=\"node\" />\nimport x = require('x');\n", "typescript"},
      {"Flow's annotated JavaScript", "/* @flow */\nexport type Config = { a: string };\n",
       std::nullopt},
      {"JavaScript calling a function named declare",
       "import { declare } from './utils';\nexport default declare(api => api);\n", std::nullopt},
      {"declare as a word of prose", "We declare that the work is ours.\n", std::nullopt},
      {"a declaration on the line the read cut", "let a = 1;\ndeclare var b: number;", std::nullopt,
       false},
  };
  expectKinds(cases);
}

TEST(TextKindSignals, CppByALineOnlyCppWrites) {
  const KindCase cases[] = {
      {"a standard C++ header included", "// x\n#include <cstdint>\n#include \"f.h\"\nint f();\n",
       "cpp"},
      {"a namespace opened", "#include \"a.h\"\n\nnamespace zeph {\nint x;\n}\n", "cpp"},
      {"an anonymous namespace", "#include \"a.h\"\nnamespace {\nint x;\n}\n", "cpp"},
      {"a template", "#include \"a.h\"\ntemplate <typename T>\nT twice(T v) { return v; }\n",
       "cpp"},
      {"a fragment without a guard or an own header", "namespace boost { namespace mpl {\n}}\n",
       std::nullopt},
      {"a guard tested with defined",
       "#if !defined(A_HPP)\n# define A_HPP\nnamespace a {}\n#endif\n", "c-header"},
      {"a header by its guard", "// a\n#ifndef A_H\n#define A_H\n#include <vector>\n#endif\n",
       "c-header"},
      {"a header by its pragma", "#pragma once\n\nnamespace a {\n}\n", "c-header"},
      {"a source whose first directive is no guard",
       "#include <string>\n#include \"x.h\"\n#ifndef X\n#define X 1\n#endif\n", "cpp"},
      {"C, whose headers end in .h", "#include <stdio.h>\nint main(void) { return 0; }\n",
       std::nullopt},
      {"a README's indented sample", "Use it so:\n\n    #include <vector>\n    namespace a {\n",
       std::nullopt},
      {"a Markdown fence around code", "# Use\n\n```cpp\n#include <vector>\n```\n", std::nullopt},
      {"a namespace in prose", "namespace collisions are common.\n", std::nullopt},
      {"an include the read cut", "int a;\n#include <vector>", std::nullopt, false},
  };
  expectKinds(cases);
}

// A title must be underlined, or overlined as well, by a rule at least as long as the title.
// Explicit markup starting with ".. " must also appear; a target or a directive with its indented
// body may come before the title. A title with no such markup, or markup with no title, names
// nothing.
TEST(TextKindSignals, RestructuredTextByItsTitleAndExplicitMarkup) {
  const KindCase cases[] = {
      {"a title underlined, then a directive",
       "CMAKE_X\n-------\n\n.. versionadded:: 3.15\n\nThe number of threads.\n", "rst"},
      {"a target and a comment before an overlined title",
       ".. _intro:\n\n=======\n Intro\n=======\n\nSee :ref:`x`.\n", "rst"},
      {"a directive's indented body before the title",
       ".. only:: html\n\n   .. contents::\n\nUsage\n=====\n\n.. note:: Read it.\n", "rst"},
      {"a Markdown heading underlined alike", "Title\n=====\n\nSome *text* and [a link](x).\n",
       std::nullopt},
      {"an underline shorter than its title", "A long title\n===\n\n.. note:: x\n", std::nullopt},
      {"a directive with no title above", "Some words first.\n\n.. note:: x\n", std::nullopt},
      {"prose with a rule line", "Notes\n-----\nWe met... and left.\n", std::nullopt},
  };
  expectKinds(cases);
}

// `count` lines of one letter: more than the pass over a text's lines holds without allocating.
std::string shortLines(std::size_t count) {
  std::string text;
  // Two bytes a line, so 700 lines make 1400 bytes before the line under test.
  for (std::size_t line = 0; line < count; ++line) text += "x\n";
  return text;
}

// The rules read lines by the byte their content begins with: a line they take is found wherever
// it is, however it is indented, and whatever line ends the text has.
TEST(TextKindSignals, ALineIsReadWhereverItIs) {
  // Leading spaces, tabs and lone carriage returns are passed over before a line's first word. The
  // words of a statement must be parted by a space, since a tab alone fails. A whole text's last
  // line counts without its newline, and a line after 700 others is still found, as is a Markdown
  // fence that cancels the includes above it. Blank lines at the end do not push a vim line out of
  // reach, but five lines with text after it do.
  const KindCase cases[] = {
      {"directives after blank lines and blanks",
       "\n\n#include <vector>\n \t #  include \"own.h\"\n", "cpp"},
      {"a statement past spaces and tabs", "          \t  export declare class A {}\n",
       "typescript"},
      {"a statement past carriage returns", "\r\rexport declare var a: number;\n", "typescript"},
      {"a statement whose words are parted by tabs alone", "export\tinterface A {}\n",
       std::nullopt},
      {"a longer word than the statement's", "exports.a=function(){return 1};\n", std::nullopt},
      {"a whole text's last line without its newline",
       "int a;\n#include <vector>\n#include \"a.h\"", "cpp"},
      {"an include on the last of many lines",
       shortLines(700) + "#include <vector>\n#include \"a.h\"\n", "cpp"},
      {"a statement on the last of many lines", shortLines(700) + "declare module 'm';\n",
       "typescript"},
      {"a fence on the last of many lines", "#include <vector>\n" + shortLines(700) + "```\n",
       std::nullopt},
      {"vim before lines of line ends alone", shortLines(8) + "# vim: ft=python\n\r\n\n", "python"},
      {"vim past the lines that close a text", shortLines(8) + "# vim: ft=python\n" + shortLines(5),
       std::nullopt},
  };
  expectKinds(cases);
}

// Texts that show a kind without being one stay plain.
TEST(TextKindSignals, TextsThatOnlyMentionAKindStayPlain) {
  const KindCase cases[] = {
      {"a README with a JSON snippet",
       "Configuration\n=============\n\nWrite a file like this:\n\n    {\"port\": 80}\n\nand "
       "restart.\n",
       std::nullopt},
      {"a mail quoting code",
       "From: a@b.example\nSubject: fix\n\n> #!/usr/bin/env python3\n> print(1)\n\nThanks.\n",
       std::nullopt},
      {"a licence",
       "Permission is hereby granted, free of charge, to any person obtaining a copy\nof this "
       "software and associated documentation files (the \"Software\"), to deal\nin the Software "
       "without restriction, including without limitation the rights\n",
       std::nullopt},
      {"a changelog mentioning CMake",
       "  * Build with cmake_minimum_required(VERSION 3.5).\n  * Ship a Dockerfile.\n",
       std::nullopt},
  };
  // Every row is read as a whole text, so no text here can be excused as a cut head.
  for (const KindCase& row : cases) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(sureTextKind(bytesOf(row.text), true), std::nullopt);
  }
}

TEST(TextKindSignals, AByteOrderMarkIsSkipped) {
  // The three bytes of the UTF-8 byte order mark are passed over, so the #! after them still
  // counts as the text's first bytes.
  EXPECT_EQ(sureTextKind(bytesOf("\xEF\xBB\xBF{\"a\": 1}"), true), "json");
  EXPECT_EQ(sureTextKind(bytesOf("\xEF\xBB\xBF#!/bin/sh\n"), true), "shell");
}

// A guesser for the seam: answers one label and counts its calls.
class FixedGuesser final : public TextKindGuesser {
 public:
  // The stage holds the guesser as a const interface, so calls and seen are mutable. seen copies
  // the bytes because the span it is given need not outlive the call.
  explicit FixedGuesser(std::optional<std::string_view> label) : label_(label) {}
  std::optional<std::string_view> guess(std::span<const std::uint8_t> text) const override {
    ++calls;
    seen.assign(text.begin(), text.end());
    return label_;
  }
  mutable int calls = 0;
  mutable std::vector<std::uint8_t> seen;

 private:
  std::optional<std::string_view> label_;
};

// Three formats are anchored at the start, two of them of kind go, so the seam test can show which
// of two formats sharing a kind is chosen. A last-anchored format matches "#!/" at offset 0 and
// carries kind text, so identification can match it first and then refine it.
FormatCatalogue kindCatalogue() {
  FormatCatalogue catalogue;
  for (auto [name, kind] : {std::pair{"Go source", "kind = go"},
                            {"JSON data", "kind = json"},
                            {"Second Go", "kind = go"}}) {
    testing::addFormat(catalogue, AnchorList::start,
                       testing::compiledFormat(name, ".x", {kind, "mime = text/x-go"}));
  }
  testing::addFormat(
      catalogue, AnchorList::last,
      testing::compiledFormat("Interpreter script", "!", {"kind = text", "0:3 = \"#!/\""}));
  // The shipped set's head buffer is larger than the text sample, as the stage expects.
  catalogue.headBufferSize = 4096;
  return catalogue;
}

// The guesser is asked once, for Go-like prose, and sees exactly the bytes passed. For "[1, 2]"
// the JSON signal is sure, so the call count stays at 1. With no guesser nothing is named. A label
// with no format in the catalogue, rust, names nothing, and so does text, even though one format
// carries that kind.
TEST(TextKindSeam, TheGuesserIsAskedOnlyWhenNoSignalIsSure) {
  FormatCatalogue catalogue = kindCatalogue();
  TextKindFormats formats(catalogue);
  FixedGuesser go("go");
  std::string_view prose = "package main\n\nfunc main() {}\n";
  const FormatRecord* named = textKindFormat(formats, bytesOf(prose), true, &go);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->nameText(), "Go source");  // the first format of a kind
  EXPECT_EQ(go.calls, 1);
  EXPECT_EQ(std::string(go.seen.begin(), go.seen.end()), prose);

  named = textKindFormat(formats, bytesOf("[1, 2]"), true, &go);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->nameText(), "JSON data");
  EXPECT_EQ(go.calls, 1);

  EXPECT_EQ(textKindFormat(formats, bytesOf(prose), true, nullptr), nullptr);
  for (std::string_view label : {"rust", "text"}) {
    FixedGuesser other(label);
    EXPECT_EQ(textKindFormat(formats, bytesOf(prose), true, &other), nullptr) << label;
  }
}

// Options travel from identification into the stage. A named kind still keeps the newline and
// charset found by the text classification. With textKinds off, the plain Unix text record stands.
// With textDetection off, Go-like bytes are an unknown format. Bytes that are not text become the
// binary record and never reach the guesser.
TEST(TextKindSeam, IdentificationPassesTheGuesserAndTheOptionsTurnTheStageOff) {
  FormatCatalogue catalogue = kindCatalogue();
  IdentifyBuffers buffers(catalogue);
  FixedGuesser go("go");
  auto identify = [&](std::string_view text, IdentifyOptions options) {
    MemoryByteSource source(bytesOf(text));
    return testing::identifyBytes(catalogue, buffers, source, options);
  };
  std::string_view code = "package main\n";
  IdentifyOptions withGuesser;
  withGuesser.textKindGuesser = &go;
  IdentifyResult result = identify(code, withGuesser);
  ASSERT_NE(result.record, nullptr);
  EXPECT_EQ(result.record->nameText(), "Go source");
  EXPECT_EQ(result.newline, TextNewline::lf);
  EXPECT_EQ(result.charset, TextCharset::usAscii);

  IdentifyOptions plain = withGuesser;
  plain.textKinds = false;
  // Builtin records are compared by address, so the result must be the very record the builtin
  // table holds.
  EXPECT_EQ(identify(code, plain).record, &builtinRecord(BuiltinFormat::textFileUnix));
  IdentifyOptions noText = withGuesser;
  noText.textDetection = false;
  EXPECT_EQ(identify(code, noText).code, IdentifyCode::unknownFormat);
  EXPECT_EQ(identify("\x01\x02\x03 binary", withGuesser).record,
            &builtinRecord(BuiltinFormat::binaryFile));

  // An interpreter script is refined by what the stage names, and stands when it names nothing.
  result = identify("#!/usr/bin/env -S go run\n", {});
  ASSERT_NE(result.record, nullptr);
  EXPECT_EQ(result.record->nameText(), "Interpreter script");
  // tclsh has no label, and the JSON after the #! line is not the whole text, so no signal is sure
  // and the guesser's go replaces the interpreter script.
  result = identify("#!/usr/bin/tclsh\n{\"a\": 1}\n", withGuesser);
  EXPECT_EQ(result.record->nameText(), "Go source");
  EXPECT_EQ(identify("#!/usr/bin/tclsh\n", noText).record->nameText(), "Interpreter script");
}

// The classification reads the first 512 bytes; the stage reads the whole head, in which a byte
// that is not text makes the JSON or the table no such thing.
TEST(TextKindSeam, ABinaryByteAfterTheClassifiedBytesNamesNoKind) {
  FormatCatalogue catalogue = kindCatalogue();
  IdentifyBuffers buffers(catalogue);
  std::string json = "[\"" + std::string(600, 'a') + "\", 1" + std::string(1, '\0') + "]";
  std::string table = "a,b,c\n" + std::string(600, 'x') + ",2,3\n4,5," + std::string(1, '\0');
  for (const std::string& bytes : {json, table}) {
    MemoryByteSource source(bytesOf(bytes));
    IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
    ASSERT_NE(result.record, nullptr);
    EXPECT_EQ(result.record->nameText().substr(0, 9), "Text file") << result.record->nameText();
  }
}

}  // namespace
}  // namespace zeph
