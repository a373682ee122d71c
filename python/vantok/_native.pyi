# SPDX-License-Identifier: MIT
# The compiled module's functions, for type checkers.
from typing import Iterable, Literal

from . import FoundKey

__version__: str

# The readings of the key step's constants: the library's, or 8566 and 12337.
Constants = Literal["hex", "decimal"]

def encrypt(text: bytes | bytearray, key: int, *, constants: Constants = "hex") -> bytes: ...
def decrypt(
    cipher_text: bytes | bytearray | str, key: int, *, constants: Constants = "hex"
) -> bytes: ...
def encrypt_many(
    texts: Iterable[bytes | bytearray], key: int, *, constants: Constants = "hex", jobs: int | None = None
) -> list[bytes]: ...
def decrypt_many(
    cipher_texts: Iterable[bytes | bytearray | str],
    key: int,
    *,
    constants: Constants = "hex",
    jobs: int | None = None,
) -> list[bytes]: ...
def find_keys(
    cipher_texts: Iterable[bytes | bytearray | str], charset: str = "cp949", top: int = 5
) -> list[FoundKey]: ...
def decrypt_under_keys(
    cipher_texts: Iterable[bytes | bytearray | str], keys: Iterable[int], charset: str = "cp949", *,
    constants: Constants = "hex"
) -> list[bytes]: ...
