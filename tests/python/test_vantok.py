"""The Python module, against whichever libVantok.so it finds beside itself."""

import random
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
        with self.assertRaisesRegex(ValueError, "zero byte"):
            vantok.encrypt(b"a\0b", 37)
        with self.assertRaisesRegex(ValueError, "zero byte"):
            vantok.decrypt(b"AA\0A", 37)
        with self.assertRaises(TypeError):
            vantok.encrypt("text", 37)
        with self.assertRaises(ValueError):
            vantok.encrypt(b"text", 2**31)


if __name__ == "__main__":
    unittest.main()
