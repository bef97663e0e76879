; Formats named by what their container holds: ZIP archives by their members, OLE2 compound
; files by their streams, storages and root class, XML documents by their root element, TIFF
; files by the tags of their first image directory. Each format here still begins with its
; container's signature; the container stage then looks inside (see the guide in main.pat), and
; a file that fails every requirement here keeps the container's own name, declared further on.
; Within a family the more specific kind comes first: a macro-enabled workbook before a plain
; one, a template before its document.

#format_group Documents

; An Office theme is a package whose main part, the one the package relationship of type
; officeDocument points at, is its theme manager; PowerPoint may list a presentation's content
; type in the theme's "[Content_Types].xml", so the theme is told first.
[Office theme]
extension = .thmx
mime = application/vnd.ms-officetheme
0:4 = "PK" 03 04
zip_member = "_rels/.rels" *:"theme/theme/themeManager.xml"

; Office Open XML packages name their main part's content type in "[Content_Types].xml"; the
; kinds differ only there (a template is a document with another content type).
[Word macro-enabled document]
extension = .docm
mime = application/vnd.ms-word.document.macroenabled.12
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-word.document.macroEnabled.main+xml"

[Word macro-enabled template]
extension = .dotm
mime = application/vnd.ms-word.template.macroenabled.12
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-word.template.macroEnabledTemplate.main+xml"

[Word template]
extension = .dotx
mime = application/vnd.openxmlformats-officedocument.wordprocessingml.template
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"

[Word document]
extension = .docx
mime = application/vnd.openxmlformats-officedocument.wordprocessingml.document
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"

[Excel binary workbook]
extension = .xlsb
mime = application/vnd.ms-excel.sheet.binary.macroenabled.12
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-excel.sheet.binary.macroEnabled.main"

[Excel macro-enabled workbook]
extension = .xlsm
mime = application/vnd.ms-excel.sheet.macroenabled.12
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-excel.sheet.macroEnabled.main+xml"

[Excel macro-enabled template]
extension = .xltm
mime = application/vnd.ms-excel.template.macroenabled.12
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-excel.template.macroEnabled.main+xml"

[Excel template]
extension = .xltx
mime = application/vnd.openxmlformats-officedocument.spreadsheetml.template
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"

[Excel workbook]
extension = .xlsx
mime = application/vnd.openxmlformats-officedocument.spreadsheetml.sheet
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"

[PowerPoint macro presentation]
extension = .pptm
mime = application/vnd.ms-powerpoint.presentation.macroenabled.12
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml"

[PowerPoint macro template]
extension = .potm
mime = application/vnd.ms-powerpoint.template.macroenabled.12
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-powerpoint.template.macroEnabled.main+xml"

[PowerPoint macro slide show]
extension = .ppsm
mime = application/vnd.ms-powerpoint.slideshow.macroenabled.12
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml"

[PowerPoint template]
extension = .potx
mime = application/vnd.openxmlformats-officedocument.presentationml.template
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.openxmlformats-officedocument.presentationml.template.main+xml"

[PowerPoint slide show]
extension = .ppsx
mime = application/vnd.openxmlformats-officedocument.presentationml.slideshow
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"

[PowerPoint presentation]
extension = .pptx
mime = application/vnd.openxmlformats-officedocument.presentationml.presentation
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"

[Visio macro-enabled drawing]
extension = .vsdm
mime = application/vnd.ms-visio.drawing.macroenabled.main+xml
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-visio.drawing.macroEnabled.main+xml"

[Visio stencil]
extension = .vssx
mime = application/vnd.ms-visio.stencil.main+xml
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-visio.stencil.main+xml"

[Visio template]
extension = .vstx
mime = application/vnd.ms-visio.template.main+xml
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-visio.template.main+xml"

[Visio drawing]
extension = .vsdx
mime = application/vnd.ms-visio.drawing.main+xml
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-visio.drawing.main+xml"

