; Text with a recognisable start. Plain text without one is classified by zeph itself.
#format_group Text

[XML document]
extension = .xml
0:6 = "<?xml "

[HTML document]
extension = .html
0:14 = "<!DOCTYPE html" | "<!doctype html" | "<!DOCTYPE HTML" | "<!doctype HTML"

; A byte-order mark says only how the text is encoded, so every other format is tried before
; these. UTF-32LE comes before UTF-16LE, whose mark is its first two bytes.
#last_start
[UTF-8 text with BOM]
extension = .txt
0:3 = EF BB BF

[UTF-32LE text]
extension = .txt
0:4 = FF FE 00 00

[UTF-32BE text]
extension = .txt
0:4 = 00 00 FE FF

[UTF-16LE text]
extension = .txt
0:2 = FF FE

[UTF-16BE text]
extension = .txt
0:2 = FE FF
#last_end
