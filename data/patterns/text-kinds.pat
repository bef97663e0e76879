; Text kinds: the languages and the data and markup formats that zeph names a text by when its
; text-kind stage is sure of them (an interpreter line, an editor's mode line, a strict parse of
; the bytes). A "kind" line ties a format to the stage's label for it; a format that names a
; kind needs no patterns, since no list tries it and only the stage names it. Kinds that other
; pattern files already name by a signature (Python script, YAML document, HTML document, ...)
; carry their "kind" line there, so that each language keeps one name. Leave a kind out, and
; texts of it stay "Text file".
#format_group Source

[C source]
kind = c
extension = .c
mime = text/x-csrc ; file says text/x-c

[C++ source]
kind = cpp
extension = .cpp
mime = text/x-c++src ; file says text/x-c++

[C/C++ header]
kind = c-header
extension = .h
mime = text/x-chdr

[Java source]
kind = java
extension = .java
mime = text/x-java

[C# source]
kind = csharp
extension = .cs
mime = text/x-csharp

[TypeScript source]
kind = typescript
extension = .ts
mime = application/x-typescript ; neither IANA nor this shared-mime-info names TypeScript; the x- form of its name

[Go source]
kind = go
extension = .go
mime = text/x-go

[Rust source]
kind = rust
extension = .rs
mime = text/rust

[SQL script]
kind = sql
extension = .sql
mime = application/sql

[CMake script]
kind = cmake
extension = .cmake
mime = text/x-cmake

[Dockerfile]
kind = dockerfile
extension = !
mime = text/x-dockerfile ; no registered type; the x- form that container tools use

[Assembly source]
kind = asm
extension = .s
mime = text/x-asm ; file's type for assembler source; shared-mime-info names none

#format_group Data

[JSON data]
kind = json
extension = .json
mime = application/json

[JSON Lines data]
kind = jsonl
extension = .jsonl
mime = application/x-ndjson ; file's type for JSON Lines; neither IANA nor shared-mime-info names one

[CSV table]
kind = csv
extension = .csv
mime = text/csv

[TSV table]
kind = tsv
extension = .tsv
mime = text/tab-separated-values

[TOML document]
kind = toml
extension = .toml
mime = application/toml

[INI configuration]
kind = ini
extension = .ini
mime = text/plain ; shared-mime-info has no type for INI files, file calls them text/plain

#format_group Text

[CSS stylesheet]
kind = css
extension = .css
mime = text/css

[Markdown document]
kind = markdown
extension = .md
mime = text/markdown

[reStructuredText document]
kind = rst
extension = .rst
mime = text/x-rst
#format_group
