#!/usr/bin/env python3
"""The cipher written out again from the format's description, apart from
the library's code, so that tests of every front end have known answers for
both readings of the key step's constants.

The key register k (16 bits) starts at the key's low 16 bits. Each plain
byte p gives the cipher byte c = p XOR (k >> 8), and the register then steps
to ((k + c) * multiplier + increment) mod 65536. The cipher bytes are
written as padded Base64 (RFC 4648). Python's own base64 module is not
used, so that the codec is checked too.

Run as a program, for tests in other languages:
    reference_cipher.py keys                    the table's keys, one a line
    reference_cipher.py texts                   the table's texts, one a line
    reference_cipher.py encrypt CONSTANTS KEY   the cipher text of each line
                                                of standard input, one a line
"""

import sys

STEPS = {"hex": (0x0691, 0x0813), "decimal": (8566, 12337)}

ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

# Texts and keys for the table: lengths around the Base64 groups and past
# the 16 bytes after which the decimal reading forgets its key, ASCII,
# code page 949 and UTF-8 text, and keys outside 16 bits.
TEXTS = [
    b"",
    b"A",
    b"Hi",
    b"abc",
    b"Hello, world",
    "김철수".encode("cp949"),
    "서울특별시 종로구 세종대로 175".encode("utf-8"),
    b"The quick brown fox jumps over the lazy dog",
]
KEYS = [0, 37, 4660, 65535, 65573, -1]


def encipher(plain, key, step):
    multiplier, increment = step
    k = key & 0xFFFF
    out = bytearray()
    for p in plain:
        c = p ^ (k >> 8)
        out.append(c)
        k = ((k + c) * multiplier + increment) % 65536
    return bytes(out)


def encode(data):
    text = []
    for start in range(0, len(data), 3):
        group = data[start:start + 3]
        b0 = group[0]
        b1 = group[1] if len(group) > 1 else 0
        b2 = group[2] if len(group) > 2 else 0
        chars = [
            ALPHABET[b0 >> 2],
            ALPHABET[((b0 & 3) << 4) | (b1 >> 4)],
            ALPHABET[((b1 & 15) << 2) | (b2 >> 6)],
            ALPHABET[b2 & 63],
        ]
        if len(group) < 3:
            chars[3] = "="
        if len(group) < 2:
            chars[2] = "="
        text.extend(chars)
    return "".join(text)


def encrypt(plain, key, constants="hex"):
    """The cipher text (str) of the bytes `plain` under `key`."""
    return encode(encipher(plain, key, STEPS[constants]))


def known_answers():
    """(constants, key, plain bytes, cipher text) for every case of the table."""
    return [(constants, key, text, encrypt(text, key, constants))
            for constants in STEPS for key in KEYS for text in TEXTS]


def main(args):
    if args == ["keys"]:
        sys.stdout.write("".join(f"{key}\n" for key in KEYS))
    elif args == ["texts"]:
        sys.stdout.buffer.write(b"".join(text + b"\n" for text in TEXTS))
    elif len(args) == 3 and args[0] == "encrypt":
        lines = sys.stdin.buffer.read().split(b"\n")[:-1]
        sys.stdout.write("".join(encrypt(line, int(args[2]), args[1]) + "\n" for line in lines))
    else:
        sys.exit("usage: reference_cipher.py keys | texts | encrypt CONSTANTS KEY")


if __name__ == "__main__":
    main(sys.argv[1:])
