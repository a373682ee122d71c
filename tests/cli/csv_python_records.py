#!/usr/bin/env python3
"""Generates small CSV files and reads each with Python's csv module, the
reader spreadsheet exports are most often checked against.

Writes, for each file: "file <length>\\n" and its bytes, then per record
"record <fields>\\n" and per field "<length>\\n" and its bytes, then "end\\n".
A blank line is a record of no fields, as csv.reader gives it. The files
are made from a fixed seed, so every run gives the same ones."""
import csv
import io
import random
import sys

BYTE_ORDER_MARK = "\xef\xbb\xbf"  # its UTF-8 bytes, one character a byte


def field(rng):
    value = "".join(rng.choice('ab ,"\r\n') for _ in range(rng.randrange(5)))
    if any(c in value for c in ',"\r\n') or rng.random() < 0.3:
        if value.startswith('"') or any(c in value for c in ",\r\n"):
            return '"' + value.replace('"', '""') + '"'
        if rng.random() < 0.5:
            return value  # a quote inside an unquoted field is a byte of it
        return '"' + value.replace('"', '""') + '"'
    return value


def csv_file(rng):
    text = BYTE_ORDER_MARK if rng.random() < 0.5 else ""
    for _ in range(rng.randrange(1, 6)):
        if rng.random() < 0.15:
            record = ""  # a blank line
        else:
            record = ",".join(field(rng) for _ in range(rng.randrange(1, 5)))
        text += record + rng.choice(["\n", "\r\n", "\r"])
    if rng.random() < 0.3:
        text = text.rstrip("\r\n")  # the last record without a line break
    return text


def main():
    rng = random.Random(20)
    out = sys.stdout.buffer
    for _ in range(int(sys.argv[1])):
        text = csv_file(rng)
        data = text.encode("latin-1")
        out.write(b"file %d\n" % len(data) + data)
        body = text[len(BYTE_ORDER_MARK):] if text.startswith(BYTE_ORDER_MARK) else text
        for row in csv.reader(io.StringIO(body, newline="")):
            out.write(b"record %d\n" % len(row))
            for value in row:
                value = value.encode("latin-1")
                out.write(b"%d\n" % len(value) + value)
        out.write(b"end\n")


main()
