"""vantok decrypt with several keys (--key given more than once): each
record is read under the key whose result is plausible text in the charset,
as find-key judges it; a record that no key reads, or that two read alike,
fails as other records fail, never read under a guess.
    decrypt_keys_test.py VANTOK"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cipher_dumps  # noqa: E402

VANTOK = sys.argv.pop(1)
ENVIRONMENT = {"LC_ALL": "C.UTF-8"}


def run(arguments, lines):
    done = subprocess.run([VANTOK, *arguments], input="".join(line + "\n" for line in lines).encode("utf-8"),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENVIRONMENT)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def encrypt(key, text):
    return run(["encrypt", "-k", str(key), "-t", text], [])[1].strip()


class SeveralKeys(unittest.TestCase):
    def test_a_dump_under_two_keys_reads_whole(self):
        for charset in ("CP949", "UTF-8"):
            with self.subTest(charset=charset):
                lines = cipher_dumps.dump_with_plain(VANTOK, "two-keys", 200, charset)
                status, out, errors = run(["decrypt", "--charset", charset, "-k", "1111", "-k", "2222"],
                                          [cipher for cipher, _ in lines])
                self.assertEqual((status, errors), (0, ""))
                self.assertEqual(out, "".join(plain + "\n" for _, plain in lines))

    def test_records_no_key_or_two_keys_read_fail(self):
        # A record of random bytes no key reads; a one-letter flag that
        # either key reads as a capital letter, two keys read alike.
        text = "고객 이름: 김철수, 주소: 서울특별시 강남구"
        lines = [encrypt(1111, text), "not+a+cipher+text+at+all", encrypt(1111, "Y"), encrypt(2222, text)]
        self.assertEqual(run(["decrypt", "-k", "2222", "-t", lines[2]], [])[1], "U\n")
        status, out, errors = run(["decrypt", "-k", "1111", "-k", "2222"], lines)
        self.assertEqual(status, 1)
        self.assertEqual(out, text + "\n\0\n\0\n" + text + "\n")
        self.assertEqual(errors, "vantok: line 2: none of the keys reads it as text in CP949\n"
                                 "vantok: line 3: keys 1111 and 2222 read it equally well\n")
        status, out, _ = run(["decrypt", "-k", "1111", "-k", "2222", "--keep-failed"], lines)
        self.assertEqual((status, out), (1, text + "\n" + lines[1] + "\n" + lines[2] + "\n" + text + "\n"))

    def test_csv_fields_under_two_keys(self):
        rows = [("1", "고객 이름: 김철수", 1111), ("2", "Order 1234 shipped to Busan", 2222), ("3", "Y", 1111)]
        status, out, errors = run(["decrypt", "--csv", "--column", "name", "-k", "1111", "-k", "2222"],
                                  ["id,name"] + [f"{i},{encrypt(key, text)}" for i, text, key in rows])
        self.assertEqual(status, 1)
        self.assertEqual(out, f"id,name\n1,고객 이름: 김철수\n2,Order 1234 shipped to Busan\n3,{encrypt(1111, 'Y')}\n")
        self.assertEqual(errors, "vantok: record 4, column name: keys 1111 and 2222 read it equally well; "
                                 "the field keeps its original value\n")

    def test_usage(self):
        cases = [
            (["encrypt", "-k", "1", "-k", "2", "-t", "x"],
             "vantok: encrypt takes one key; decrypt takes several, and reads each record under the one that "
             "reads it as text\n"),
            (["decrypt", "-k", "1", "-k", "2", "--charset", "latin1", "-t", "abcd"],
             "vantok: a record is read under the key that reads it as text, and that is known for CP949, EUC-KR, "
             "UTF-8 and raw bytes, not latin1\n"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                status, _, errors = run(arguments, [])
                self.assertEqual((status, errors), (2, message + "Try 'vantok --help' for more information.\n"))


if __name__ == "__main__":
    unittest.main()
