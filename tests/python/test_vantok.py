"""The Python package as installed: the compiled module and its errors."""

import doctest
import os
import platform
import random
import signal
import subprocess
import sys
import threading
import time
import unittest

import vantok


class VantokModuleTest(unittest.TestCase):
    def test_known_cipher_texts(self):
        cases = [
            (b"Hello, world", 37, b"SLbnft5SUxrFrg9/"),
            ("한국어".encode("cp949"), 37, b"x8RrtR5j"),
            (b"ABC", 0x1234, b"U/I0"),
            (b"", 37, b""),
        ]
        for text, key, cipher in cases:
            with self.subTest(text=text):
                self.assertEqual(vantok.encrypt(text, key), cipher)
                self.assertEqual(vantok.decrypt(cipher, key), text)

    def test_round_trips_random_texts_and_keys(self):
        rng = random.Random(29)
        for length in list(range(0, 200)) + [3071, 3072, 3073, 10000]:
            text = bytes(rng.randint(1, 255) for _ in range(length))
            key = rng.randint(-2**31, 2**31 - 1)
            cipher = vantok.encrypt(text, key)
            self.assertEqual(len(cipher), 4 * ((length + 2) // 3))
            self.assertEqual(vantok.decrypt(cipher, key), text)

    def test_keys_alike_in_their_low_sixteen_bits(self):
        self.assertEqual(vantok.encrypt(b"same", 37), vantok.encrypt(b"same", 37 + 65536))
        self.assertEqual(vantok.encrypt(b"same", -1), vantok.encrypt(b"same", 65535))

    def test_malformed_cipher_text_raises_the_library_message(self):
        for cipher in (b"A", b"AA", b"AAA", b"AAAAA", b"AAAAAAA"):
            with self.subTest(cipher=cipher):
                with self.assertRaisesRegex(ValueError, r"^Base64: Incorrect string format$"):
                    vantok.decrypt(cipher, 37)

    def test_wrong_key_gives_every_byte_zero_bytes_included(self):
        self.assertEqual(vantok.decrypt(b"AAAAAAAA", 1)[:1], b"\0")
        self.assertEqual(len(vantok.decrypt(b"AAAAAAAA", 1)), 6)
        self.assertEqual(len(vantok.decrypt(vantok.encrypt(b"x" * 50, 1000), 999)), 50)

    def test_refuses_what_the_library_cannot_take(self):
        # Worded as the tool and the database functions word it.
        with self.assertRaisesRegex(ValueError, "^the text holds a zero byte, and a text ends at its first zero byte$"):
            vantok.encrypt(b"a\0b", 37)
        with self.assertRaisesRegex(ValueError, "^the cipher text holds a zero byte, and a text ends at its first zero byte$"):
            vantok.decrypt(b"AA\0A", 37)
        with self.assertRaises(TypeError):
            vantok.encrypt("text", 37)
        with self.assertRaises(ValueError):
            vantok.encrypt(b"text", 2**31)

        with self.assertRaisesRegex(TypeError, "^key must be an int, not bool$"):
            vantok.encrypt(b"text", True)
        with self.assertRaisesRegex(TypeError, "^cipher text must be bytes or str, not int$"):
            vantok.decrypt(1234, 37)
        with self.assertRaisesRegex(TypeError, "^key must be an int, not float$"):
            vantok.decrypt(b"AAA", 1.5)  # the key's type first, then the cipher text's length

    def test_bytearray_reads_like_bytes(self):
        self.assertEqual(vantok.encrypt(bytearray(b"Hello, world"), 37), b"SLbnft5SUxrFrg9/")
        self.assertEqual(vantok.decrypt(bytearray(b"SLbnft5SUxrFrg9/"), 37), b"Hello, world")

    def test_docstring_examples(self):
        self.assertEqual(doctest.testmod(vantok).failed, 0)


class VantokAsciiStrTest(unittest.TestCase):
    """A cipher text may be an ASCII str wherever it may be bytes, as
    base64.b64decode takes it; a str holding other characters is refused
    with b64decode's own ValueError."""

    def test_an_ascii_str_reads_like_its_bytes(self):
        cipher = vantok.encrypt("한국어 텍스트".encode("cp949"), 4242)
        cases = [
            (lambda c: vantok.decrypt(c, 37), "x8RrtR5j"),
            (lambda c: vantok.decrypt(c, 37), ""),
            (lambda c: vantok.decrypt_many([c, b"x8RrtR5j"], 37), "SLbnft5SUxrFrg9/"),
            (lambda c: vantok.find_keys([c])[0][:1], cipher.decode()),
        ]
        for call, text in cases:
            with self.subTest(text=text):
                self.assertEqual(call(text), call(text.encode("ascii")))

    def test_a_str_of_other_characters_is_refused_as_b64decode_refuses_it(self):
        import base64
        for text in ("x8RrtR5é", "한국어A", "\ud800AAA"):
            with self.assertRaises(ValueError) as b64decode:
                base64.b64decode(text)
            calls = [
                ("decrypt", lambda: vantok.decrypt(text, 37)),
                ("decrypt_many", lambda: vantok.decrypt_many([b"AAAA", text], 37)),
                ("find_keys", lambda: vantok.find_keys([text])),
            ]
            for name, call in calls:
                with self.subTest(call=name, text=text):
                    with self.assertRaises(ValueError) as caught:
                        call()
                    self.assertEqual(str(caught.exception), str(b64decode.exception))

    def test_str_errors(self):
        one_str_for_many = "^cipher_texts must be an iterable of bytes or str, not str$"
        cases = [
            (lambda: vantok.decrypt("AAA", 37), ValueError, "^Base64: Incorrect string format$"),
            (lambda: vantok.decrypt("AA\0A", 37), ValueError,
             "^the cipher text holds a zero byte, and a text ends at its first zero byte$"),
            (lambda: vantok.decrypt_many("AAAA", 37), TypeError, one_str_for_many),
            (lambda: vantok.find_keys("AAAA"), TypeError, one_str_for_many),
            (lambda: vantok.encrypt("text", 37), TypeError, "^text must be bytes, not str$"),
            (lambda: vantok.encrypt_many(["text"], 37), TypeError, "^text must be bytes, not str$"),
        ]
        for call, error, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(error, message):
                    call()


class VantokSignatureTest(unittest.TestCase):
    """help() shows each function's signature with its argument names, and
    the compiled module's stubs name the same arguments."""

    parameters = {
        "encrypt": ["text", "key", "constants"],
        "decrypt": ["cipher_text", "key", "constants"],
        "encrypt_many": ["texts", "key", "constants", "jobs"],
        "decrypt_many": ["cipher_texts", "key", "constants", "jobs"],
        "find_keys": ["cipher_texts", "charset", "top"],
        "decrypt_under_keys": ["cipher_texts", "keys", "charset", "constants"],
    }

    def test_help_shows_each_signature(self):
        import inspect
        import pydoc
        self.assertEqual(sorted(vantok.__all__), sorted(self.parameters))
        for name, parameters in self.parameters.items():
            with self.subTest(name=name):
                function = getattr(vantok, name)
                signature = inspect.signature(function)
                self.assertEqual(list(signature.parameters), parameters)
                shown = pydoc.render_doc(function, renderer=pydoc.plaintext)
                self.assertIn(f"{name}{signature}", shown)
                self.assertNotIn("PyCapsule", shown)
                self.assertIn(function.__doc__.splitlines()[0], shown)

    def test_the_stubs_match_the_functions(self):
        import ast
        import inspect
        from vantok import _native
        with open(os.path.join(os.path.dirname(vantok.__file__), "_native.pyi")) as stubs:
            tree = ast.parse(stubs.read())
        stubbed = {node.name: node for node in tree.body if isinstance(node, ast.FunctionDef)}
        self.assertEqual(sorted(stubbed), sorted(self.parameters))
        for name, stub in stubbed.items():
            with self.subTest(name=name):
                defaults = [None] * (len(stub.args.args) - len(stub.args.defaults)) + stub.args.defaults
                from_stub = [(arg.arg, ast.unparse(arg.annotation),
                              None if default is None else ast.literal_eval(default))
                             for arg, default in zip(stub.args.args + stub.args.kwonlyargs,
                                                     defaults + stub.args.kw_defaults)]
                package = inspect.signature(getattr(vantok, name))
                self.assertEqual(from_stub, [(p.name, p.annotation, None if p.default is p.empty else p.default)
                                             for p in package.parameters.values()])
                self.assertEqual(ast.unparse(stub.returns), package.return_annotation)
                compiled = inspect.signature(getattr(_native, name))
                self.assertEqual([(p.name, p.default) for p in compiled.parameters.values()],
                                 [(p.name, p.default) for p in package.parameters.values()])


class VantokBatchTest(unittest.TestCase):
    def test_batch_results_equal_one_call_per_text(self):
        rng = random.Random(7)
        texts = [bytes(rng.randint(1, 255) for _ in range(length))
                 for length in [0, 1, 2, 3, 4, 15, 16, 17, 100, 4099, 70000]]
        for key in (37, -1, 0x1234):
            with self.subTest(key=key):
                ciphers = vantok.encrypt_many(texts, key)
                self.assertEqual(ciphers, [vantok.encrypt(text, key) for text in texts])
                self.assertEqual(vantok.decrypt_many(ciphers, key), texts)
                wrong = vantok.decrypt_many(ciphers, key + 1)
                self.assertEqual(wrong, [vantok.decrypt(cipher, key + 1) for cipher in ciphers])

    def test_batch_takes_any_iterable_and_gives_a_list(self):
        self.assertEqual(vantok.encrypt_many((t for t in [b"ABC", bytearray(b"ABC")]), 0x1234),
                         [b"U/I0", b"U/I0"])
        self.assertEqual(vantok.decrypt_many(iter([]), 37), [])

    def test_batch_errors(self):
        with self.assertRaisesRegex(ValueError, r"^Base64: Incorrect string format$") as caught:
            vantok.decrypt_many([b"AAAA", b"AAAA", b"AAA"], 37)
        self.assertEqual(caught.exception.__notes__, ["in cipher text 2"])
        cases = [
            (vantok.encrypt_many, [b"a", "b"], 37, TypeError, "^text must be bytes, not str$"),
            (vantok.encrypt_many, b"abc", 37, TypeError, "iterable of bytes, not bytes$"),
            (vantok.decrypt_many, 5, 37, TypeError, "not iterable"),
            (vantok.encrypt_many, [b"a\0"], 37, ValueError, "zero byte"),
            (vantok.decrypt_many, [b"AAAA"], 2**31, ValueError, "not a 32-bit integer"),
            (vantok.decrypt_many, [b"AAA"], "37", TypeError, "^key must be an int, not str$"),
            (vantok.decrypt_many, [b"AAA"], 2**31, ValueError, "not a 32-bit integer"),
        ]
        for function, texts, key, error, message in cases:
            with self.subTest(function=function.__name__, texts=texts):
                with self.assertRaisesRegex(error, message):
                    function(texts, key)


class VantokBatchThreadsTest(unittest.TestCase):
    """Batches of many texts cut into chunks for several threads give what
    one thread gives: the same results and the same error."""

    # Seven chunks of texts and a part of one, so that seven jobs all run.
    count = 7 * 2048 + 5
    jobs = [2, 3, 7, None]

    @classmethod
    def texts(cls, kind, seed=11):
        rng = random.Random(seed)
        words = {"ascii": ["Hello", "world", "order", "1234", "Busan"],
                 "utf-8": ["안녕하세요", "한국어", "서울", "order", "1234"],
                 "cp949": ["안녕하세요", "한국어", "서울", "order", "1234"]}[kind]
        charset = "ascii" if kind == "ascii" else kind
        made = []
        for i in range(cls.count):
            if i % 97 == 0:
                made.append(b"")  # empty texts among the others
            else:
                made.append(" ".join(rng.choice(words) for _ in range(rng.randint(1, 6))).encode(charset))
        return made

    def test_every_job_count_gives_one_threads_results(self):
        for kind in ("ascii", "utf-8", "cp949"):
            texts = self.texts(kind)
            one_cipher = [vantok.encrypt(text, 37) for text in texts]
            for constants in ("hex", "decimal"):
                with self.subTest(kind=kind, constants=constants):
                    ciphers = vantok.encrypt_many(texts, 37, constants=constants, jobs=1)
                    if constants == "hex":
                        self.assertEqual(ciphers, one_cipher)
                    wrong = vantok.decrypt_many(ciphers, 38, constants=constants, jobs=1)
                    self.assertEqual(wrong[1:4], [vantok.decrypt(c, 38, constants=constants) for c in ciphers[1:4]])
                    for jobs in self.jobs:
                        self.assertEqual(vantok.encrypt_many(texts, 37, constants=constants, jobs=jobs), ciphers)
                        self.assertEqual(vantok.decrypt_many(ciphers, 37, constants=constants, jobs=jobs), texts)
                        self.assertEqual(vantok.decrypt_many(ciphers, 38, constants=constants, jobs=jobs), wrong)

    def test_a_failure_anywhere_gives_one_threads_error(self):
        texts = self.texts("utf-8")
        ciphers = vantok.encrypt_many(texts, 37)
        last = self.count - 1
        cases = []
        for where in (0, self.count // 2, last):
            cases += [
                (vantok.encrypt_many, texts, {where: b"a\0b"}, ValueError,
                 "the text holds a zero byte, and a text ends at its first zero byte", None),
                (vantok.encrypt_many, texts, {where: "text"}, TypeError, "text must be bytes, not str", None),
                (vantok.decrypt_many, ciphers, {where: b"AAA"}, ValueError,
                 "Base64: Incorrect string format", [f"in cipher text {where}"]),
                (vantok.decrypt_many, ciphers, {where: "AAAé"}, ValueError,
                 "string argument should contain only ASCII characters", None),
            ]
        # Of two failures the first is told; a malformed cipher text is told
        # after every text's type, as with single calls.
        cases += [
            (vantok.encrypt_many, texts, {300: b"\0", 9000: 5}, ValueError,
             "the text holds a zero byte, and a text ends at its first zero byte", None),
            (vantok.decrypt_many, ciphers, {300: b"A", 9000: b"AA"}, ValueError,
             "Base64: Incorrect string format", ["in cipher text 300"]),
            (vantok.decrypt_many, ciphers, {300: b"A", last: 5}, TypeError,
             "cipher text must be bytes or str, not int", None),
        ]
        # A key or constants refused, told after the texts' types and before
        # a malformed cipher text.
        cases += [
            (vantok.decrypt_many, ciphers, {300: b"A", "key": 2**31}, ValueError,
             "key 2147483648 is not a 32-bit integer", None),
            (vantok.encrypt_many, texts, {"constants": "octal"}, ValueError,
             "constants must be 'hex' or 'decimal', not 'octal'", None),
            (vantok.encrypt_many, texts, {last: 5, "key": "37"}, TypeError, "text must be bytes, not int", None),
        ]
        for function, good, failures, error, message, notes in cases:
            batch = list(good)
            arguments = {"key": 37}
            for index, failure in failures.items():
                if isinstance(index, str):
                    arguments[index] = failure
                else:
                    batch[index] = failure
            for jobs in [1] + self.jobs:
                with self.subTest(function=function.__name__, failures=failures, jobs=jobs):
                    with self.assertRaises(error) as caught:
                        function(batch, jobs=jobs, **arguments)
                    self.assertEqual(str(caught.exception), message)
                    self.assertEqual(getattr(caught.exception, "__notes__", None), notes)

    def test_jobs_is_a_count_of_threads(self):
        cases = [
            (0, ValueError, "jobs must be at least 1, not 0"),
            (-2, ValueError, "jobs must be at least 1, not -2"),
            (-2**70, ValueError, f"jobs must be at least 1, not {-2**70}"),
            ("2", TypeError, "jobs must be an int or None, not str"),
            (2.0, TypeError, "jobs must be an int or None, not float"),
            (True, TypeError, "jobs must be an int or None, not bool"),
        ]
        for function, texts in ((vantok.encrypt_many, [b"ABC"]), (vantok.decrypt_many, [b"Qee5"])):
            for jobs, error, message in cases:
                with self.subTest(function=function.__name__, jobs=jobs):
                    with self.assertRaises(error) as caught:
                        function(texts, 37, jobs=jobs)
                    self.assertEqual(str(caught.exception), message)
            # More jobs than processors or chunks are fine.
            self.assertEqual(len(function(texts * self.count, 37, jobs=2**70)), self.count)


class VantokConstantsTest(unittest.TestCase):
    """constants="decimal" reads the key step's constants as 8566 and 12337:
    known answers from the cipher written out again apart from the library,
    for single and batch calls, in both directions."""

    def test_known_answers_of_both_readings(self):
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "known_answers"))
        import reference_cipher
        table = reference_cipher.known_answers()
        for constants, key, text, cipher in table:
            with self.subTest(constants=constants, key=key, text=text):
                self.assertEqual(vantok.encrypt(text, key, constants=constants), cipher.encode())
                self.assertEqual(vantok.decrypt(cipher, key, constants=constants), text)
        for constants in reference_cipher.STEPS:
            for key in reference_cipher.KEYS:
                with self.subTest(constants=constants, key=key, batch=True):
                    rows = [(text, cipher.encode()) for c, k, text, cipher in table if (c, k) == (constants, key)]
                    texts = [text for text, _ in rows]
                    ciphers = [cipher for _, cipher in rows]
                    self.assertEqual(vantok.encrypt_many(texts, key, constants=constants), ciphers)
                    self.assertEqual(vantok.decrypt_many(ciphers, key, constants=constants), texts)

    def test_other_constants_are_refused(self):
        calls = [(vantok.encrypt, b"abc"), (vantok.decrypt, b"AAAA"),
                 (vantok.encrypt_many, [b"abc"]), (vantok.decrypt_many, [b"AAAA"])]
        cases = [
            ("octal", ValueError, "^constants must be 'hex' or 'decimal', not 'octal'$"),
            ("HEX", ValueError, "^constants must be 'hex' or 'decimal', not 'HEX'$"),
            (16, TypeError, "^constants must be a str, not int$"),
        ]
        for function, argument in calls:
            for constants, error, message in cases:
                with self.subTest(function=function.__name__, constants=constants):
                    with self.assertRaisesRegex(error, message):
                        function(argument, 37, constants=constants)
        with self.assertRaises(TypeError):
            vantok.encrypt(b"abc", 37, "decimal")  # a keyword only


class VantokFindKeysTest(unittest.TestCase):
    texts = ["고객 이름: 김철수, 주소: 서울특별시 강남구", "Order 1234 shipped to Busan on 2023-03-15"]

    def test_finds_the_key_and_the_first_text(self):
        for key in (4242, 37, 65535):
            with self.subTest(key=key):
                ciphers = [vantok.encrypt(text.encode("cp949"), key) for text in self.texts]
                found = vantok.find_keys(ciphers)
                self.assertLessEqual(len(found), 5)
                best, score, plain = found[0]
                self.assertEqual(best, key)
                self.assertEqual(plain, self.texts[0].encode("cp949"))
                self.assertEqual([s for _, s, _ in found], sorted((s for _, s, _ in found), reverse=True))
                self.assertGreater(score, found[1][1] if len(found) > 1 else 0)

    def test_texts_of_two_keys_give_both_with_the_texts_each_reads(self):
        texts = [f"고객 번호 {i}: 김철수, 서울특별시 강남구 {i * 7}번지".encode("cp949") for i in range(40)]
        ciphers = [vantok.encrypt(text, 1111 if i % 2 else 2222) for i, text in enumerate(texts)]
        ciphers.append(base64_of(bytes(random.Random(5).randint(0, 255) for _ in range(30))))
        found = vantok.find_keys(ciphers)
        self.assertEqual(sorted((f.key, f.lines) for f in found[:2]), [(1111, 20), (2222, 20)])
        key, score, plain = found[0]
        self.assertEqual((key, score, plain), (found[0].key, found[0].score, found[0].plain))
        self.assertEqual(plain, texts[0] if key == 2222 else texts[1])

    def test_charset_and_top(self):
        cipher = vantok.encrypt("바이트 그대로 저장된 텍스트입니다".encode("utf-8"), 777)
        self.assertEqual(vantok.find_keys([cipher], charset="utf-8", top=1)[0][0], 777)
        self.assertEqual(len(vantok.find_keys([cipher], "utf-8", 1)), 1)
        self.assertEqual(vantok.find_keys([cipher], top=0), [])

    def test_an_unknown_charset_is_told_every_name_taken(self):
        with self.assertRaises(ValueError) as caught:
            vantok.find_keys([b"AAAA"], "latin1")
        cipher = vantok.encrypt("한국어 텍스트".encode("cp949"), 4242)
        for name in ["cp949", "uhc", "euc-kr", "ks_c_5601-1987", "utf-8", "raw"]:
            with self.subTest(name=name):
                self.assertIn(name, str(caught.exception))
                self.assertIsInstance(vantok.find_keys([cipher], name), list)

    def test_no_plausible_key_gives_an_empty_list(self):
        rng = random.Random(3)
        noise = bytes(rng.randint(0, 255) for _ in range(48))
        self.assertEqual(vantok.find_keys([base64_of(noise)]), [])

    def test_errors(self):
        cases = [
            ([b"AAAA", b"AAA"], "cp949", 5, ValueError, "^cipher text 1: Base64: Incorrect string format$"),
            ([b"AAAA"], "latin1", 5, ValueError, "latin1"),
            ([b"AAAA"], "cp949", -1, ValueError, "top"),
            ([b"AAAA"], b"cp949", 5, TypeError, "charset must be a str"),
            (b"AAAA", "cp949", 5, TypeError, "iterable of bytes or str, not bytes"),
        ]
        for ciphers, charset, top, error, message in cases:
            with self.subTest(ciphers=ciphers, charset=charset, top=top):
                with self.assertRaisesRegex(error, message):
                    vantok.find_keys(ciphers, charset, top)


def base64_of(data):
    import base64
    return base64.b64encode(data)


class VantokLongWorkTest(unittest.TestCase):
    def test_long_calls_let_other_threads_run(self):
        # With a long switch interval this thread keeps the GIL until it
        # gives it up itself: the ticker can only advance while a call has
        # released it.
        text = b"x" * (48 << 20)
        cipher = vantok.encrypt(text, 37)
        calls = [
            ("encrypt", lambda: vantok.encrypt(text, 37)),
            ("decrypt", lambda: vantok.decrypt(cipher, 37)),
            ("encrypt_many", lambda: vantok.encrypt_many([text[:1000], text], 37)),
            ("decrypt_many", lambda: vantok.decrypt_many([cipher, cipher[:1000]], 37)),
        ]
        ticks = 0
        stop = threading.Event()

        def ticker():
            nonlocal ticks
            while not stop.is_set():
                ticks += 1
                time.sleep(0.0005)

        interval = sys.getswitchinterval()
        thread = threading.Thread(target=ticker)
        sys.setswitchinterval(30)
        try:
            thread.start()
            time.sleep(0.05)
            for name, call in calls:
                with self.subTest(call=name):
                    before = ticks
                    call()
                    self.assertGreater(ticks, before)
        finally:
            stop.set()
            sys.setswitchinterval(interval)
            thread.join()

    def test_running_out_of_memory_raises_memory_error(self):
        # In a child whose address space is capped just above what it uses,
        # so that the result (bytes input) or the copy of the input
        # (bytearray) cannot be allocated. The child then carries on.
        child = r"""
import mmap, resource, vantok
text = b"x" * (64 << 20)
texts = {"bytes": text, "bytearray": bytearray(text)}
with open("/proc/self/statm") as statm:
    used = int(statm.read().split()[0]) * mmap.PAGESIZE
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (used + (32 << 20), hard))
for name, argument in texts.items():
    for function in (vantok.encrypt, vantok.encrypt_many):
        try:
            function(argument if function is vantok.encrypt else [argument], 37)
        except MemoryError:
            print(function.__name__, name, "MemoryError")
resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
print(vantok.encrypt(b"Hello, world", 37).decode())
"""
        result = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "encrypt bytes MemoryError", "encrypt_many bytes MemoryError",
            "encrypt bytearray MemoryError", "encrypt_many bytearray MemoryError",
            "SLbnft5SUxrFrg9/"])

    def test_vantok_cpu_chooses_the_path_or_fails_the_import(self):
        # In a child, which imports the module with VANTOK_CPU set: each
        # path gives the same cipher text; a name of no path fails the
        # import with the message the tool gives.
        child = "import vantok; print(vantok.encrypt(b'Hello, world', 37).decode())"
        for path in ("scalar", "avx2", "avx512", ""):
            if path not in ("scalar", "") and platform.machine().lower() not in ("x86_64", "amd64"):
                continue
            with self.subTest(path=path):
                result = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True,
                                        env=dict(os.environ, VANTOK_CPU=path))
                if "this processor cannot run" in result.stderr:
                    self.skipTest(f"this processor cannot run the {path} path")
                self.assertEqual((result.returncode, result.stdout), (0, "SLbnft5SUxrFrg9/\n"), result.stderr)
        result = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True,
                                env=dict(os.environ, VANTOK_CPU="sse9"))
        self.assertNotEqual(result.returncode, 0)
        paths = "scalar, avx2, avx512" if platform.machine().lower() in ("x86_64", "amd64") else "scalar"
        self.assertEqual(result.stderr.strip().splitlines()[-1],
                         f"ImportError: VANTOK_CPU=sse9: no such path; the paths are {paths}")

    def test_batches_need_memory_for_their_results_alone(self):
        # 30 MB of texts whose results, as bytes objects, take 40 MB
        # (encrypted) and 30 MB (decrypted). Under a cap 56 MB above what the
        # child uses they fit, with no staging buffer beside them; under a
        # cap of 16 MB they do not, and the batch raises MemoryError.
        child = r"""
import mmap, resource, sys, vantok
texts = [b"a" * 1000] * 30000
ciphers = [vantok.encrypt(b"a" * 1000, 1)] * 30000
with open("/proc/self/statm") as statm:
    used = int(statm.read().split()[0]) * mmap.PAGESIZE
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (used + (int(sys.argv[1]) << 20), hard))
for function, argument in ((vantok.encrypt_many, texts), (vantok.decrypt_many, ciphers)):
    try:
        results = function(argument, 1)
        print(function.__name__, "returned")
        del results
    except Exception as error:
        print(function.__name__, type(error).__name__)
resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
print(vantok.encrypt(b"Hello, world", 37).decode())
"""
        for megabytes, outcome in ((56, "returned"), (16, "MemoryError")):
            with self.subTest(megabytes=megabytes):
                result = subprocess.run([sys.executable, "-c", child, str(megabytes)],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.splitlines(), [
                    f"encrypt_many {outcome}", f"decrypt_many {outcome}", "SLbnft5SUxrFrg9/"])

    def test_a_bytearray_resized_during_a_call_leaves_the_call_alone(self):
        # With a long switch interval this thread keeps the GIL until the
        # call releases it, and only then can the other thread empty the
        # bytearray, which gives its memory back. In a child, since reading
        # that memory would end the process.
        child = r"""
import sys, threading, vantok
text = b"r" * (32 << 20)
for function, argument in ((vantok.encrypt, text), (vantok.decrypt, vantok.encrypt(text, 37))):
    expected = function(argument, 37)
    resized = bytearray(argument)
    go = threading.Event()
    emptier = threading.Thread(target=lambda: (go.wait(), resized.clear()))
    emptier.start()
    sys.setswitchinterval(30)
    go.set()
    result = function(resized, 37)
    sys.setswitchinterval(0.005)
    emptier.join()
    print(function.__name__, result == expected, len(resized))
"""
        result = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), ["encrypt True 0", "decrypt True 0"])

    def test_a_list_emptied_during_a_batch_leaves_the_batch_alone(self):
        # A batch's texts, each held by the list alone, and the list emptied
        # while the batch runs: by the constants argument's __str__, which
        # the batch calls after it has read the texts, and by another thread
        # once the batch has released the GIL (switch interval as in the
        # bytearray test above). Memory is then allocated again, so that
        # what the emptied list gave back is written over; long texts have
        # memory of their own from the system, which freeing gives back at
        # once (MALLOC_MMAP_THRESHOLD_ keeps malloc from raising the size
        # from which it does so). In a child, since reading that memory could
        # end the process.
        child = r"""
import sys, threading, vantok
how, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def made(function):
    if function is vantok.encrypt_many:
        return [bytes([65 + i % 26]) * size for i in range(count)]
    return [vantok.encrypt(bytes([65 + i % 26]) * size, 37) for i in range(count)]
def empty_and_write_over(texts):
    texts.clear()
    global others
    others = [b"~" * size for _ in range(count)]
class EmptiesTheTexts(str):
    def __str__(self):
        empty_and_write_over(texts)
        return "hex"
for function in (vantok.encrypt_many, vantok.decrypt_many):
    expected = function(made(function), 37)
    texts = made(function)
    if how == "constants":
        results = function(texts, 37, constants=EmptiesTheTexts("hex"))
    else:
        go = threading.Event()
        emptier = threading.Thread(target=lambda: (go.wait(), empty_and_write_over(texts)))
        emptier.start()
        sys.setswitchinterval(30)
        go.set()
        results = function(texts, 37)
        sys.setswitchinterval(0.005)
        emptier.join()
    wrong = sum(result != want for result, want in zip(results, expected))
    print(function.__name__, len(results), "results,", wrong, "wrong,", len(texts), "left")
"""
        cases = [("constants", 1000, 10), ("constants", 100, 1 << 20), ("thread", 100, 1 << 20)]
        environment = dict(os.environ, MALLOC_MMAP_THRESHOLD_=str(128 << 10))
        for how, count, size in cases:
            with self.subTest(emptied_by=how, texts=count, text_size=size):
                result = subprocess.run([sys.executable, "-c", child, how, str(count), str(size)],
                                        capture_output=True, text=True, env=environment)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.splitlines(), [
                    f"encrypt_many {count} results, 0 wrong, 0 left",
                    f"decrypt_many {count} results, 0 wrong, 0 left"])

    def test_ctrl_c_stops_a_long_key_search(self):
        # The child times a search, then starts a longer one and is sent
        # SIGINT: KeyboardInterrupt must come well before the short search's
        # time has passed again, let alone the long one's. The texts are
        # short random bytes, each leaving thousands of keys to score, and
        # distinct, since a text repeated is searched once.
        child = r"""
import base64, random, time, vantok
rng = random.Random(7)
def texts(count):
    return [base64.b64encode(rng.randbytes(12)) for _ in range(count)]
start = time.monotonic()
vantok.find_keys(texts(1000))
print(time.monotonic() - start, flush=True)
try:
    vantok.find_keys(texts(30000))
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
"""
        with subprocess.Popen([sys.executable, "-c", child], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True) as process:
            short = float(process.stdout.readline())
            time.sleep(0.2)
            process.send_signal(signal.SIGINT)
            sent = time.monotonic()
            rest, errors = process.communicate()
            took = time.monotonic() - sent
        self.assertEqual((process.returncode, rest), (0, "interrupted\n"), errors)
        self.assertLess(took, short, f"KeyboardInterrupt {took:.2f} s after SIGINT")


