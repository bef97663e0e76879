; Pattern definitions shipped with zeph.
;
; zeph reads this file, and every file it includes, from its own directory, and keeps the
; compiled result in "zeph.ptt" beside them until one of these files changes.
;
; Do not add your own definitions here: an installed copy of this file belongs to the system and
; is replaced by every update. Put them in your own pattern file, ~/.config/zeph/main.pat (or
; $XDG_CONFIG_HOME/zeph/main.pat), in the same language. zeph compiles it before this file, so
; your formats are tried first; it may include files of its own folder, and its compiled result
; is kept in ~/.cache/zeph. A copy of zeph that runs from its build folder reads this file beside
; the program, which you may edit there.
;
; A short guide to the language:
;   [Name]                 declares a format (at most 31 characters)
;   extension = .ext       its usual extension ("!" for none)
;   mime = type/subtype    its MIME type, for the records of /ojson and /ocsv: IANA's
;                          registered name where there is one, else shared-mime-info's, else
;                          the x- name `file` or the format's documentation gives, with the
;                          reason in a comment on the line
;   offset:size = bytes    a pattern: hex pairs, "text", L"UTF-16 text", "-" pads with zero
;                          bytes, "+" repeats the last byte, "|" separates alternatives.
;                          A negative offset counts from the end of the file (-1 = last byte).
;                          A pattern may end up to 1 MiB into the file (65600:8 = "_BHRfS_M")
;                          or begin up to 65535 bytes before its end.
;                          "??" in the hex part matches any byte: 0:4 = 7F ?? ?? 01.
;   A..B:size = bytes      a search: the pattern may begin at any offset from A to B, both
;                          from the start (0..1023:5 = "%PDF-") or both from the end
;                          (-1024..-5:5 = "%%EOF": begins 1024 to 5 bytes before the end);
;                          B - A is at most 65535.
;                          A format whose first pattern is a search from the start claims
;                          a file only when the bytes before the place it is found are text.
;   #optional              the patterns above it must match; a mismatch below it still gives
;                          a doubtful result, shown with "(?)". Without it only the first
;                          pattern is required, so formats whose every pattern is required end
;                          with "#optional".
;   #last_start/#last_end  formats between them are tried after all others.
;
; A format may also name what its container holds; each such line must hold as well, and all
; of one format's lines look into one kind of container (see containers.pat):
;   zip_member = "word/document.xml"          a ZIP member of that name ("name/": a folder,
;                                             "*end": any name ending so)
;   zip_member = "mimetype" 0:"application/epub+zip"
;                                             ... whose content holds these bytes ("text" or
;                                             hex pairs) at offset 0; 0..4000: anywhere in
;                                             those offsets, within the first 8 KiB
;   ole2_entry = "WordDocument"               an OLE2 stream or storage of that name
;   ole2_class = 000C1084-0000-0000-C000-000000000046
;                                             the OLE2 root entry's class identifier
;   xml_root = svg "http://www.w3.org/2000/svg"
;                                             the XML root element's local name (and namespace)
;   xml_attribute = mimetype "application/vnd.oasis.opendocument.text"
;                                             an attribute of the root element, by local name
;   tiff_tag = 271 "NIKON"                    a tag of a TIFF file's first image directory
;                                             (and the start of its text)
;   Give such a format its container's signature as its first pattern and declare it before the
;   container's own format: the first format whose patterns and requirements all hold wins.
;
; Colour groups, used by the files included below. The number is a console text attribute in
; decimal: blue 1, green 2, red 4, bright 8. Byte code formats join the built-in
; "Executables" group.
#format_group Archives 12
#format_group Documents 14
#format_group Images 13
#format_group Media 11
#format_group Fonts 6
#format_group Data 3
#format_group Text 15
#format_group

; Formats of one list are tried in the order they are declared, so a format whose signature
; begins with another's comes first: fonts.pat precedes documents.pat because a Type 1 font is
; also PostScript; audio.pat precedes media.pat because Ogg streams of other codecs must win
; over the generic Ogg definition; camera-raw.pat precedes images.pat because CR2 and ORF files
; are also TIFF files; filesystems.pat precedes disk-images.pat because a hybrid ISO 9660 image
; also holds a GPT or DOS partition table, and is named for its file system. containers.pat comes
; first: its formats look inside ZIP, OLE2, XML and TIFF files, and a file that fails them all is
; named by the formats after it.
#include "containers.pat"
#include "archives.pat"
#include "filesystems.pat"
#include "disk-images.pat"
#include "bytecode.pat"
#include "keys.pat"
#include "databases.pat"
#include "system.pat"
#include "fonts.pat"
#include "documents.pat"
#include "ebooks.pat"
#include "audio.pat"
#include "camera-raw.pat"
#include "vector.pat"
#include "scripts.pat"
#include "subtitles.pat"
#include "mail.pat"
#include "images.pat"
#include "media.pat"
#include "misc.pat"
#include "assorted.pat"
#include "text.pat"
#include "search.pat"