; Packages whose content types were not found in what is read of the list: the folder of their
; main part still tells the kind.
[Word document]
extension = .docx
mime = application/vnd.openxmlformats-officedocument.wordprocessingml.document
0:4 = "PK" 03 04
zip_member = "word/document.xml"

[Excel workbook]
extension = .xlsx
mime = application/vnd.openxmlformats-officedocument.spreadsheetml.sheet
0:4 = "PK" 03 04
zip_member = "xl/workbook.xml"

[PowerPoint presentation]
extension = .pptx
mime = application/vnd.openxmlformats-officedocument.presentationml.presentation
0:4 = "PK" 03 04
zip_member = "ppt/presentation.xml"

[Visio drawing]
extension = .vsdx
mime = application/vnd.ms-visio.drawing.main+xml
0:4 = "PK" 03 04
zip_member = "visio/document.xml"

; OpenXPS differs from XPS by the namespace of its package relations.
[OpenXPS document]
extension = .oxps
mime = application/oxps
0:4 = "PK" 03 04
zip_member = "_rels/.rels" *:"http://schemas.openxps.org/oxps/v1.0/fixedrepresentation"

[XPS document]
extension = .xps
mime = application/vnd.ms-xpsdocument
0:4 = "PK" 03 04
zip_member = "FixedDocumentSequence.fdseq"

[XPS document]
extension = .xps
mime = application/vnd.ms-xpsdocument
0:4 = "PK" 03 04
zip_member = "_rels/.rels" *:"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation"

; A 3MF model names its model part in its relations; the usual name, or the content type.
[3MF model]
extension = .3mf
mime = model/3mf
0:4 = "PK" 03 04
zip_member = "3D/3dmodel.model"

[3MF model]
extension = .3mf
mime = model/3mf
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" *:"application/vnd.ms-package.3dmanufacturing-3dmodel+xml"

; Packages with a "mimetype" member whose content names their kind, wherever the member lies.
; Templates first: their media types begin with their documents' ones.
[InDesign markup package]
extension = .idml
mime = application/vnd.adobe.indesign-idml-package ; the name its vendor uses; no registry lists it
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.adobe.indesign-idml-package"

[Hangul HWPX document]
extension = .hwpx
mime = application/x-hwpx ; no registry names it; the x- form of its name
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/hwp+zip"

[StarOffice XML text template]
extension = .stw
mime = application/vnd.sun.xml.writer.template
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.sun.xml.writer.template"

[StarOffice XML sheet template]
extension = .stc
mime = application/vnd.sun.xml.calc.template
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.sun.xml.calc.template"

[StarOffice XML slides template]
extension = .sti
mime = application/vnd.sun.xml.impress.template
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.sun.xml.impress.template"

[StarOffice XML drawing template]
extension = .std
mime = application/vnd.sun.xml.draw.template
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.sun.xml.draw.template"

[OpenDocument master document]
extension = .odm
mime = application/vnd.oasis.opendocument.text-master
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.oasis.opendocument.text-master"

[OpenDocument chart]
extension = .odc
mime = application/vnd.oasis.opendocument.chart
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.oasis.opendocument.chart"

[OpenDocument database]
extension = .odb
mime = application/vnd.oasis.opendocument.database
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.oasis.opendocument.base"

#format_group Archives

; Packages of programs and add-ons, by the member their installers look for.
[Android application bundle]
extension = .aab
mime = application/x-android-app-bundle ; no registry names it; the x- form of its name
0:4 = "PK" 03 04
zip_member = "base/manifest/AndroidManifest.xml"

[Android package]
extension = .apk
mime = application/vnd.android.package-archive
0:4 = "PK" 03 04
zip_member = "AndroidManifest.xml"

[iOS application archive]
extension = .ipa
mime = application/x-ios-app ; no registry names it; the x- form of its name
0:4 = "PK" 03 04
zip_member = "Payload/"

[Java web application archive]
extension = .war
mime = application/x-webarchive ; no registry names it; the x- form of its name
0:4 = "PK" 03 04
zip_member = "WEB-INF/"

