"""Enciphers a text with a key and back again: how Python calls Vantok.

    python3 roundtrip.py [LIBRARY] KEY TEXT

LIBRARY defaults to "libVantok.so", found by the system's library search.
"""
import ctypes
import sys


def load(path="libVantok.so"):
    library = ctypes.CDLL(path)
    for name in ("Encrypt", "Decrypt"):
        function = getattr(library, name)
        function.argtypes = (ctypes.c_char_p, ctypes.c_int32)
        function.restype = ctypes.c_char_p  # ctypes copies the result into bytes at once
    return library


def key32(key: int) -> int:
    """Any int, reduced to the 32-bit argument; the library reads its low 16 bits."""
    return ((key + 2**31) % 2**32) - 2**31


def encrypt(library, text: bytes, key: int) -> bytes:
    if b"\0" in text:
        raise ValueError("text holds a zero byte")
    return library.Encrypt(text, key32(key))


def decrypt(library, cipher: bytes, key: int) -> bytes:
    # A C++ exception cannot cross into Python: check the length first.
    if len(cipher) % 4 != 0 or b"\0" in cipher:
        raise ValueError("Base64: Incorrect string format")
    return library.Decrypt(cipher, key32(key))


def main(argv):
    *path, key, text = argv[1:]
    library = load(*path)
    cipher = encrypt(library, text.encode(), int(key))
    print("cipher text:", cipher.decode("ascii"))
    print("plain text:", decrypt(library, cipher, int(key)).decode())


if __name__ == "__main__":
    main(sys.argv)
