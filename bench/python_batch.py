#!/usr/bin/env python3
"""Times vantok.encrypt_many and decrypt_many against a loop of single calls
and against a loop of binascii's Base64 on the same texts: TEXTS texts
(default 1,000,000) of 8 to 120 bytes, half Korean (CP949) and half
English. Each way runs RUNS times (default 5), taking turns; the medians are
shown with their ratios from the same run. Run it with the package on the
path:

    PYTHONPATH=path/to/built/package python3 bench/python_batch.py [TEXTS] [RUNS]
"""
import binascii
import random
import statistics
import sys
import time

import vantok

KEY = 37


def texts(count):
    rng = random.Random(2026)
    made = []
    for i in range(count):
        size = rng.randint(8, 120)
        out = bytearray()
        while len(out) < size:
            if i % 2 == 0 and size - len(out) >= 2 and rng.randrange(6):
                out += bytes((0xB0 + rng.randrange(25), 0xA1 + rng.randrange(94)))
            else:
                out.append(rng.choice(b"abcdefghijklmnopqrstuvwxyz "))
        made.append(bytes(out))
    return made


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    plain = texts(count)
    cipher = vantok.encrypt_many(plain, KEY)
    encoded = [binascii.b2a_base64(t, newline=False) for t in plain]
    encrypt, decrypt = vantok.encrypt, vantok.decrypt
    b2a, a2b = binascii.b2a_base64, binascii.a2b_base64
    ways = {
        "encrypt_many": lambda: vantok.encrypt_many(plain, KEY),
        "encrypt loop": lambda: [encrypt(t, KEY) for t in plain],
        "b2a_base64 loop": lambda: [b2a(t, newline=False) for t in plain],
        "decrypt_many": lambda: vantok.decrypt_many(cipher, KEY),
        "decrypt loop": lambda: [decrypt(c, KEY) for c in cipher],
        "a2b_base64 loop": lambda: [a2b(e) for e in encoded],
    }
    seconds = {name: [] for name in ways}
    for _ in range(runs):
        for name, way in ways.items():
            start = time.perf_counter()
            result = way()
            seconds[name].append(time.perf_counter() - start)
            del result
    median = {name: statistics.median(times) for name, times in seconds.items()}
    megabytes = sum(map(len, plain)) / 1e6
    print(f"{count} texts, {megabytes:.1f} MB of plain text; medians of {runs} runs")
    print("| way | ms | MB/s of plain text | batch's speed-up |")
    print("|---|--:|--:|--:|")
    for batch, others in (("encrypt_many", ("encrypt loop", "b2a_base64 loop")),
                          ("decrypt_many", ("decrypt loop", "a2b_base64 loop"))):
        for name in (batch,) + others:
            ratio = "" if name == batch else f"{median[name] / median[batch]:.2f}×"
            print(f"| {name} | {median[name] * 1e3:.0f} | {megabytes / median[name]:.0f} | {ratio} |")


if __name__ == "__main__":
    main()
