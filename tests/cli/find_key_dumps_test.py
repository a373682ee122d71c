"""vantok find-key on dumps as old systems leave them (cipher_dumps.py):
stray lines, two keys taking turns, a tenth of the lines random or under
other keys, repeated values, and one long line under a memory limit.
    find_key_dumps_test.py VANTOK [--sanitized]"""
import json
import os
import resource
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cipher_dumps  # noqa: E402

SANITIZED = "--sanitized" in sys.argv
if SANITIZED:
    sys.argv.remove("--sanitized")
VANTOK = sys.argv.pop(1)
ENVIRONMENT = {"LC_ALL": "C.UTF-8"}


def find_key(lines, *options, limit=None):
    """The tool's run on `lines` given on standard input: (exit status,
    standard output, standard error)."""
    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    run = subprocess.run([VANTOK, "find-key", *options], input="".join(line + "\n" for line in lines).encode("ascii"),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENVIRONMENT,
                         preexec_fn=limited if limit else None)
    return run.returncode, run.stdout.decode("utf-8"), run.stderr.decode("utf-8")


def found_json(lines, *options):
    status, out, _ = find_key(lines, "--json", *options)
    return status, json.loads(out)


class Dumps(unittest.TestCase):
    def test_stray_lines_and_several_keys(self):
        cases = [
            # kind, lines, charset, the keys with the lines each reads, the unread lines
            ("random-first", 201, "CP949", [(1111, 200)], [1]),
            ("other-key-last", 201, "CP949", [(1111, 200)], [201]),
            ("other-key-last", 201, "UTF-8", [(1111, 200)], [201]),
            ("two-keys", 200, "CP949", [(1111, 100), (2222, 100)], []),
            ("two-keys", 200, "UTF-8", [(1111, 100), (2222, 100)], []),
            ("tenth-random", 200, "CP949", [(1111, 180)], list(range(4, 201, 10))),
            ("tenth-other-keys", 200, "CP949", [(1111, 180)], list(range(4, 201, 10))),
        ]
        for kind, count, charset, keys, unread in cases:
            with self.subTest(kind=kind, charset=charset):
                lines = cipher_dumps.dump(VANTOK, kind, count, charset)
                status, found = found_json(lines, "--charset", charset)
                self.assertEqual(status, 0)
                listed = sorted((k["key"], k["lines"]) for k in found["keys"][:len(keys)])
                self.assertEqual(listed, keys)
                self.assertEqual(found["lines"], count)
                self.assertEqual([u["line"] for u in found["unread"]], unread)
                self.assertIsNone(found["decimal_reading"])

    def test_the_lines_each_key_reads_in_text(self):
        status, out, errors = find_key(cipher_dumps.dump(VANTOK, "random-first", 201))
        self.assertEqual(status, 0)
        first = out.split("\n")[0].split("\t")
        self.assertEqual((first[0], first[3]), ("1111", "200 of 201 lines"))
        self.assertEqual(errors, "vantok: no key listed reads 1 of 201 lines: line 1\n")

    def test_repeated_values_rank_as_the_distinct_ones(self):
        # The same keys, scores and previews in the same order; each count
        # times the repeats.
        one = cipher_dumps.dump(VANTOK, "one-value", 1)
        names = sorted(set(cipher_dumps.dump(VANTOK, "three-names", 30)))
        self.assertEqual(len(names), 3)
        for distinct, repeats in [(one, 2000), (names, 1000)]:
            with self.subTest(texts=len(distinct)):
                _, alone = found_json(distinct, "--top", "20")
                _, repeated = found_json(distinct * repeats, "--top", "20")
                self.assertTrue(alone["keys"])
                self.assertEqual(alone["keys"][0]["key"], 1111)
                for a, r in zip(alone["keys"], repeated["keys"]):
                    self.assertEqual((r["key"], r["score"], r["preview"], r["lines"]),
                                     (a["key"], a["score"], a["preview"], a["lines"] * repeats))

    def test_any_number_of_jobs_gives_the_same_output(self):
        for kind, count, charset in [("tenth-other-keys", 3000, "CP949"), ("two-keys", 3000, "UTF-8")]:
            lines = cipher_dumps.dump(VANTOK, kind, count, charset)
            for output in ([], ["--json"]):
                one = find_key(lines, "--charset", charset, "--jobs", "1", *output)
                self.assertEqual(one[0], 0)
                for jobs in ("2", "3", "7"):
                    with self.subTest(kind=kind, output=output, jobs=jobs):
                        self.assertEqual(find_key(lines, "--charset", charset, "--jobs", jobs, *output), one)

    @unittest.skipIf(SANITIZED, "a sanitizer reserves more address space than the limit")
    def test_a_long_line_in_limited_memory(self):
        # One line of 50 MB: found in 400 MB of address space; in 100 MB the
        # tool says it ran out, and exits 1, never aborting.
        line = cipher_dumps.dump(VANTOK, "long-line", 37_500_000)
        self.assertGreater(len(line[0]), 50_000_000)
        status, out, _ = find_key(line, limit=400_000_000)
        self.assertEqual((status, out.split("\t")[0]), (0, "1111"))
        status, out, errors = find_key(line, limit=100_000_000)
        self.assertEqual((status, out, errors), (1, "", "vantok: out of memory while reading the cipher texts\n"))


if __name__ == "__main__":
    unittest.main()