class VantokMainTest(unittest.TestCase):
    """python -m vantok runs the command-line tool, or says what to use instead.

    VANTOK_TOOL_DIR names the folder of a built vantok program.
    """

    def run_module(self, path, *args):
        return subprocess.run([sys.executable, "-m", "vantok", *args], capture_output=True,
                              text=True, env={**os.environ, "PATH": path})

    def test_runs_the_tool(self):
        result = self.run_module(os.environ["VANTOK_TOOL_DIR"], "encrypt", "--key", "37", "-t", "Hello, world")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "SLbnft5SUxrFrg9/\n", ""))

    def test_without_the_tool_says_what_to_use(self):
        result = self.run_module("/nonexistent", "encrypt", "--key", "37", "x")
        self.assertEqual(result.returncode, 2)
        self.assertIn("vantok.encrypt(text, key)", result.stderr)
        self.assertIn("Debian package vantok", result.stderr)

    def test_a_tool_that_cannot_run_is_reported(self):
        import tempfile
        with tempfile.TemporaryDirectory() as folder:
            tool = os.path.join(folder, "vantok")
            with open(tool, "w") as script:
                script.write("no interpreter line\n")
            os.chmod(tool, 0o755)
            result = self.run_module(folder, "encrypt")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr, f"python -m vantok: cannot run {tool}: Exec format error\n")


