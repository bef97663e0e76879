#!/usr/bin/env python3
"""The pattern lint (scripts/check-patterns) on small pattern files built here, then on the
shipped set, which must come out clean."""
import importlib.machinery
import importlib.util
import pathlib
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
loader = importlib.machinery.SourceFileLoader("check_patterns", str(ROOT / "scripts/check-patterns"))
spec = importlib.util.spec_from_loader("check_patterns", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def problems_of(main_text, **more_files):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in {"main.pat": main_text, **more_files}.items():
            (pathlib.Path(folder) / name).write_text(text)
        formats = []
        check.read_formats(pathlib.Path(folder) / "main.pat", formats, set(), {"last": False})
        return formats, check.find_problems(formats)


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

    def test_mime_lines_are_read_with_the_reason_on_their_line(self):
        formats, problems = problems_of('[M]\nextension = .m\nmime = image/x-m ; nobody names it\n'
                                        '0:4 = "MMMM"\n'
                                        '; a comment above does not count as the reason\n'
                                        'mime = image/y\n')
        self.assertEqual(problems, [])
        self.assertEqual(formats[0].mime, [("image/x-m", "nobody names it"), ("image/y", "")])
        self.assertEqual(len(formats[0].patterns), 1)

    def test_the_shipped_set_is_clean(self):
        formats = []
        check.read_formats(ROOT / "data/patterns/main.pat", formats, set(), {"last": False})
        self.assertGreater(len(formats), 0)
        self.assertEqual(check.find_problems(formats), [])


if __name__ == "__main__":
    unittest.main()
