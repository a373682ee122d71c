"""vantok encrypt and decrypt on several threads (--jobs): on generated
files of lines, zero-terminated records and CSV with every feature (quoted
line breaks, a byte order mark, blank lines, short records, malformed
quotes, CR LF), with failures at the first, a middle and the last record,
kept or marked, strict and not, to standard output and to an -o file, and
decrypt choosing among several keys, each run with several jobs writes
byte for byte what one job writes, reports the same messages in the same
order and ends with the same exit status: read from a file and from a pipe
fed in random pieces.
    jobs_test.py VANTOK"""
import os
import random
import subprocess
import sys
import tempfile
import threading
import unittest

VANTOK = sys.argv.pop(1)
ENVIRONMENT = {"LC_ALL": "C.UTF-8"}
RECORDS = 3000
WORDS = ["김", "민준", "서연", "Kim", "order", "서울시 강남구", "a", "배송 완료", "x" * 60]


def text(rng):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(0, 4)))


def failing_places():
    """The first, a middle and the last record."""
    return {0, RECORDS // 2 + 1, RECORDS - 1}


def lines(rng, bad, crlf=False):
    """Lines of text, `bad` at the failing places."""
    out = [bad if i in failing_places() else text(rng) for i in range(RECORDS)]
    end = "\r\n" if crlf else "\n"
    return "".join(line + end for line in out).encode()


def csv_file(rng, bad):
    """A CSV file with a byte order mark, a header, quoted fields holding
    delimiters, quotes and line breaks, blank lines, a short record, a field
    with malformed quotes and CR LF ends; `bad` is a field value (quoted as
    needed) at the failing places."""
    rows = ["\ufeffid;이름;note;amount"]
    for i in range(RECORDS):
        if i in failing_places():
            rows.append(f"{i};{bad};n;1")
            continue
        kind = rng.randrange(40)
        if kind == 0:
            rows.append("")
        elif kind == 1:
            rows.append(f"{i};only")
        elif kind == 2:
            rows.append(f'{i};"broken"quote;n;2')
        else:
            name = text(rng)
            note = rng.choice(["plain", '"a;b"', '"line\nbreak"', '"say ""hi"""', '"cr\r\nlf"', ""])
            rows.append(f"{i};{name};{note};{rng.randint(1, 99)}")
    return ("\r\n".join(rows) + "\r\n").encode()


def run(arguments, data, source, jobs, folder, output=None):
    """stdout (or the -o file's bytes, None when it was not made), stderr
    and the exit status of one run; a file input is `folder`/in."""
    command = [VANTOK, *arguments, "--jobs", str(jobs), "-q"]
    if output is not None:
        if os.path.exists(output):
            os.remove(output)
        command += ["-o", output]
    if source == "file":
        with open(os.path.join(folder, "in"), "wb") as file:
            file.write(data)
        done = subprocess.run(command + [file.name], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENVIRONMENT)
        out, err, status = done.stdout, done.stderr, done.returncode
    else:
        process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=ENVIRONMENT)
        rng = random.Random(len(data) + jobs)

        def feed():
            at = 0
            try:
                while at < len(data):
                    size = rng.choice([1, 7, 100, 4096, 65536])
                    process.stdin.write(data[at:at + size])
                    process.stdin.flush()
                    at += size
            except BrokenPipeError:
                pass
            finally:
                try:
                    process.stdin.close()
                except BrokenPipeError:
                    pass

        feeder = threading.Thread(target=feed)
        feeder.start()
        # Standard error is read beside standard output, so that neither
        # pipe fills while the other is waited on.
        errors = []
        reader = threading.Thread(target=lambda: errors.append(process.stderr.read()))
        reader.start()
        out = process.stdout.read()
        reader.join()
        err = errors[0]
        feeder.join()
        status = process.wait()
        process.stdout.close()
        process.stderr.close()
    if output is not None:
        out = open(output, "rb").read() if os.path.exists(output) else None
    return out, err, status


