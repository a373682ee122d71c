"""The installed SQLite extension through Python's sqlite3 module, checked
against the installed library, called through ctypes, on thousands of rows."""
import ctypes
import os
import random
import sqlite3
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "known_answers"))
import reference_cipher  # noqa: E402  (the cipher written out again apart from the library)

EXTENSION = os.environ["VANTOK_SQLITE_EXTENSION"]
# The bytes of text the extension converts and enciphers at a time, as the
# text cipher's code has it.
PIECE_SIZE = int(subprocess.run([os.environ["VANTOK_TEXT_PIECE_SIZE_PROGRAM"]], capture_output=True, text=True,
                                check=True).stdout)


class Library:
    """libVantok.so's two exports on bytes, with results read whole."""

    def __init__(self, path):
        self.library = ctypes.CDLL(path)
        for function in (self.library.Encrypt, self.library.Decrypt):
            function.argtypes = (ctypes.c_char_p, ctypes.c_int32)
            function.restype = ctypes.c_void_p

    def encrypt(self, text, key):
        return ctypes.string_at(self.library.Encrypt(text, key))

    def decrypt(self, cipher, key):
        # A wrong key may give zero bytes: read as many bytes as the cipher
        # text carries, not up to the first zero byte. Only the last group's
        # third and fourth characters can be padding.
        if len(cipher) % 4:
            raise ValueError("Base64: Incorrect string format")
        last = cipher[-4:]
        carried = 1 if last[2:3] == b"=" else 2 if last[3:4] == b"=" else 3
        length = len(cipher) // 4 * 3 - 3 + carried if cipher else 0
        return ctypes.string_at(self.library.Decrypt(cipher, key), length)


vantok = Library(os.environ["VANTOK_LIBRARY"])
DETERMINISTIC, INNOCUOUS = 0x800, 0x200000

# The SQLite library the sqlite3 module runs on, for the memory it counts.
sqlite_library = ctypes.CDLL("libsqlite3.so.0")
sqlite_library.sqlite3_memory_used.restype = ctypes.c_int64
sqlite_library.sqlite3_memory_highwater.restype = ctypes.c_int64
sqlite_library.sqlite3_memory_highwater.argtypes = (ctypes.c_int,)


def connect():
    if not hasattr(sqlite3.Connection, "enable_load_extension"):
        raise RuntimeError("this Python's sqlite3 module was built without loadable extensions; "
                           "configure with -DPython3_EXECUTABLE=/usr/bin/python3")
    con = sqlite3.connect(":memory:")
    con.enable_load_extension(True)
    con.load_extension(EXTENSION)
    con.enable_load_extension(False)
    return con


def mixed_texts(count, seed):
    """Korean syllables, Latin letters, digits and spaces, 0 to 40 characters."""
    rng = random.Random(seed)
    latin = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-"
    def char():
        return chr(rng.randint(0xAC00, 0xD7A3)) if rng.random() < 0.5 else rng.choice(latin)
    return ["".join(char() for _ in range(rng.randint(0, 40))) for _ in range(count)]