# A cipher text with "=" in odd places: only the last group's third and
# fourth characters are padding, so these results are 1, 2 and 4 bytes long.
class VantokPaddingTest(unittest.TestCase):
    def test_only_the_last_groups_padding_shortens_the_result(self):
        for cipher, count in ((b"Zg=A", 1), (b"Zm9=", 2), (b"Zg==Zg==", 4)):
            with self.subTest(cipher=cipher):
                self.assertEqual(len(vantok.decrypt(cipher, 37)), count)
                self.assertEqual([len(plain) for plain in vantok.decrypt_many([cipher], 37)], [count])

class VantokWideKeyTest(unittest.TestCase):
    """Known cipher texts for keys with bit 15 set and keys beyond 16 bits, of
    which the low 16 bits act, through one call per text and through a batch."""

    texts = [b"Hello, world", "한국어".encode("cp949"), "똠방각하 뷁".encode("cp949")]
    known = {
        0x8000: [b"yMw+SNpnQ1/Gb73z", b"R4vJWaIk", b"DLUj8tpTpZPi1FA="],
        -0x8000: [b"yMw+SNpnQ1/Gb73z", b"R4vJWaIk", b"DLUj8tpTpZPi1FA="],
        0x18000: [b"yMw+SNpnQ1/Gb73z", b"R4vJWaIk", b"DLUj8tpTpZPi1FA="],
        0xFFFF: [b"t9aZYxUQTXdG4hI2", b"OKARDCoB", b"c5fuKq6v14+9nX8="],
        -1: [b"t9aZYxUQTXdG4hI2", b"OKARDCoB", b"c5fuKq6v14+9nX8="],
        2**31 - 1: [b"t9aZYxUQTXdG4hI2", b"OKARDCoB", b"c5fuKq6v14+9nX8="],
        0x12345678: [b"HvKTvwWulwOYmxu8", b"kVsZ527A", b"2gqV2kfnvs6GBqo="],
        -2**31: [b"SIWD2giX+RloqtAO", b"x/MFVm5Q", b"jPxEx+3kp45vVYM="],
    }

    def test_known_cipher_texts(self):
        for key, ciphers in self.known.items():
            with self.subTest(key=key):
                self.assertEqual([vantok.encrypt(text, key) for text in self.texts], ciphers)
                self.assertEqual([vantok.decrypt(cipher, key) for cipher in ciphers], self.texts)
                self.assertEqual(vantok.encrypt_many(self.texts, key), ciphers)
                self.assertEqual(vantok.decrypt_many(ciphers, key), self.texts)

    def test_known_cipher_texts_of_a_long_text(self):
        # 10,200 bytes, every byte value but zero; the cipher text is known by
        # its SHA-256 and its last characters.
        import hashlib
        text = bytes(range(1, 256)) * 40
        cases = [
            (0x8000, "4705a86781b37d5ef5e72f56e375d1bc180a2c40ba3a9a0f098c89f634737258", b"3KB5ywmYHMGFoODL"),
            (0xFFFF, "d7476d6bea5b6f3e247bdafd32d6d227dc4a018572a9226c76132803fc40d7de", b"w9pXuo8KQh+696Pu"),
            (0x12345678, "5005c8eac7041f11a535d09ffeba560aae6c3d780d11ef3276f92b6b135443eb", b"CzmFFAbXYBdHd1Hl"),
        ]
        for key, sha256, tail in cases:
            with self.subTest(key=key):
                for cipher in (vantok.encrypt(text, key), vantok.encrypt_many([text], key)[0]):
                    self.assertEqual((len(cipher), cipher[-16:]), (13600, tail))
                    self.assertEqual(hashlib.sha256(cipher).hexdigest(), sha256)
                    self.assertEqual(vantok.decrypt(cipher, key), text)

    def test_keys_beyond_32_bits_are_refused(self):
        for key in (2**32 - 1, -2**31 - 1):
            with self.subTest(key=key):
                with self.assertRaisesRegex(ValueError, f"^key {key} is not a 32-bit integer$"):
                    vantok.encrypt(b"text", key)
                with self.assertRaisesRegex(ValueError, f"^key {key} is not a 32-bit integer$"):
                    vantok.decrypt_many([b"AAAA"], key)


