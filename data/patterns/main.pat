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
; The language is described in the manual page zeph-patterns(5) ("man zeph-patterns", or
; "man -l doc/zeph-patterns.5" in the source tree); zeph-check-patterns finds definitions that
; cannot work as meant.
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
#format_group Source 10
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
; Text kinds named by the text-kind stage rather than by patterns.
#include "text-kinds.pat"