[Java enterprise archive]
extension = .ear
mime = application/x-java-ear ; no registry names it; the x- form of its name
0:4 = "PK" 03 04
zip_member = "META-INF/application.xml"

[Mozilla add-on]
extension = .xpi
mime = application/x-xpinstall
0:4 = "PK" 03 04
zip_member = "install.rdf"

[Mozilla add-on]
extension = .xpi
mime = application/x-xpinstall
0:4 = "PK" 03 04
zip_member = "META-INF/mozilla.rsa"

; A wheel's metadata folder is named after the project: "name-version.dist-info".
[Python wheel]
extension = .whl
mime = application/x-wheel+zip ; no registry names it; the x- form of its name
0:4 = "PK" 03 04
zip_member = "*.dist-info/WHEEL"

[Visual Studio extension]
extension = .vsix
mime = application/vsix ; the name Visual Studio uses; no registry lists it
0:4 = "PK" 03 04
zip_member = "extension.vsixmanifest"

[Windows app package]
extension = .appx
mime = application/vnd.ms-appx ; the name its vendor uses; no registry lists it
0:4 = "PK" 03 04
zip_member = "AppxManifest.xml"

[NuGet package]
extension = .nupkg
mime = application/x-nupkg ; no registry names it; the x- form of its name
0:4 = "PK" 03 04
zip_member = "package/services/metadata/core-properties/"

[LibreOffice extension]
extension = .oxt
mime = application/vnd.openofficeorg.extension
0:4 = "PK" 03 04
zip_member = "description.xml"
zip_member = "META-INF/manifest.xml"

[Keyman package]
extension = .kmp
mime = application/x-keyman-package ; no registry names it; the x- form of its name
0:4 = "PK" 03 04
zip_member = "kmp.json"

[Web archive collection zipped]
extension = .wacz
mime = application/x-wacz ; no registry names it; the x- form of its name
0:4 = "PK" 03 04
zip_member = "datapackage.json"
zip_member = "archive/"

[Google Earth placemark archive]
extension = .kmz
mime = application/vnd.google-earth.kmz
0:4 = "PK" 03 04
zip_member = "doc.kml"

; Comic book archives: a ZIP of page images; ComicInfo.xml, the metadata comic readers and
; taggers write, tells one from any other ZIP of pictures.
[Comic book archive]
extension = .cbz
mime = application/vnd.comicbook+zip
0:4 = "PK" 03 04
zip_member = "ComicInfo.xml"

