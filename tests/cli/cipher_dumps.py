"""Cipher-text dumps as old systems leave them, for find-key's tests and
benchmarks: lines of Korean and English made under one key, with stray
lines, under keys taking turns, or a few short values repeated.

    cipher_dumps.py VANTOK KIND LINES [--charset NAME] [--seed N] > DUMP

KIND is one of the names in KINDS. The lines are enciphered by the vantok
tool given, one process per key. The keys are 1111 (the file's key), 2222
(the key taking turns) and others from 3000 on; the same arguments always
give the same file.
"""
import argparse
import base64
import random
import subprocess
import sys

KOREAN = ["고객", "이름", "주소", "서울특별시", "강남구", "전화번호", "주문", "배송", "완료", "상품",
          "가격", "결제", "회원", "등급", "부서", "영업부", "관리", "확인", "날짜", "내용"]
ENGLISH = ["Order", "customer", "shipped", "to", "Busan", "on", "account", "total", "price", "paid",
           "Kim", "Lee", "Park", "record", "the", "and", "of", "item", "name", "date"]
NAMES = ["영업부", "서울", "부산광역시"]

KINDS = ["one-key", "random-first", "other-key-last", "two-keys", "tenth-random", "tenth-other-keys",
         "one-value", "three-names", "long-line"]

FILE_KEY = 1111
TURN_KEY = 2222


def sentence(rng):
    words = []
    for _ in range(rng.randint(3, 8)):
        words.append(rng.choice(KOREAN if rng.random() < 0.6 else ENGLISH))
        if rng.random() < 0.2:
            words.append(str(rng.randint(1, 9999)))
    return " ".join(words)


def plan(kind, lines, rng):
    """(key or None for random Base64, plain text) for each line."""
    if kind == "one-value":
        return [(FILE_KEY, NAMES[0])] * lines
    if kind == "three-names":
        return [(FILE_KEY, rng.choice(NAMES)) for _ in range(lines)]
    if kind == "long-line":
        # One line of `lines` bytes or so of text, from a few hundred
        # sentences taken in turn.
        sentences = [sentence(rng) for _ in range(500)]
        text = []
        size = 0
        while size < lines:
            text.append(sentences[len(text) % len(sentences)])
            size += len(text[-1].encode("cp949")) + 2
        return [(FILE_KEY, ", ".join(text))]
    out = []
    for i in range(lines):
        key = FILE_KEY
        if kind == "two-keys" and i % 2:
            key = TURN_KEY
        elif kind == "random-first" and i == 0:
            key = None
        elif kind == "other-key-last" and i == lines - 1:
            key = TURN_KEY
        elif kind == "tenth-random" and i % 10 == 3:
            key = None
        elif kind == "tenth-other-keys" and i % 10 == 3:
            key = 3000 + rng.randrange(20)
        out.append((key, sentence(rng)))
    return out


def encrypt(vantok, key, texts, charset):
    result = subprocess.run([vantok, "encrypt", "--key", str(key), "--charset", charset, "--quiet"],
                            input="".join(t + "\n" for t in texts).encode("utf-8"),
                            stdout=subprocess.PIPE, check=True, env={"LC_ALL": "C.UTF-8"})
    return result.stdout.decode("ascii").split("\n")[:-1]


def dump_with_plain(vantok, kind, lines, charset="CP949", seed=1):
    """The dump's lines, without line ends, each with its plain text (None
    for a line of random Base64)."""
    rng = random.Random(seed)
    planned = plan(kind, lines, rng)
    by_key = {}
    for key, text in planned:
        if key is not None:
            by_key.setdefault(key, []).append(text)
    # Each text of a key once: a column of repeated values enciphers to
    # repeated cipher texts, the same as enciphering each line.
    distinct = {key: list(dict.fromkeys(texts)) for key, texts in by_key.items()}
    ciphers = {key: dict(zip(texts, encrypt(vantok, key, texts, charset))) for key, texts in distinct.items()}
    out = []
    for key, text in planned:
        if key is None:
            out.append((base64.b64encode(rng.randbytes(len(text.encode("utf-8")))).decode("ascii"), None))
        else:
            out.append((ciphers[key][text], text))
    return out


def dump(vantok, kind, lines, charset="CP949", seed=1):
    """The dump's lines, without line ends."""
    return [cipher for cipher, _ in dump_with_plain(vantok, kind, lines, charset, seed)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vantok")
    parser.add_argument("kind", choices=KINDS)
    parser.add_argument("lines", type=int)
    parser.add_argument("--charset", default="CP949")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    out = sys.stdout.buffer
    for line in dump(args.vantok, args.kind, args.lines, args.charset, args.seed):
        out.write(line.encode("ascii") + b"\n")


if __name__ == "__main__":
    main()
