#!/usr/bin/env python3
"""wallpoint.py WAD MAP X Y [door]: the middle of the one-sided linedef (a wall) of
MAP nearest to (X, Y), printed as "x y" in map units (the middle: at a
corner the body could slide off).  With "door": the middle of the nearest
line into a closed door (a sector whose ceiling is at its floor), for the
ports that let a body walk out of a one-sided wall (Boom's and MBF's
unsticking) but not through a closed door.  A body centred there
overlaps the wall, which the game never lets it leave: the rescue test's
stuck body.  Reads the WAD itself, not through talviron.

wallpoint.py WAD MAP sector N: "FLOOR CEILING" of sector N as the WAD has
it (map units), to compare with what a save holds after a lift moved."""
import struct
import sys

wad, name = sys.argv[1], sys.argv[2]
data = open(wad, "rb").read()
count, at = struct.unpack_from("<ii", data, 4)
entries = [struct.unpack_from("<ii8s", data, at + 16 * i) for i in range(count)]
names = [e[2].rstrip(b"\0").decode() for e in entries]
m = max(i for i, n in enumerate(names) if n == name)
lump = lambda k: data[entries[m + k][0]:entries[m + k][0] + entries[m + k][1]]
lines, sides, vertexes, sectors = lump(2), lump(3), lump(4), lump(8)
if sys.argv[3] == "sector":
    print("%d %d" % struct.unpack_from("<hh", sectors, 26 * int(sys.argv[4])))
    sys.exit(0)
px, py = float(sys.argv[3]), float(sys.argv[4])
door = sys.argv[5:] == ["door"]


def closed(side):
    sector = struct.unpack_from("<H", sides, 30 * side + 28)[0]
    floor, ceiling = struct.unpack_from("<hh", sectors, 26 * sector)
    return floor == ceiling



best = None
for k in range(len(lines) // 14):
    a, b, _, _, _, front, back = struct.unpack_from("<HHHHHHH", lines, 14 * k)
    if door:
        if back == 0xFFFF or not (closed(front) or closed(back)):
            continue
    elif back != 0xFFFF:
        continue
    (x1, y1), (x2, y2) = (struct.unpack_from("<hh", vertexes, 4 * v) for v in (a, b))
    dx, dy = x2 - x1, y2 - y1
    t = max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / float(dx * dx + dy * dy)))
    qx, qy = x1 + t * dx, y1 + t * dy
    d = (qx - px) ** 2 + (qy - py) ** 2
    if best is None or d < best[0]:
        best = (d, (x1 + x2) / 2.0, (y1 + y2) / 2.0)
print("%.4f %.4f" % (best[1], best[2]))
