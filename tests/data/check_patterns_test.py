#!/usr/bin/env python3
"""The pattern lint (scripts/check-patterns) on small pattern files built here, then on the
shipped set, which must come out clean. It reads what the built program compiled.

    check_patterns_test.py ZEPH
"""
import importlib.machinery
import importlib.util
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts/check-patterns"
loader = importlib.machinery.SourceFileLoader("check_patterns", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_patterns", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)
ZEPH = None  # the built program, from the command line


def write_files(directory, main_text, more_files):
    for name, text in {"main.pat": main_text, **more_files}.items():
        data = text if isinstance(text, bytes) else text.encode("utf-8")
        (pathlib.Path(directory) / name).write_bytes(data)


def problems_of(main_text, **more_files):
    """The formats compiled from main.pat (and the files named) and everything the lint reports
    on them, the compiler's diagnostics first."""
    with tempfile.TemporaryDirectory() as directory:
        write_files(directory, main_text, more_files)
        formats, diagnostics = check.read_catalogue(ZEPH, pathlib.Path(directory) / "main.pat")
        return formats, diagnostics + check.find_problems(formats)


class CheckPatterns(unittest.TestCase):
    def test_a_longer_signature_after_its_own_prefix_is_shadowed(self):
        _, problems = problems_of('[Short]\nextension = .s\n0:4 = "ABCD"\n'
                                  '[Long]\nextension = .l\n0:8 = "ABCDEFGH"\n')
        self.assertEqual(problems, ["main.pat(4): [Long] is shadowed by [Short] (main.pat(1))"])

    def test_specific_before_generic_is_fine(self):
        _, problems = problems_of('[Long]\nextension = .l\n0:8 = "ABCDEFGH"\n'
                                  '[Short]\nextension = .s\n0:4 = "ABCD"\n')
        self.assertEqual(problems, [])

    def test_a_start_list_format_shadows_an_end_list_one_declared_before_it(self):
        _, problems = problems_of('[Longer]\nextension = .x\n0:4 = "PK" 01 02\n-2:2 = 00 00\n'
                                  '#optional\n'
                                  '[Starts]\nextension = .s\n0:2 = "PK"\n2:1 = 01\n#optional\n')
        self.assertEqual(problems, ["main.pat(1): [Longer] is shadowed by [Starts] (main.pat(6))"])

    def test_alternatives_must_all_be_covered(self):
        _, problems = problems_of('[One]\nextension = .o\n0:3 = "AB" 01\n'
                                  '[Two]\nextension = .t\n0:4 = "AB" 01 00 | "AB" 02 00\n')
        self.assertEqual(problems, [])

    def test_same_signature_needs_a_comment_saying_which_wins(self):
        text = '[One]\nextension = .o\n0:4 = "SAME"\n4:1 = 01\n[Two]\nextension = .t\n0:4 = "SAME"\n'
        _, problems = problems_of(text)
        self.assertEqual(problems, ["main.pat(5): [Two] has the signature of [One] (main.pat(1))"])
        _, problems = problems_of(text.replace("[Two]", "; Two wins when the byte differs.\n[Two]"))
        self.assertEqual(problems, [])
        # Only the comment right above the declaration counts, not one a blank line away.
        _, problems = problems_of(text.replace("[Two]", "; Two wins.\n\n[Two]"))
        self.assertEqual(problems, ["main.pat(7): [Two] has the signature of [One] (main.pat(1))"])

    def test_container_requirements_shadow_only_formats_that_have_them_too(self):
        zip_text = '[Docx]\nextension = .d\n0:4 = "PK" 03 04\nzip_member = "word/"\n'
        plain = '[Zip]\nextension = .z\n0:4 = "PK" 03 04\n'
        _, problems = problems_of(zip_text + plain)
        self.assertEqual(problems, [])
        _, problems = problems_of(plain + zip_text)
        self.assertEqual(problems, ["main.pat(4): [Docx] is shadowed by [Zip] (main.pat(1))"])
        both = zip_text + zip_text.replace("[Docx]", "[Docm]").replace(
            'zip_member = "word/"', 'zip_member = "word/"\nzip_member = "word/vbaProject.bin"')
        _, problems = problems_of(both)
        self.assertEqual(problems, ["main.pat(5): [Docm] is shadowed by [Docx] (main.pat(1))"])

    def test_a_structure_the_program_checks_shadows_only_formats_checked_alike(self):
        # The program counts a DER key's integers: RSA and DSA keys share their patterns.
        key = '0:2 = 30 82\n4:5 = 02 01 00 02 81\n#optional\n'
        rsa = '[DER RSA private key]\nextension = .der\ncheck = der-rsa-key\n' + key
        dsa = '[DER DSA private key]\nextension = .der\ncheck = der-dsa-key\n' + key
        plain = '[Some key]\nextension = .k\n' + key
        _, problems = problems_of(rsa + dsa + plain)
        self.assertEqual(problems, [])
        _, problems = problems_of(plain + rsa)
        self.assertEqual(problems,
                         ["main.pat(6): [DER RSA private key] is shadowed by [Some key] "
                          "(main.pat(1))"])

    def test_short_signatures_belong_in_the_last_list(self):
        text = '[Tiny]\nextension = .t\n0:2 = 1F 9D\n'
        _, problems = problems_of(text)
        self.assertEqual(problems, ["main.pat(1): [Tiny] has a signature of 2 byte(s) and is not "
                                    "in the last list"])
        self.assertEqual(problems_of("#last_start\n" + text + "#last_end\n")[1], [])
        self.assertEqual(problems_of(text + "2:1 = 90\n#optional\n")[1], [])

    def test_windows_and_wildcards(self):
        cases = [
            # (what, earlier definition, later definition, later is shadowed)
            ("a window inside a wider one", '0..100:4 = "ABCD"', '10..20:4 = "ABCD"', True),
            ("a wider window after a narrower one", '10..20:4 = "ABCD"', '0..100:4 = "ABCD"',
             False),
            ("a fixed place inside a window", '0..64:4 = "ABCD"', '8:6 = "xABCDx"', True),
            ("a window reaching past the fixed one", '0..8:4 = "ABCD"', '0..9:4 = "ABCD"', False),
            ("a window after a fixed pattern", '8:4 = "ABCD"', '0..64:4 = "ABCD"', False),
            ("an end window inside a wider one", '-64..-4:4 = "ABCD"', '-8..-4:4 = "ABCD"',
             True),
            ("a wildcard before the bytes it stands for", '0:4 = "AB" ?? "D"', '0:4 = "ABCD"',
             True),
            ("the bytes before a wildcard in their place", '0:4 = "ABCD"', '0:4 = "AB" ?? "D"',
             False),
            ("a wildcard before the same and one it covers", '0:3 = "A" ?? "C"',
             '0:3 = "A" ?? "C" | "ABC"', True),
            ("a wildcard before one alternative it does not cover", '0:3 = "A" ?? "C"',
             '0:3 = "A" ?? "C" | "ABD"', False),
            ("a searched name with wildcards", '0:2 = "PK"\n0..64:6 = "PK" ?? "doc"\n#optional',
             '0:2 = "PK"\n0..64:6 = "PK" ?? "xls"\n#optional', False),
        ]
        for what, earlier, later, shadowed in cases:
            with self.subTest(what):
                _, problems = problems_of(f"[Earlier]\nextension = .e\n{earlier}\n"
                                          f"[Later]\nextension = .l\n{later}\n")
                self.assertEqual(any("[Later] is shadowed by [Earlier]" in p for p in problems),
                                 shadowed, problems)

    def test_same_window_is_the_same_signature(self):
        _, problems = problems_of('[One]\nextension = .o\n0..9:2 = "AB"\n'
                                  '[Two]\nextension = .t\n0..9:2 = "AB"\n'
                                  '[Three]\nextension = .t\n0..8:2 = "AB"\n')
        self.assertIn("main.pat(4): [Two] has the signature of [One] (main.pat(1))", problems)
        self.assertFalse(any("[Three] has the signature" in p for p in problems), problems)

    def test_literals_and_includes_are_read(self):
        formats, _ = problems_of('#include "more.pat"\n',
                                 **{"more.pat": '[Q]\nextension = !\n0:6 = "A""B" 00 -\n'
                                                '[W]\nextension = !\n0:6 = L"AB" 43+\n'
                                                '[S]\nextension = !\n2..40:4 = 41 ?? "??"\n'})
        self.assertEqual([f.name for f in formats], ["Q", "W", "S"])
        self.assertEqual(formats[0].patterns[0].alternatives, {tuple(b'A"B\0\0\0')})
        self.assertEqual(formats[1].patterns[0].alternatives, {tuple(b"A\0B\0CC")})
        searched = formats[2].patterns[0]
        self.assertEqual((searched.offset, searched.last, searched.size), (2, 40, 4))
        self.assertEqual(searched.alternatives, {(0x41, check.WILDCARD, 0x3F, 0x3F)})

    def test_mime_types_are_read_with_the_reason_on_their_line(self):
        formats, problems = problems_of('[M]\nextension = .m\nmime = image/x-m ; nobody names it\n'
                                        '0:4 = "MMMM"\n'
                                        '[N]\nextension = .n\n'
                                        '; a comment above does not count as the reason\n'
                                        'mime = image/y\n0:4 = "NNNN"\n')
        self.assertEqual(problems, [])
        self.assertEqual([(f.mime, f.mime_reason) for f in formats],
                         [("image/x-m", "nobody names it"), ("image/y", "")])
        self.assertEqual(len(formats[0].patterns), 1)

    def test_the_compilers_diagnostics_are_reported(self):
        _, problems = problems_of('[M]\nextension = .m\nmime = image/x-m\n0:4 = "MMMM"\n'
                                  'mime = image/y ; the second one\n'
                                  '[Cut]\nextension = .c\n0:4 = "AB"\n')
        self.assertEqual(problems, [
            "main.pat(5): warning: duplicate MIME type (the first one stands)",
            "main.pat(8): error: pattern is shotter than declared",
        ])

    # Where a second parser of the language would read the files otherwise than the compiler.
    def test_the_files_are_read_as_the_compiler_reads_them(self):
        short = '[Short]\nextension = .s\n0:4 = "ABCD"\n'
        long = '[Long]\nextension = .l\n0:8 = "ABCDEFGH"\n'
        cases = [
            # (what, main.pat, more.pat, problems)
            ("a format open around an #include is tried after the included ones",
             short + '#include "more.pat"\n', long, []),
            ("... and so shadowed by them", long + '#include "more.pat"\n', short,
             ["main.pat(1): [Long] is shadowed by [Short] (more.pat(1))"]),
            ("#stop ends the file", short + "#stop\n" + long, "", []),
            ("L makes every later string of the literal wide",
             '[One]\nextension = .o\n0:4 = L"AB"\n[Two]\nextension = .t\n0:4 = L"A" "B"\n', "",
             ["main.pat(4): [Two] is shadowed by [One] (main.pat(1))",
              "main.pat(4): [Two] has the signature of [One] (main.pat(1))"]),
            ("wide text is UTF-8 turned to UTF-16",
             '[One]\nextension = .o\n0:4 = L"\u00e9" 01 02\n'
             '[Two]\nextension = .t\n0:5 = E9 00 01 02 03\n', "",
             ["main.pat(4): [Two] is shadowed by [One] (main.pat(1))"]),
            ("a requirement is compared by what it asks, not how it is written",
             '[Doc]\nextension = .d\n0:4 = D0 CF 11 E0\n'
             'ole2_class = {00020906-0000-0000-C000-000000000046}\n'
             '[Doc too]\nextension = .d\n0:8 = D0 CF 11 E0 A1 B1 1A E1\n'
             'OLE2_CLASS = 00020906-0000-0000-c000-000000000046\n', "",
             ["main.pat(5): [Doc too] is shadowed by [Doc] (main.pat(1))"]),
            ("lines end at LF alone, whatever other bytes a comment holds",
             b"; caf\x85 \x0c\x1c\n" + short.encode() + long.encode(), "",
             ["main.pat(5): [Long] is shadowed by [Short] (main.pat(2))"]),
        ]
        for what, main_text, more, wanted in cases:
            with self.subTest(what):
                _, problems = problems_of(main_text, **{"more.pat": more})
                self.assertEqual(problems, wanted)

    def test_the_shipped_set_is_clean(self):
        formats, diagnostics = check.read_catalogue(ZEPH, ROOT / "data/patterns/main.pat")
        self.assertGreater(len(formats), 0)
        self.assertEqual(diagnostics, [])
        self.assertEqual(check.find_problems(formats), [])


class CheckPatternsProgram(unittest.TestCase):
    """The script as a user runs it: its lines, its summary and its exit status."""

    def run_script(self, *arguments, cwd=None):
        done = subprocess.run([sys.executable, str(SCRIPT), *arguments], capture_output=True,
                              text=True, timeout=300, cwd=cwd)
        return done.returncode, done.stdout

    def test_reports_and_exit_status(self):
        with tempfile.TemporaryDirectory() as directory:
            write_files(directory, '[Short]\nextension = .s\n0:4 = "ABCD"\n'
                                '[Long]\nextension = .l\n0:8 = "ABCDEFGH"\n'
                                '[Bad]\nextension = .b\n0:2 = 41\n', {})
            status, output = self.run_script(f"--zeph={ZEPH}", "main.pat", cwd=directory)
            self.assertEqual((status, output), (1, "main.pat(9): error: pattern is shotter than "
                                                   "declared\nmain.pat(4): [Long] is shadowed by "
                                                   "[Short] (main.pat(1))\n"
                                                   "3 formats read, 2 problem(s)\n"))
            write_files(directory, '[Long]\nextension = .l\n0:8 = "ABCDEFGH"\n', {})
            status, output = self.run_script(f"--zeph={ZEPH}", "main.pat", cwd=directory)
            self.assertEqual((status, output), (0, "1 formats read, 0 problem(s)\n"))

    def test_a_missing_program_is_its_own_failure(self):
        status, output = self.run_script("--zeph=/nonexistent/zeph")
        self.assertEqual(status, 2)
        self.assertTrue(output.startswith("check-patterns: can not run /nonexistent/zeph"), output)

    def test_finds_zeph_beside_itself(self):
        with tempfile.TemporaryDirectory() as directory:
            bin_directory = pathlib.Path(directory, "bin")
            bin_directory.mkdir()
            (bin_directory / "check-patterns").write_bytes(SCRIPT.read_bytes())
            os.symlink(ZEPH, bin_directory / "zeph")
            write_files(directory, '[Tiny]\nextension = .t\n0:1 = 1F\n', {})
            done = subprocess.run([sys.executable, str(bin_directory / "check-patterns"), "main.pat"],
                                  capture_output=True, text=True, timeout=300, cwd=directory,
                                  env=dict(os.environ, PATH="/nonexistent"))
            self.assertEqual((done.returncode, done.stdout),
                             (1, "main.pat(1): [Tiny] has a signature of 1 byte(s) and is not in "
                                 "the last list\n1 formats read, 1 problem(s)\n"))


if __name__ == "__main__":
    ZEPH = os.path.abspath(sys.argv.pop(1))
    unittest.main()
