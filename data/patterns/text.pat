; Text with a recognisable start. Plain text without one is classified by zeph itself.
#format_group Text

[XML document]
extension = .xml
mime = application/xml ; file says text/xml, an alias of it
0:6 = "<?xml "

; XML declarations after a byte-order mark: UTF-8, UTF-16LE and UTF-16BE. They win over the
; plain text-with-BOM formats, which are tried last.
[XML document]
extension = .xml
mime = application/xml ; file says text/xml, an alias of it
0:9 = EF BB BF "<?xml "

[XML document]
extension = .xml
mime = application/xml ; file says text/xml, an alias of it
0:12 = FF FE L"<?xml" | FE FF 00 3C 00 3F 00 78 00 6D 00 6C

; UTF-16 without a byte-order mark, as xmllint writes it for UTF-16LE and UTF-16BE: the
; declaration's own first bytes tell the byte order.
[XML document]
extension = .xml
mime = application/xml ; file says text/xml, an alias of it
0:10 = L"<?xml" | 00 3C 00 3F 00 78 00 6D 00 6C

[HTML document]
kind = html
extension = .html
mime = text/html
0:14 = "<!DOCTYPE html" | "<!doctype html" | "<!DOCTYPE HTML" | "<!doctype HTML" | "<!DOCTYPE Html" | "<!Doctype html"

[HTML document]
kind = html
extension = .html
mime = text/html
0:17 = EF BB BF "<!DOCTYPE html" | EF BB BF "<!doctype html" | EF BB BF "<!DOCTYPE HTML"

; Pages without a doctype that begin with their root or head element.
[HTML document]
kind = html
extension = .html
mime = text/html
0:6 = "<html>" | "<html " | "<html" 0A | "<HTML>" | "<HTML " | "<HTML" 0A | "<head>" | "<HEAD>"

; An XHTML or other page whose first line is a comment is left to search windows; so is
; HTML after leading blank lines.

[YAML document]
kind = yaml
extension = .yaml
mime = application/x-yaml
0:7 = "%YAML 1"

; Troff sources, manual pages above all: a comment line or the title macro.
[troff document]
kind = troff
extension = .man
mime = text/troff
0:4 = 2E 5C 22 20 | 2E 5C 22 0A | ".TH " | 27 5C 22 20

[Texinfo document]
extension = .texi
mime = text/x-texinfo
0:14 = "\input texinfo"

[LaTeX document]
kind = tex
extension = .tex
mime = text/x-tex
0:14 = "\documentclass"

[Git diff]
kind = diff
extension = .diff
mime = text/x-patch ; file says text/x-diff, an alias of it
0:11 = "diff --git "

; A byte-order mark says only how the text is encoded, so every other format is tried before
; these. UTF-32LE comes before UTF-16LE, whose mark is its first two bytes.
#last_start
[UTF-8 text with BOM]
kind = text
extension = .txt
mime = text/plain
0:3 = EF BB BF

[UTF-32LE text]
extension = .txt
mime = text/plain
0:4 = FF FE 00 00

[UTF-32BE text]
extension = .txt
mime = text/plain
0:4 = 00 00 FE FF

[UTF-16LE text]
extension = .txt
mime = text/plain
0:2 = FF FE

[UTF-16BE text]
extension = .txt
mime = text/plain
0:2 = FE FF
#last_end
