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
batches. Errors are Python exceptions: ValueError for a malformed cipher
text ("Base64: Incorrect string format"), a text holding a zero byte or a
key outside 32 bits; TypeError for arguments of the wrong type; MemoryError
when memory runs out.
"""

from ._native import __version__, decrypt, decrypt_many, encrypt, encrypt_many, find_keys

__all__ = ["encrypt", "decrypt", "encrypt_many", "decrypt_many", "find_keys"]