if __name__ == "__main__":
    unittest.main()


class VantokDecryptUnderKeysTest(unittest.TestCase):
    """Texts made under several keys, each read under the key whose plain
    text is plausible; a text no key reads, or two read alike, raises."""

    def test_each_text_under_its_key(self):
        texts = ["고객 이름: 김철수".encode("cp949"), b"Order 1234 shipped to Busan", "서울특별시 강남구".encode("cp949")]
        ciphers = [vantok.encrypt(texts[0], 1111), vantok.encrypt(texts[1], 2222), vantok.encrypt(texts[2], 1111)]
        self.assertEqual(vantok.decrypt_under_keys(ciphers, [1111, 2222]), texts)
        self.assertEqual(vantok.decrypt_under_keys([c.decode() for c in ciphers], (2222, 1111), "cp949"), texts)

    def test_a_text_no_key_or_two_keys_read_raises(self):
        good = vantok.encrypt(b"Order 1234 shipped to Busan", 1111)
        cases = [
            # a one-letter flag either key reads as a capital letter
            (vantok.encrypt(b"Y", 1111), "^keys 1111 and 2222 read it equally well$"),
            (base64_of(bytes(range(200, 230))), "^none of the keys reads it as text in cp949$"),
        ]
        for cipher, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(ValueError, message) as caught:
                    vantok.decrypt_under_keys([good, cipher], [1111, 2222])
                self.assertEqual(caught.exception.__notes__, ["in cipher text 1"])