class SqliteExtension(unittest.TestCase):
    def setUp(self):
        self.con = connect()
        self.texts = mixed_texts(4000, 1)
        self.con.execute("CREATE TABLE t(id INTEGER PRIMARY KEY, c TEXT)")
        self.con.executemany("INSERT INTO t VALUES (?, ?)", enumerate(self.texts))

    def column(self, sql, *args):
        return [row[0] for row in self.con.execute(sql, args)]

    def test_agrees_with_the_library_on_thousands_of_rows(self):
        for key, charset, encoding in [(37, "CP949", "cp949"), (-65499, "UTF-8", "utf-8"),
                                       (4242, None, "utf-8"), (0, "UHC", "cp949")]:
            with self.subTest(key=key, charset=charset):
                expected = [vantok.encrypt(t.encode(encoding), key).decode() for t in self.texts]
                args = "?" if charset is None else "?, ?"
                params = (key,) if charset is None else (key, charset)
                self.con.execute(f"UPDATE t SET c = vantok_encrypt(c, {args})", params)
                self.assertEqual(self.column("SELECT c FROM t ORDER BY id"), expected)
                self.con.execute(f"UPDATE t SET c = vantok_decrypt(c, {args})", params)
                self.assertEqual(self.column("SELECT c FROM t ORDER BY id"), self.texts)

    def test_a_blob_gives_the_bytes_whatever_the_key(self):
        rng = random.Random(2)
        ciphers = [vantok.encrypt(t.encode("cp949"), 37) for t in self.texts[:2000]]
        for cipher in ciphers:
            key = rng.randint(-2**31, 2**31 - 1)
            self.assertEqual(self.con.execute("SELECT vantok_decrypt(?, ?)", (cipher, key)).fetchone()[0],
                             vantok.decrypt(cipher, key))
        self.assertEqual(self.con.execute("SELECT vantok_encrypt(?, 37)", ("한국어".encode("cp949"),)).fetchone()[0],
                         "x8RrtR5j")

    def test_both_readings_of_the_key_step(self):
        # The fourth argument, beside the charset: each known answer of both
        # readings, in both directions; the table's texts are UTF-8 or CP949.
        for constants, key, text, cipher in reference_cipher.known_answers():
            try:
                charset, plain = "UTF-8", text.decode("utf-8")
            except UnicodeDecodeError:
                charset, plain = "CP949", text.decode("cp949")
            with self.subTest(constants=constants, key=key, text=plain):
                row = self.con.execute("SELECT vantok_encrypt(?, ?, ?, ?), vantok_decrypt(?, ?, ?, ?)",
                                       (plain, key, charset, constants, cipher, key, charset, constants)).fetchone()
                self.assertEqual(row, (cipher, plain))

    def test_vantok_cpu_chooses_the_path_or_fails_the_load(self):
        # In a child, which loads the extension with VANTOK_CPU set: each
        # path gives the same cipher text; a name of no path fails the load
        # with the message the tool gives.
        child = ("import sqlite3, sys; con = sqlite3.connect(':memory:'); con.enable_load_extension(True)\n"
                 "try:\n    con.load_extension(sys.argv[1])\n"
                 "except sqlite3.OperationalError as error:\n    print(error); sys.exit(0)\n"
                 "print(con.execute(\"SELECT vantok_encrypt('Hello, world', 37)\").fetchone()[0])")
        def run(path):
            return subprocess.run([sys.executable, "-c", child, EXTENSION], capture_output=True, text=True,
                                  env=dict(os.environ, VANTOK_CPU=path), check=True).stdout.strip()
        for path in ("scalar", "avx2", "avx512", ""):
            with self.subTest(path=path):
                result = run(path)
                if f"this processor cannot run the {path} path" in result or "no such path" in result:
                    self.skipTest(f"this build or processor has no {path} path")
                self.assertEqual(result, "SLbnft5SUxrFrg9/")
        # SQLite puts its own words before the extension's message.
        self.assertRegex(run("sse9"), r"^error during initialization: "
                                      r"VANTOK_CPU=sse9: no such path; the paths are scalar(, avx2, avx512)?$")

    def test_errors(self):
        cases = [
            ("SELECT vantok_decrypt('x8RrtR5', 37)", "Base64: Incorrect string format"),
            ("SELECT vantok_decrypt('x8RrtR5', 37, 'CP949')", "Base64: Incorrect string format"),
            ("SELECT vantok_decrypt(CAST('x8RrtR5' AS BLOB), 37)", "Base64: Incorrect string format"),
            ("SELECT vantok_decrypt('x8RrtR5j', 38, 'CP949')",
             "the result's incomplete character bytes 9B at byte 6 cannot be converted from CP949 to UTF-8 (wrong key?)"),
            ("SELECT vantok_decrypt('x8RrtR5j', 37)", "the result is not valid UTF-8 (wrong key?)"),
            ("SELECT vantok_decrypt('AAAA', 0)", "the result holds a zero byte, so it would be cut short (wrong key?)"),
            ("SELECT vantok_encrypt(char(97, 0, 98), 37)",
             "the value holds a zero byte, and a text ends at its first zero byte"),
            ("SELECT vantok_encrypt(x'610062', 37)", "the value holds a zero byte"),
            # With a charset: the zero byte is told before any conversion,
            # and a deciphered text's faults are told at their place.
            ("SELECT vantok_encrypt(char(97, 0, 98), 37, 'CP949')", "the value holds a zero byte"),
            ("SELECT vantok_decrypt('AAAA', 0, 'CP949')",
             "the result holds a zero byte, so it would be cut short (wrong key?)"),
            ("SELECT vantok_decrypt(vantok_encrypt(x'61FF62', 37), 37, 'CP949')",
             "the result's character bytes FF 62 at byte 2 cannot be converted from CP949 to UTF-8 (wrong key?)"),
            ("SELECT vantok_encrypt('a😀', 37, 'CP949')",
             'character "😀" (bytes F0 9F 98 80) at byte 2 cannot be converted from UTF-8 to CP949'),
            ("SELECT vantok_encrypt('a', 37, 'CP949//IGNORE')", "refused"),
            ("SELECT vantok_encrypt('a', 37, 'UTF-32')", "refused"),
            ("SELECT vantok_encrypt('a', 37, ' ')", "refused: iconv reads a name without letters or digits"),
            ("SELECT vantok_decrypt('YQ==', 37, '*')", "refused: iconv reads a name without letters or digits"),
            ("SELECT vantok_encrypt(x'41', 37, 'CP949')", "a character set converts texts"),
            ("SELECT vantok_encrypt('a', 1.5)", "the key must be an integer"),
            ("SELECT vantok_encrypt('a', 37, 'CP949', 'octal')",
             "the constants must be 'hex' or 'decimal', not 'octal'"),
            ("SELECT vantok_decrypt('YQ==', 37, 'CP949', 'Decimal')",
             "the constants must be 'hex' or 'decimal', not 'Decimal'"),
            ("SELECT vantok_encrypt(x'41', 37, 'CP949', 'decimal')", "a character set converts texts"),
        ]
        for sql, message in cases:
            with self.subTest(sql=sql):
                with self.assertRaises(sqlite3.OperationalError) as caught:
                    self.con.execute(sql).fetchall()
                self.assertIn(message, str(caught.exception))

    def test_results_on_each_side_of_the_room_and_piece_sizes(self):
        # A result of up to 4,095 bytes is written on the stack and copied by
        # SQLite, a longer one into memory SQLite takes over; a text is
        # enciphered PIECE_SIZE bytes at a time. Lengths on each side of both, and
        # nothing at all, in every form.
        rng = random.Random(3)
        room, piece = 4096, PIECE_SIZE
        cipher_lengths = [room - 4, room, room + 4]
        plain_lengths = [0, room - 1, room, room + 1, piece - 1, piece, piece + 1] + [n // 4 * 3 for n in cipher_lengths]
        for length in plain_lengths:
            text = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz .,") for _ in range(length))
            cipher = vantok.encrypt(text.encode(), 37).decode()
            with self.subTest(length=length):
                row = self.con.execute("SELECT vantok_encrypt(?1, 37), vantok_encrypt(?1, 37, 'CP949'), "
                                       "vantok_encrypt(CAST(?1 AS BLOB), 37), vantok_decrypt(?2, 37), "
                                       "vantok_decrypt(?2, 37, 'CP949'), vantok_decrypt(CAST(?2 AS BLOB), 37)",
                                       (text, cipher)).fetchone()
                self.assertEqual(row, (cipher, cipher, cipher, text, text, text.encode()))

    def test_korean_text_across_pieces(self):
        # A long text with a charset is converted and enciphered, or
        # deciphered and converted, PIECE_SIZE bytes at a time: characters cut at a
        # piece's end, in the text's UTF-8 and in its CP949 bytes, must come
        # out as if the text were taken whole, and a character CP949 lacks
        # is reported at its place in the whole text (counted from 1).
        piece = PIECE_SIZE
        for ascii_before in range(6):
            for pieces in (1, 2):
                text = "a" * ascii_before + "한국어 글자" * ((pieces * piece) // 14 + 2)
                cp949 = text.encode("cp949")
                cipher = vantok.encrypt(cp949, 37).decode()
                with self.subTest(ascii_before=ascii_before, pieces=pieces):
                    row = self.con.execute("SELECT vantok_encrypt(?1, 37, 'CP949'), vantok_decrypt(?2, 37, 'CP949')",
                                           (text, cipher)).fetchone()
                    self.assertTrue(row[0] == cipher, "encrypted text differs")
                    self.assertTrue(row[1] == text, "decrypted text differs")
        for at in (piece - 3, piece - 1, piece, piece + 1):
            text = "a" * at + "😀" + "한" * 100
            with self.subTest(emoji_at=at):
                with self.assertRaises(sqlite3.OperationalError) as caught:
                    self.con.execute("SELECT vantok_encrypt(?, 37, 'CP949')", (text,)).fetchall()
                self.assertIn(f'character "😀" (bytes F0 9F 98 80) at byte {at + 1} cannot be converted from UTF-8 to CP949',
                              str(caught.exception))

    def test_a_call_leaves_no_memory_behind(self):
        # Whether it hands its result over or fails after taking room for it
        # (a deciphered text holding a zero byte, or not UTF-8), short or long.
        zero = b"AAAA" + vantok.encrypt(b"a" * 5000, 0)
        not_utf8 = vantok.encrypt("한국어".encode("cp949") * 1000, 37)
        calls = [("SELECT length(vantok_encrypt(?, 37, 'CP949'))", "한국어" * 2000),
                 ("SELECT length(vantok_decrypt(?, 37, 'CP949'))", not_utf8.decode()),
                 ("SELECT length(vantok_decrypt(?, 37))", vantok.encrypt(b"a" * 5000, 37).decode()),
                 ("SELECT length(vantok_decrypt(?, 37))", vantok.encrypt(b"a" * 50, 37).decode()),
                 ("SELECT length(vantok_decrypt(?, 0))", zero.decode()),
                 ("SELECT length(vantok_decrypt(?, 0))", zero[:8].decode()),
                 ("SELECT length(vantok_decrypt(?, 37))", not_utf8.decode())]

        def call(sql, argument):
            try:
                self.con.execute(sql, (argument,)).fetchall()
            except sqlite3.OperationalError:
                pass
        for sql, argument in calls:
            with self.subTest(sql=sql, length=len(argument)):
                call(sql, argument)  # SQLite's own first-call allocations
                before = sqlite_library.sqlite3_memory_used()
                for _ in range(10):
                    call(sql, argument)
                self.assertEqual(sqlite_library.sqlite3_memory_used(), before)

    def test_a_long_text_result_is_held_once(self):
        # SQLite's peak memory over a call on a table's value and the reading
        # of its result as the sqlite3 module reads it (sqlite3_column_text,
        # a C string): the value read from the table and the result, and
        # little else. A copy of the result on the way, made to add its
        # terminator, would add the result's size again.
        text = "Hello, world. " * 500000
        cipher = vantok.encrypt(text.encode(), 37).decode()
        self.con.execute("CREATE TABLE long(text TEXT, cipher TEXT)")
        self.con.execute("INSERT INTO long VALUES (?, ?)", (text, cipher))
        calls = [("SELECT vantok_encrypt(text, 37) FROM long", text, cipher),
                 ("SELECT vantok_encrypt(text, 37, 'CP949') FROM long", text, cipher),
                 ("SELECT vantok_decrypt(cipher, 37) FROM long", cipher, text),
                 ("SELECT vantok_decrypt(cipher, 37, 'CP949') FROM long", cipher, text)]
        slack = 1 << 20
        for sql, argument, result in calls:
            with self.subTest(sql=sql):
                before = sqlite_library.sqlite3_memory_used()
                sqlite_library.sqlite3_memory_highwater(1)
                self.assertTrue(self.con.execute(sql).fetchone()[0] == result, "the result differs")
                rise = sqlite_library.sqlite3_memory_highwater(0) - before
                self.assertLess(rise, len(argument) + len(result) + slack,
                                f"SQLite's memory rose by {rise} bytes for a value of {len(argument)} "
                                f"and a result of {len(result)}")

    def test_a_charset_must_encode_ascii_as_its_own_bytes(self):
        # Else a zero byte or line break could hide in a converted text: in
        # UTF-7 '+AAA-' is a zero byte, which would cut the text short.
        for charset in ["IBM037", "UTF-7", "ISO-2022-KR", "UTF-16"]:
            with self.subTest(charset=charset):
                with self.assertRaises(sqlite3.OperationalError) as caught:
                    self.con.execute("SELECT vantok_decrypt(vantok_encrypt('a+AAA-b', 9), 9, ?)",
                                     (charset,)).fetchall()
                self.assertIn(f"character set '{charset}' refused", str(caught.exception))
        for charset, encoding, text in [("CP949", "cp949", "한국어 a+AAA-b"), ("EUC-KR", "euc-kr", "한국어 a"),
                                        ("UTF-8", "utf-8", "한국어 a"), ("CP1252", "cp1252", "café €5"),
                                        ("ISO-8859-1", "latin-1", "café")]:
            with self.subTest(charset=charset):
                cipher = self.con.execute("SELECT vantok_encrypt(?, 9, ?)", (text, charset)).fetchone()[0]
                self.assertEqual(cipher, vantok.encrypt(text.encode(encoding), 9).decode())
                self.assertEqual(self.con.execute("SELECT vantok_decrypt(?, 9, ?)", (cipher, charset)).fetchone()[0],
                                 text)

    def test_a_charset_that_changes_from_row_to_row_is_followed(self):
        got = self.column("WITH v(n, cs) AS (VALUES (1, 'CP949'), (2, 'UTF-8'), (3, 'UTF-8'), (4, 'CP949')) "
                          "SELECT vantok_encrypt('한국어', 37, cs) FROM v ORDER BY n")
        self.assertEqual(got, ["x8RrtR5j", "7ZqjgowLfWMS", "7ZqjgowLfWMS", "x8RrtR5j"])

    def test_null_in_gives_null_out(self):
        row = self.con.execute("SELECT vantok_encrypt(NULL, 37), vantok_decrypt('x8RrtR5j', NULL), "
                               "vantok_decrypt('x8RrtR5j', 37, NULL), vantok_encrypt(NULL, 37, 'CP949'), "
                               "vantok_encrypt('a', 37, 'CP949', NULL)").fetchone()
        self.assertEqual(row, (None, None, None, None, None))

    def test_deterministic_and_innocuous(self):
        flags = self.column("SELECT flags FROM pragma_function_list WHERE name LIKE 'vantok_%'")
        self.assertEqual(len(flags), 6)
        for f in flags:
            self.assertEqual(f & (DETERMINISTIC | INNOCUOUS), DETERMINISTIC | INNOCUOUS)
        # What those flags allow: an index on the function, and a view that
        # uses it in a schema SQLite does not trust.
        self.con.execute("CREATE INDEX by_cipher ON t(vantok_encrypt(c, 37, 'CP949'))")
        self.con.execute("CREATE VIEW plain AS SELECT vantok_decrypt(vantok_encrypt(c, 5), 5) AS c FROM t")
        self.con.execute("PRAGMA trusted_schema = OFF")
        self.assertEqual(self.column("SELECT c FROM plain ORDER BY rowid"), self.texts)
        cipher = vantok.encrypt(self.texts[7].encode("cp949"), 37).decode()
        plan = " ".join(r[3] for r in self.con.execute(
            "EXPLAIN QUERY PLAN SELECT id FROM t WHERE vantok_encrypt(c, 37, 'CP949') = ?", (cipher,)))
        self.assertIn("by_cipher", plan)
        self.assertIn(7, self.column("SELECT id FROM t WHERE vantok_encrypt(c, 37, 'CP949') = ?", cipher))


if __name__ == "__main__":
    unittest.main()
