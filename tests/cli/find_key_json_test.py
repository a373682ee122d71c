"""vantok find-key --json read by a strict JSON parser: whatever the plain
bytes under a key hold, the output is valid UTF-8 and valid JSON, a preview
holds the text's own characters (control characters, quotes and
backslashes among them) and U+FFFD for each byte that is not text, and
preview_hex gives the plain bytes it shows exactly. And the previews of
both outputs tell a byte that is not text from a text that reads like its
escape.
    find_key_json_test.py VANTOK"""
import json
import subprocess
import sys
import unittest

VANTOK = sys.argv.pop(1)
ENVIRONMENT = {"LC_ALL": "C.UTF-8"}


def encrypt(plain, key):
    """The cipher text of `plain`'s bytes as they are."""
    return subprocess.run([VANTOK, "encrypt", "--key", str(key), "--charset", "raw"], input=plain + b"\n",
                          stdout=subprocess.PIPE, check=True, env=ENVIRONMENT).stdout


def find_key_json(ciphers, *options):
    found = subprocess.run([VANTOK, "find-key", "--json", *options], input=ciphers,
                           stdout=subprocess.PIPE, check=True, env=ENVIRONMENT).stdout
    return json.loads(found.decode("utf-8", errors="strict"))


class FindKeyJson(unittest.TestCase):
    def test_previews_are_text_and_bytes(self):
        cases = [
            # name, charset, plain bytes, --known, the preview
            ("control characters", "raw", b"tab\there bell\x07 del\x7f end", "tab",
             "tab\there bell\x07 del\x7f end"),
            ("backslash and quotes", "raw", b'back\\slash and "quoted"', "back",
             'back\\slash and "quoted"'),
            ("bytes past ASCII in raw", "raw", b"hi \xff\xfe end", "hi", "hi \ufffd\ufffd end"),
            ("bytes code page 949 does not use", "CP949", b"\xc7\xd1\xff\xb1\xb9 ok", "한",
             "한\ufffd국 ok"),
            ("UTF-8 past U+10FFFF", "UTF-8", b"abc \xf4\x90\x80\x80 def", "abc",
             "abc \ufffd\ufffd\ufffd\ufffd def"),
            ("a C1 control character in UTF-8", "UTF-8", b"x \xc2\x85 y", "x", "x \x85 y"),
        ]
        for key, (name, charset, plain, known, preview) in enumerate(cases, start=40000):
            with self.subTest(name):
                found = find_key_json(encrypt(plain, key), "--charset", charset, "--known", known, "--top", "1")
                self.assertEqual([k["key"] for k in found["keys"]], [key])
                self.assertEqual(found["keys"][0]["preview"], preview)
                self.assertEqual(found["keys"][0]["preview_hex"], plain.hex().upper())

    def test_a_byte_and_the_text_of_its_escape_differ(self):
        cases = [
            # name, charset, plain bytes, --known, the line's preview, the JSON preview
            ("a byte past ASCII in raw", "raw", b"ab \xc2 cd", "ab", r"ab \xC2 cd", "ab \ufffd cd"),
            ("its escape as text in raw", "raw", rb"ab \xC2 cd", "ab", r"ab \\xC2 cd", r"ab \xC2 cd"),
            ("a byte code page 949 does not use", "CP949", b"\xc7\xd1\xb1\xb9 \xff ok", "한국", r"한국 \xFF ok",
             "한국 \ufffd ok"),
            ("its escape as text in code page 949", "CP949", b"\xc7\xd1\xb1\xb9" + rb" \xFF ok", "한국",
             r"한국 \\xFF ok", r"한국 \xFF ok"),
            ("a C1 control character in UTF-8", "UTF-8", b"x \xc2\x85 y", "x", r"x \xC2\x85 y", "x \x85 y"),
            ("its escape as text in UTF-8", "UTF-8", rb"x \xC2\x85 y", "x", r"x \\xC2\\x85 y", r"x \xC2\x85 y"),
        ]
        for key, (name, charset, plain, known, line, preview) in enumerate(cases, start=50000):
            with self.subTest(name):
                ciphers = encrypt(plain, key)
                options = ("--charset", charset, "--known", known, "--top", "1")
                found = subprocess.run([VANTOK, "find-key", *options], input=ciphers, stdout=subprocess.PIPE,
                                       check=True, env=ENVIRONMENT).stdout.decode("utf-8")
                self.assertEqual(found.rstrip("\n").split("\t")[::2], [str(key), line])
                self.assertEqual(find_key_json(ciphers, *options)["keys"][0]["preview"], preview)

    def test_a_long_preview_is_cut_in_both_fields(self):
        found = find_key_json(encrypt(b"a" * 50 + "가".encode("cp949") * 20, 7), "--known", "a", "--top", "1")
        self.assertEqual(found["keys"][0]["key"], 7)
        self.assertEqual(found["keys"][0]["preview"], "a" * 50 + "가" * 10 + "…")
        self.assertEqual(found["keys"][0]["preview_hex"], "61" * 50 + "B0A1" * 10)


if __name__ == "__main__":
    unittest.main()
