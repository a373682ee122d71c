#!/usr/bin/env python3
"""Times vantok.encrypt_many and decrypt_many on one thread (jobs=1), on two
(jobs=2) and on every processor the process may run on (the default):
TEXTS texts (default 1,000,000) of 10 to 40 bytes of mixed Korean and
English, UTF-8 and CP949 in turn. Each way runs RUNS times (default 5),
taking turns; the medians of the wall-clock time, of the process's CPU
time and of the calling thread's CPU time are shown, with the wall-clock
speed-up over one thread from the same run. On a machine busy with other
work the wall-clock time also counts the waits for a processor: the load
average before and after tells how busy it was, and the calling thread's
CPU time, which reads the texts and makes the results while the others
cipher, is the least time the call can take with enough processors. Run it
with the package on the path:

    PYTHONPATH=path/to/built/package python3 bench/python_batch_threads.py [TEXTS] [RUNS]
"""
import os
import random
import statistics
import sys
import time

import vantok

KEY = 37
WORDS = ["안녕하세요", "한국어", "서울", "주문", "배송", "Hello", "world", "order", "1234", "shipped"]


def texts(count):
    """Short texts of mixed words, cut to 10 to 40 bytes on a character's end."""
    rng = random.Random(2026)
    made = []
    for i in range(count):
        charset = "utf-8" if i % 2 == 0 else "cp949"
        limit = rng.randint(10, 40)
        words = []
        while len(" ".join(words).encode(charset)) < limit:
            words.append(rng.choice(WORDS))
        text = " ".join(words)
        while len(text.encode(charset)) > limit:
            text = text[:-1]
        made.append(text.encode(charset))
    return made


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    processors = len(os.sched_getaffinity(0))
    plain = texts(count)
    cipher = vantok.encrypt_many(plain, KEY, jobs=1)
    jobs = {"1 thread": 1, "jobs=2": 2, f"all {processors}": None}
    ways = {}
    for batch, argument in (("encrypt_many", plain), ("decrypt_many", cipher)):
        function = getattr(vantok, batch)
        for name, job in jobs.items():
            ways[(batch, name)] = lambda f=function, a=argument, j=job: f(a, KEY, jobs=j)
    wall = {way: [] for way in ways}
    cpu = {way: [] for way in ways}
    caller = {way: [] for way in ways}
    load_before = os.getloadavg()
    for _ in range(runs):
        for way, run in ways.items():
            start, start_cpu, start_caller = time.perf_counter(), time.process_time(), time.thread_time()
            result = run()
            wall[way].append(time.perf_counter() - start)
            cpu[way].append(time.process_time() - start_cpu)
            caller[way].append(time.thread_time() - start_caller)
            del result
    load_after = os.getloadavg()
    megabytes = sum(map(len, plain)) / 1e6
    print(f"{count} texts, {megabytes:.1f} MB of plain text, {processors} processors; medians of {runs} runs")
    print(f"load average (1, 5, 15 min) before {load_before[0]:.2f} {load_before[1]:.2f} {load_before[2]:.2f}, "
          f"after {load_after[0]:.2f} {load_after[1]:.2f} {load_after[2]:.2f}")
    print("| call | threads | wall ms | CPU ms | calling thread's CPU ms | wall speed-up over 1 thread |")
    print("|---|---|--:|--:|--:|--:|")
    for way in ways:
        batch, name = way
        one = statistics.median(wall[(batch, "1 thread")])
        median = statistics.median(wall[way])
        print(f"| {batch} | {name} | {median * 1e3:.0f} | {statistics.median(cpu[way]) * 1e3:.0f} | "
              f"{statistics.median(caller[way]) * 1e3:.0f} | {one / median:.2f}× |")


if __name__ == "__main__":
    main()
