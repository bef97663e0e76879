#!/usr/bin/env python3
"""Every format of the shipped pattern files declares exactly one MIME type, and each one is a
name the ecosystem knows: registered with IANA (the list of Debian's media-types package) or a
type of shared-mime-info's database (not one of its aliases, unless IANA registered it). A type
neither knows passes only when the comment on its line says why. The formats are what the
built program compiled (through the pattern lint's reader of its dump); a second MIME type of a
format is the compiler's warning, reported with its other diagnostics.

    mime_registry_check.py ZEPH MAIN.PAT [MIME.TYPES] [FREEDESKTOP.ORG.XML]
"""
import importlib.machinery
import importlib.util
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

ROOT = pathlib.Path(__file__).resolve().parents[2]
loader = importlib.machinery.SourceFileLoader("check_patterns", str(ROOT / "scripts/check-patterns"))
spec = importlib.util.spec_from_loader("check_patterns", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)

SHARED_MIME_INFO = "{http://www.freedesktop.org/standards/shared-mime-info}"


def registered_types(path):
    """The media types of a mime.types file, in lower case."""
    types = set()
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            types.add(line.split()[0].lower())
    return types


def desktop_types(path):
    """shared-mime-info's types, and its aliases with the type each stands for."""
    root = ElementTree.parse(path).getroot()
    types, aliases = set(), {}
    for entry in root.iter(SHARED_MIME_INFO + "mime-type"):
        name = entry.get("type").lower()
        types.add(name)
        for alias in entry.iter(SHARED_MIME_INFO + "alias"):
            aliases[alias.get("type").lower()] = name
    return types, aliases


def problems_of(formats, registered, desktop, aliases):
    problems = []
    for fmt in formats:
        if not fmt.mime:
            problems.append(f"{fmt.where}: [{fmt.name}] declares no MIME type")
            continue
        mime, why = fmt.mime, fmt.mime_reason
        # A registered name comes first even where shared-mime-info keeps it as an alias.
        if mime in aliases and mime not in registered:
            problems.append(f"{fmt.where}: [{fmt.name}] uses {mime}, an alias of {aliases[mime]}")
        elif mime not in registered and mime not in desktop and not why:
            problems.append(f"{fmt.where}: [{fmt.name}] uses {mime}, which neither IANA nor "
                            "shared-mime-info knows, and its line does not say why")
    return problems


def main():
    zeph, main_file = sys.argv[1], pathlib.Path(sys.argv[2])
    mime_types = pathlib.Path(sys.argv[3] if len(sys.argv) > 3 else "/etc/mime.types")
    desktop_file = pathlib.Path(sys.argv[4] if len(sys.argv) > 4 else
                                "/usr/share/mime/packages/freedesktop.org.xml")
    for needed in (mime_types, desktop_file):
        if not needed.is_file():
            print(f"{needed} is missing: scripts/install-deps installs media-types and "
                  "shared-mime-info")
            return 1
    formats, diagnostics = check.read_catalogue(zeph, main_file)
    desktop, aliases = desktop_types(desktop_file)
    problems = diagnostics + problems_of(formats, registered_types(mime_types), desktop, aliases)
    for problem in problems:
        print(problem)
    explained = sum(1 for f in formats if f.mime and f.mime_reason)
    print(f"{len(formats)} formats, {explained} with a reason for their type, "
          f"{len(problems)} problem(s)")
    return 1 if problems or not formats else 0


if __name__ == "__main__":
    sys.exit(main())