class Jobs(unittest.TestCase):
    def setUp(self):
        rng = random.Random(41)
        self.folder = tempfile.TemporaryDirectory()
        encrypt = [VANTOK, "encrypt", "-k", "37", "-q"]
        plain = lines(rng, "김민준")
        ciphers = subprocess.run(encrypt, input=plain, stdout=subprocess.PIPE, check=True, env=ENVIRONMENT).stdout
        cipher_lines = ciphers.split(b"\n")
        for i in failing_places():
            cipher_lines[i] = b"abc"  # not a multiple of 4
        other = subprocess.run([VANTOK, "encrypt", "-k", "1000", "-q"], input=plain, stdout=subprocess.PIPE,
                               check=True, env=ENVIRONMENT).stdout.split(b"\n")
        mixed = [other[i] if i % 3 == 0 else line for i, line in enumerate(cipher_lines)]
        records = b"".join(("😀" if i in failing_places() else text(rng).replace("a", "\n")).encode() + b"\0"
                           for i in range(RECORDS))
        csv = csv_file(rng, "😀")
        csv_ciphers = subprocess.run([VANTOK, "encrypt", "-k", "37", "-q", "--csv", "-d", ";", "-c", "2,note"],
                                     input=csv_file(random.Random(41), "김"), stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=ENVIRONMENT).stdout
        self.cases = [
            # name, arguments, input
            ("lines, a character code page 949 lacks", ["encrypt", "-k", "37"], lines(rng, "😀")),
            ("lines with CR LF, kept", ["encrypt", "-k", "37", "--keep-failed"], lines(rng, "😀", crlf=True)),
            ("raw lines", ["encrypt", "-k", "37", "--charset", "raw"], lines(rng, "zero\0byte")),
            ("cipher texts, some bad", ["decrypt", "-k", "37"], b"\n".join(cipher_lines)),
            ("cipher texts, results checked", ["decrypt", "-k", "37", "--charset", "UTF-8", "-e", "UTF-8"],
             b"\n".join(cipher_lines)),
            ("cipher texts under two keys", ["decrypt", "-k", "37", "-k", "1000"], b"\n".join(mixed)),
            ("zero-terminated records", ["encrypt", "-k", "37", "-z"], records),
            ("CSV", ["encrypt", "-k", "37", "--csv", "-d", ";", "-c", "2,note"], csv),
            ("CSV, kept", ["encrypt", "-k", "37", "--csv", "-d", ";", "-c", "2,note", "--keep-failed"], csv),
            ("CSV deciphered", ["decrypt", "-k", "37", "--csv", "-d", ";", "-c", "2,note"], csv_ciphers),
        ]

    def tearDown(self):
        self.folder.cleanup()

    def test_several_jobs_give_what_one_gives(self):
        output = os.path.join(self.folder.name, "out")
        for name, arguments, data in self.cases:
            for strict in ([], ["--strict"]):
                for source in ("file", "pipe"):
                    for target in (None, output):
                        one = run(arguments + strict, data, source, 1, self.folder.name, target)
                        self.assertNotEqual(one[1], b"", name)  # each case has failures
                        for jobs in (2, 3):
                            with self.subTest(case=name, strict=bool(strict), source=source, output=bool(target),
                                              jobs=jobs):
                                many = run(arguments + strict, data, source, jobs, self.folder.name, target)
                                self.assertEqual(many[2], one[2])
                                self.assertEqual(many[1].decode(), one[1].decode())
                                self.assertTrue(many[0] == one[0], "the outputs differ")

    def test_a_bad_count_of_jobs_is_a_usage_error(self):
        for jobs in ("0", "1025", "two", ""):
            with self.subTest(jobs=jobs):
                done = subprocess.run([VANTOK, "encrypt", "-k", "1", "--jobs", jobs, "-t", "x"],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENVIRONMENT)
                self.assertEqual(done.returncode, 2)
                self.assertTrue(done.stderr.startswith(
                    f"vantok: invalid --jobs '{jobs}': a count from 1 to 1024\n".encode()), done.stderr)


if __name__ == "__main__":
    unittest.main()
