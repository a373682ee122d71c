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
ranks them by how many texts each reads as plausible text, which is also
why the format must not protect new secrets. decrypt_under_keys reads texts
made under several keys, each under the key that reads it.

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

__all__ = ["encrypt", "decrypt", "encrypt_many", "decrypt_many", "find_keys", "decrypt_under_keys"]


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


class FoundKey(tuple):
    """A key find_keys found: the tuple (key, score, plain), and lines.

    key, score and plain as find_keys describes them; lines, how many of
    the cipher texts the key reads as plausible text (repeats counted).
    """

    lines: int

    def __new__(cls, key: int, score: float, plain: bytes, lines: int) -> FoundKey:
        found = super().__new__(cls, (key, score, plain))
        found.lines = lines
        return found

    @property
    def key(self) -> int:
        return self[0]

    @property
    def score(self) -> float:
        return self[1]

    @property
    def plain(self) -> bytes:
        return self[2]


def find_keys(cipher_texts: Iterable[bytes | bytearray | str], charset: str = "cp949",
              top: int = 5) -> list[FoundKey]:
    """The likeliest keys of cipher texts whose key is lost.

    Tries all 65536 keys and returns up to top of the keys that read at
    least 5% of the texts (and two of them, when any key reads two) as
    plausible text in charset ("cp949", also named "uhc", "euc-kr" or
    "ks_c_5601-1987"; "utf-8"; or "raw" for printable ASCII-like bytes),
    those reading the most texts first, as FoundKey tuples (key, score,
    plain bytes of the first text the key reads) whose lines says how many
    texts it reads; higher scores are more plausible. Texts made under
    several keys give each key. An empty list means no key reads enough of
    them. Cipher texts are bytes, bytearray or ASCII str, as for decrypt.
    Raises ValueError for an unknown charset or a malformed cipher text.
    """
    return _native.find_keys(cipher_texts, charset, top)


def decrypt_under_keys(cipher_texts: Iterable[bytes | bytearray | str], keys: Iterable[int],
                       charset: str = "cp949", *, constants: Constants = "hex") -> list[bytes]:
    """Each cipher text deciphered under whichever of keys it was made under.

    For texts made under several keys (find_keys lists them): each text is
    deciphered under every key, and the plain bytes kept are those that read
    as plausible text in charset, as find_keys judges it, the best score
    winning, as vantok decrypt --key K1 --key K2 does. A text that no key
    reads, or that two keys read equally well, raises ValueError ("none of
    the keys reads it as text in cp949", "keys 1111 and 2222 read it equally
    well") with a note naming its index; nothing is returned then, as for a
    malformed cipher text.
    """
    return _native.decrypt_under_keys(cipher_texts, keys, charset, constants=constants)
