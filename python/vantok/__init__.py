# SPDX-License-Identifier: MIT
"""Vantok cipher texts from Python: encrypt(text, key) and decrypt(cipher_text, key).

WARNING: Vantok is a legacy format, not cryptography. Its 16-bit key can be
found by trying all 65536 keys in moments. Use it only to read and write
texts that already exist in this format, never to protect new secrets.

Texts and cipher texts are bytes. A Korean text from the Pellum window is
text.encode("cp949").

    >>> import vantok
    >>> vantok.encrypt("한국어".encode("cp949"), 37)
    b'x8RrtR5j'
    >>> vantok.decrypt(b'x8RrtR5j', 37).decode("cp949")
    '한국어'
    >>> vantok.encrypt_many([b"Hello, world", b"ABC"], 37)
    [b'SLbnft5SUxrFrg9/', b'Qee5']

find_keys(cipher_texts) recovers a lost key: it tries all 65536 keys and
ranks them by how plausible the text each gives is, which is also why the
format must not protect new secrets.

The cipher runs in compiled code, without the GIL for long texts and
batches, and batches of many texts on every processor (jobs=). Errors are Python exceptions: ValueError for a malformed cipher
text ("Base64: Incorrect string format"), a text holding a zero byte or a
key outside 32 bits; TypeError for arguments of the wrong type; MemoryError
when memory runs out.

Texts made by old programs that read the key step's constants as the
decimal numbers 8566 and 12337 (find_keys finds none of their keys; the
tool's find-key names them) are read, and made, with constants="decimal"
on encrypt, decrypt and the batch calls; "hex", the library's constants,
is the default. Under that reading any key deciphers a text right from its
17th byte on: the even multiplier makes the register forget the key.

A cipher text may also be given as a str of ASCII characters, as
base64.b64decode takes it:

    >>> vantok.decrypt("x8RrtR5j", 37).decode("cp949")
    '한국어'
"""

from __future__ import annotations

from typing import Iterable, Literal

# The functions below are Python functions that call the compiled ones, so
# that help() shows their signatures and documentation.
from . import _native
from ._native import __version__

__all__ = ["encrypt", "decrypt", "encrypt_many", "decrypt_many", "find_keys"]


Constants = Literal["hex", "decimal"]


def encrypt(text: bytes | bytearray, key: int, *, constants: Constants = "hex") -> bytes:
    """The cipher text (Base64, as bytes) of text under the low 16 bits of key.

    text is bytes or bytearray without zero bytes; key a 32-bit int;
    constants the reading of the key step's constants, "hex" (the
    library's) or "decimal" (8566 and 12337). Raises TypeError for other
    types, ValueError for a zero byte, a key out of range or other
    constants.
    """
    return _native.encrypt(text, key, constants=constants)


def decrypt(cipher_text: bytes | bytearray | str, key: int, *, constants: Constants = "hex") -> bytes:
    """The plain text of cipher_text under the low 16 bits of key.

    cipher_text is bytes, bytearray or a str of ASCII characters (a str
    holding others raises ValueError, as base64.b64decode does). Raises
    ValueError("Base64: Incorrect string format") when its length is not a
    multiple of 4. With a wrong key the result is as long as with the right
    one, in general other bytes (zero bytes included). constants as for
    encrypt.
    """
    return _native.decrypt(cipher_text, key, constants=constants)


def encrypt_many(texts: Iterable[bytes | bytearray], key: int, *, constants: Constants = "hex",
                 jobs: int | None = None) -> list[bytes]:
    """[encrypt(text, key, constants=constants) for text in texts], in one call.

    A batch of more than 2048 texts is ciphered on up to jobs threads (None:
    one per processor the process may run on, len(os.sched_getaffinity(0)))
    while this one reads the texts; the results and errors are those of one
    thread. jobs that is not an int or None raises TypeError, one below 1
    ValueError.
    """
    return _native.encrypt_many(texts, key, constants=constants, jobs=jobs)


def decrypt_many(cipher_texts: Iterable[bytes | bytearray | str], key: int, *,
                 constants: Constants = "hex", jobs: int | None = None) -> list[bytes]:
    """[decrypt(cipher_text, key, constants=constants) for cipher_text in cipher_texts], in one call.

    A malformed cipher text raises ValueError with a note naming its index
    (the first one's); no result is returned then. jobs as for encrypt_many.
    """
    return _native.decrypt_many(cipher_texts, key, constants=constants, jobs=jobs)


def find_keys(cipher_texts: Iterable[bytes | bytearray | str], charset: str = "cp949",
              top: int = 5) -> list[tuple[int, float, bytes]]:
    """The likeliest keys of cipher texts that share one lost key.

    Tries all 65536 keys and returns up to top keys whose plain text is
    plausible in charset ("cp949", also named "uhc", "euc-kr" or
    "ks_c_5601-1987"; "utf-8"; or "raw" for printable ASCII-like bytes),
    best first, as (key, score, plain bytes of the first text); higher
    scores are more plausible. An empty list means no key gives plausible
    text. Cipher texts are bytes, bytearray or ASCII str, as for decrypt.
    Raises ValueError for an unknown charset or a malformed cipher text.
    """
    return _native.find_keys(cipher_texts, charset, top)
