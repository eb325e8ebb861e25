#!/usr/bin/env python3
"""Real-looking text for the line benches: a log of request lines (log) or a CSV file of orders
with a header, quoted fields, commas and doubled quotes inside them (csv), SIZE MiB, cut at a line
end. A 16 MiB block of lines from a fixed seed is repeated up to the size: the bench measures
reading and writing lines, not the variety of their words.

    text_source.py log|csv SIZE_MB PATH
"""
import random, sys
kind, size_mb, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rnd = random.Random(7)
words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau upsilon phi chi psi omega".split()
cities = ["Tokyo", "Osaka", "Kyoto", "Sapporo", "Fukuoka", "Nagoya", "Sendai", "Kobe"]
names = ["Sato", "Suzuki", "Takahashi", "Tanaka", "Watanabe", "Ito", "Yamamoto", "Nakamura"]
lines = []
n = 0
block = 16 << 20
total = 0
if kind == "csv":
    lines.append("id,date,customer,city,amount,note\n")
while total < block:
    n += 1
    if kind == "log":
        line = "2026-12-%02dT%02d:%02d:%02d.%03dZ %s [worker-%d] request id=%08x path=/api/v1/%s/%d status=%d bytes=%d dur=%dms %s\n" % (
            rnd.randint(1, 28), rnd.randint(0, 23), rnd.randint(0, 59), rnd.randint(0, 59), rnd.randint(0, 999),
            rnd.choice(["INFO", "INFO", "INFO", "WARN", "ERROR", "DEBUG"]), rnd.randint(1, 16), rnd.getrandbits(32),
            rnd.choice(words), rnd.randint(1, 99999), rnd.choice([200, 200, 200, 201, 304, 404, 500]),
            rnd.randint(0, 100000), rnd.randint(0, 2000), " ".join(rnd.choice(words) for _ in range(rnd.randint(0, 12))))
    else:
        note = " ".join(rnd.choice(words) for _ in range(rnd.randint(0, 8)))
        if rnd.random() < 0.3:
            note = '"' + note.replace(" ", ", ", 1) + ' ""quoted""' + '"'
        line = '%d,2026-%02d-%02d,"%s, %s",%s,%d.%02d,%s\n' % (n, rnd.randint(1, 12), rnd.randint(1, 28),
            rnd.choice(names), rnd.choice(names), rnd.choice(cities), rnd.randint(0, 99999), rnd.randint(0, 99), note)
    lines.append(line)
    total += len(line)
data = "".join(lines).encode()
head = b""
if kind == "csv":
    head = data[:data.index(b"\n") + 1]
    data = data[len(head):]
want = size_mb << 20
with open(path, "wb") as f:
    f.write(head)
    written = len(head)
    while written < want:
        piece = data[: want - written]
        if written + len(data) > want:
            piece = piece[: piece.rfind(b"\n") + 1] if b"\n" in piece else b""
            if not piece:
                break
        f.write(piece)
        written += len(piece)