; Apple iWork '08 and '09 documents saved as one file: a ZIP whose XML index names the
; application by its namespace (Keynote's index.apxl, Pages' and Numbers' index.xml), possibly
; gzipped inside the ZIP.
[Keynote presentation]
extension = .key
mime = application/vnd.apple.keynote
0:4 = "PK" 03 04
zip_member = "index.apxl"

[Keynote presentation]
extension = .key
mime = application/vnd.apple.keynote
0:4 = "PK" 03 04
zip_member = "index.apxl.gz"

; iBooks Author keeps its books in the Pages '09 layout, with the same namespace on the index's
; root element, and names itself there as the generator: generator="ibauthor".
[iBooks Author book]
extension = .iba
mime = application/zip ; the container's: no registry names iBooks Author's own documents
0:4 = "PK" 03 04
zip_member = "index.xml" *:67 65 6E 65 72 61 74 6F 72 3D 22 69 62 61 75 74 68 6F 72 22

[Pages document]
extension = .pages
mime = application/vnd.apple.pages
0:4 = "PK" 03 04
zip_member = "index.xml" *:"http://developer.apple.com/namespaces/sl"

; Its extension, ".numbers", is longer than the seven characters a record holds, so none is
; shown.
[Numbers spreadsheet]
extension = !
mime = application/vnd.apple.numbers
0:4 = "PK" 03 04
zip_member = "index.xml" *:"http://developer.apple.com/namespaces/ls"

; iWork 2013 and later: the document is a set of objects in Index/*.iwa, Snappy-compressed
; protocol buffers, with a Metadata folder beside them. Which application wrote it is told only
; inside those objects (Keynote and Numbers even number their document object alike), so these
; are named as one kind, by their container's MIME type.
[iWork document]
extension = !
mime = application/zip ; the container's: which of the three applications wrote it lies inside compressed objects
0:4 = "PK" 03 04
zip_member = "Index/Document.iwa"
zip_member = "Metadata/"

; Java archives last among the ZIP kinds: Android and web archives hold a manifest too.
[Java archive]
extension = .jar
mime = application/java-archive
0:4 = "PK" 03 04
zip_member = "META-INF/MANIFEST.MF"

#format_group Documents

; OLE2 compound files: the streams each program keeps its document in, or the class of the root
; entry where the streams are not telling (Windows Installer databases and patches). Only what
; the root storage holds itself counts: an embedded object (a Word document in a workbook's
; ObjectPool or MBD storage) keeps its streams in a storage of its own.
[Encrypted Office document]
extension = !
mime = application/x-ole-storage
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "EncryptionInfo"
ole2_entry = "EncryptedPackage"

[Windows Installer package]
extension = .msi
mime = application/x-msi
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_class = 000C1084-0000-0000-C000-000000000046

[Windows Installer patch]
extension = .msp
mime = application/x-ms-patch ; no registry names it; the x- form of its name
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_class = 000C1086-0000-0000-C000-000000000046

[Windows Installer transform]
extension = .mst
mime = application/x-ms-transform ; no registry names it; the x- form of its name
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_class = 000C1082-0000-0000-C000-000000000046

[Outlook message template]
extension = .oft
mime = application/vnd.ms-outlook ; the name Outlook's own registry entries use; no registry lists it
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "__properties_version1.0"
ole2_class = 0006F046-0000-0000-C000-000000000046

[Outlook message]
extension = .msg
mime = application/vnd.ms-outlook ; the name Outlook's own registry entries use; no registry lists it
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "__properties_version1.0"

[Word 97-2003 document]
extension = .doc
mime = application/msword
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "WordDocument"

[Excel 97-2003 workbook]
extension = .xls
mime = application/vnd.ms-excel
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "Workbook"

; Excel 5 and 95 keep their BIFF5 workbook in a stream named "Book"; Excel 97 names its own
; "Workbook" (and may write both, for Excel 95 to read: the newer one, above, names the file).
[Excel 5.0/95 workbook]
extension = .xls
mime = application/vnd.ms-excel
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "Book"

; PowerPoint 4 stored its presentations in a compound file named by a root class of its own,
; before PowerPoint 97 wrote a "PowerPoint Document" stream.
[PowerPoint 4 presentation]
extension = .ppt
mime = application/vnd.ms-powerpoint
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_class = 00044851-0000-0000-C000-000000000046

[PowerPoint 97-2003 presentation]
extension = .ppt
mime = application/vnd.ms-powerpoint
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "PowerPoint Document"

[Visio 2003-2010 drawing]
extension = .vsd
mime = application/vnd.visio
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "VisioDocument"

[Publisher document]
extension = .pub
mime = application/vnd.ms-publisher
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "Quill"

; Microsoft Project keeps a project in a storage named for the file format's version: "   19"
; for Project 2000 to 2003, "   112" for 2007, "   114" for 2010 and later (three spaces first).
[Project file]
extension = .mpp
mime = application/vnd.ms-project
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "   114"

[Project file]
extension = .mpp
mime = application/vnd.ms-project
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "   112"

[Project file]
extension = .mpp
mime = application/vnd.ms-project
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "   19"

; Works word processor documents keep their text in a stream at the root: Works 4 in one named
; MN0, Works 2000 and later in one named CONTENTS, whose chunks begin with a tag naming the
; writer ("CHNKINK " for Works 2000, "CHNKWKS " from Works 6). A CONTENTS stream without the
; tag is another program's (Publisher keeps one of its own inside its Quill storage).
[Works document]
extension = .wps
mime = application/vnd.ms-works
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "CONTENTS" 0:"CHNKWKS"

[Works document]
extension = .wps
mime = application/vnd.ms-works
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "CONTENTS" 0:"CHNKINK"

[Works document]
extension = .wps
mime = application/vnd.ms-works
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "MN0"

[Hangul HWP 5 document]
extension = .hwp
mime = application/x-hwp
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "FileHeader"
ole2_entry = "BodyText"

[StarOffice 5 text document]
extension = .sdw
mime = application/vnd.stardivision.writer
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "StarWriterDocument"

[StarOffice 5 spreadsheet]
extension = .sdc
mime = application/vnd.stardivision.calc
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "StarCalcDocument"

; StarImpress keeps its slides in the same stream as StarDraw; the CompObj stream, which names
; the object for OLE, tells the two apart. Templates have the same layout.
[StarOffice 5 presentation]
extension = .sdd
mime = application/vnd.stardivision.impress
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_user_type = "StarImpress"

[StarOffice 5 drawing]
extension = .sda
mime = application/vnd.stardivision.draw
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "StarDrawDocument3"

#format_group Data

[Windows thumbnail cache]
extension = .db
mime = application/vnd.microsoft.windows.thumbnail-cache
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "Catalog"

#format_group Documents

; XML documents by their root element: its local name, its namespace where the kind has one,
; and for flat OpenDocument files the media type on the root. The XML declaration starts each of
; them, in UTF-8 (with or without a byte-order mark) or UTF-16 of either byte order; documents
; without one are left to the plainer definitions further on.

#format_group Images

[SVG image]
extension = .svg
mime = image/svg+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = svg

#format_group Documents

[Flat OpenDocument text]
extension = .fodt
mime = application/vnd.oasis.opendocument.text-flat-xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = document "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
xml_attribute = mimetype "application/vnd.oasis.opendocument.text"

[Flat OpenDocument spreadsheet]
extension = .fods
mime = application/vnd.oasis.opendocument.spreadsheet-flat-xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = document "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
xml_attribute = mimetype "application/vnd.oasis.opendocument.spreadsheet"

[Flat OpenDocument presentation]
extension = .fodp
mime = application/vnd.oasis.opendocument.presentation-flat-xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = document "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
xml_attribute = mimetype "application/vnd.oasis.opendocument.presentation"

[Flat OpenDocument drawing]
extension = .fodg
mime = application/vnd.oasis.opendocument.graphics-flat-xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = document "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
xml_attribute = mimetype "application/vnd.oasis.opendocument.graphics"

[Word 2003 XML document]
extension = .xml
mime = application/vnd.ms-word.2003+xml ; the name its vendor uses; no registry lists it
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = wordDocument "http://schemas.microsoft.com/office/word/2003/wordml"

[Excel 2003 XML spreadsheet]
extension = .xml
mime = application/vnd.ms-excel.2003+xml ; the name its vendor uses; no registry lists it
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = Workbook "urn:schemas-microsoft-com:office:spreadsheet"

[XHTML document]
extension = .xhtml
mime = application/xhtml+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = html "http://www.w3.org/1999/xhtml"

[DocBook document]
extension = .dbk
mime = application/x-docbook+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = book "http://docbook.org/ns/docbook"

[DocBook document]
extension = .dbk
mime = application/x-docbook+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = article "http://docbook.org/ns/docbook"

[TEI document]
extension = .tei
mime = application/tei+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = TEI "http://www.tei-c.org/ns/1.0"

[FictionBook e-book]
extension = .fb2
mime = application/x-fictionbook+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = FictionBook "http://www.gribuser.ru/xml/fictionbook/2.0"

[XFDF form data]
extension = .xfdf
mime = application/xfdf
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = xfdf "http://ns.adobe.com/xfdf/"

[MathML document]
extension = .mml
mime = application/mathml+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = math "http://www.w3.org/1998/Math/MathML"

[DITA map]
extension = .dita
mime = application/x-dita-map+xml ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = map

[DITA topic]
extension = .dita
mime = application/x-dita+xml ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = topic

[DITA topic]
extension = .dita
mime = application/x-dita+xml ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = concept

[DITA topic]
extension = .dita
mime = application/x-dita+xml ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = task

[DITA topic]
extension = .dita
mime = application/x-dita+xml ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = reference

#format_group Data

[RSS feed]
extension = .rss
mime = application/rss+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = rss

[Atom feed]
extension = .atom
mime = application/atom+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = feed "http://www.w3.org/2005/Atom"

[KML geographic data]
extension = .kml
mime = application/vnd.google-earth.kml+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = kml

[GPX GPS data]
extension = .gpx
mime = application/gpx+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = gpx

[GML geographic data]
extension = .gml
mime = application/gml+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = FeatureCollection "http://www.opengis.net/gml"

[GML geographic data]
extension = .gml
mime = application/gml+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = FeatureCollection "http://www.opengis.net/gml/3.2"

[ISO 19139 metadata]
extension = .xml
mime = application/x-iso19139+xml ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = MD_Metadata "http://www.isotc211.org/2005/gmd"

[DIF metadata]
extension = .dif
mime = application/x-dif+xml ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = DIF

[XSLT stylesheet]
extension = .xsl
mime = application/xslt+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = stylesheet "http://www.w3.org/1999/XSL/Transform"

[XSLT stylesheet]
extension = .xsl
mime = application/xslt+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = transform "http://www.w3.org/1999/XSL/Transform"

[XML schema]
extension = .xsd
mime = application/x-xsd+xml ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = schema "http://www.w3.org/2001/XMLSchema"

[WSDL service description]
extension = .wsdl
mime = application/wsdl+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = definitions "http://schemas.xmlsoap.org/wsdl/"

[WSDL service description]
extension = .wsdl
mime = application/wsdl+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = description "http://www.w3.org/ns/wsdl"

[XML property list]
extension = .plist
mime = application/x-plist ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = plist

[OPML outline]
extension = .opml
mime = text/x-opml+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = opml

[METS metadata]
extension = .xml
mime = application/mets+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = mets "http://www.loc.gov/METS/"

[MODS metadata]
extension = .xml
mime = application/mods+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = mods "http://www.loc.gov/mods/v3"

[MODS metadata]
extension = .xml
mime = application/mods+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = modsCollection "http://www.loc.gov/mods/v3"

[EAD finding aid]
extension = .xml
mime = application/x-ead+xml ; no registry names it; the x- form of its name
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = ead

[Maven project]
extension = .pom
mime = text/x-maven+xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = project "http://maven.apache.org/POM/4.0.0"

#format_group Images

; Camera raw images that are TIFF files, by the tags of their first image directory: a DNG
; version, or the camera maker. A scanner's or an editor's TIFF has neither.

[DNG raw image]
extension = .dng
mime = image/x-adobe-dng
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 50706

[Nikon NEF raw image]
extension = .nef
mime = image/x-nikon-nef
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "NIKON"

[Pentax PEF raw image]
extension = .pef
mime = image/x-pentax-pef
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "PENTAX"

; Sony's DSC-R1 wrote SR2 raws, the format before ARW: told by the camera's model.
[Sony SR2 raw image]
extension = .sr2
mime = image/x-sony-sr2
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "SONY"
tiff_tag = 272 "DSC-R1"

[Sony ARW raw image]
extension = .arw
mime = image/x-sony-arw
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "SONY"

[Samsung SRW raw image]
extension = .srw
mime = image/x-samsung-srw ; no registry names it; the x- form of its name
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "SAMSUNG"

[Kodak DCR raw image]
extension = .dcr
mime = image/x-kodak-dcr
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "Kodak"

[Epson ERF raw image]
extension = .erf
mime = image/x-epson-erf
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "SEIKO EPSON"

[Hasselblad 3FR raw image]
extension = .3fr
mime = image/x-hasselblad-3fr ; no registry names it; the x- form of its name
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "Hasselblad"

[Mamiya MEF raw image]
extension = .mef
mime = image/x-mamiya-mef ; no registry names it; the x- form of its name
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "Mamiya"

#format_group
