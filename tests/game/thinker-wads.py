#!/usr/bin/env python3
"""thinker-wads.py IWAD OUTDIR: writes OUTDIR/thinkers-a.wad and
OUTDIR/thinkers-b.wad, PWADs holding a copy of the IWAD's MAP07 (Freedoom 2)
with only specials, tags and heights changed (no geometry: the map's
sector, line and side counts stay those of the IWAD), so that a save made
a few seconds into the level holds one of each "special" thinker.

The player starts in a pit (sector 55) facing north, line 359 (the pit's
wall) 32 units in front and line 351 (the far side of the thin sector 22
behind it) 40 units: both in reach of "use" (64).  Both are made S1
switches: the first "use" works 359, which loses its special (S1); the
second "use" passes through it (two-sided, open) and works 351.
make-thinker-saves.sh presses "use" twice.

  thinkers-a.wad   north switch: 41 S1 ceiling lower to floor, sector 54
                   (ceiling raised to 3000: it moves for minutes)
                   second switch: 20 S1 plat raise to next higher floor,
                   sector 45 (floor lowered to -3000)
                   at the start: sector specials 10 (door closes in 30 s)
                   on sector 47, 14 (door opens in 5 min) on 48, 2 (strobe)
                   on 53, 17 (fire flicker) on 62; line 48 (scroll a
                   wall); Boom: line 224 (wind pusher) tagged to sectors 62
                   and 63 (two pushers in a row),
                   line 223 (friction) tagged to sector 36.  MAP07 has light
                   flashes (1) and glows (8) of its own.
  thinkers-b.wad   north switch: 18 S1 floor raise to next higher, sector
                   2 (floor lowered to -3000)
                   second switch: Boom 229 S1 elevator up, sector 53 (floor
                   -3000, ceiling -2800)

The WAD format is written here directly: "PWAD", lump count, directory
offset, lumps, directory of (offset, size, name).
"""
import os
import struct
import sys

MAP = 'MAP07'
LUMPS = ['THINGS', 'LINEDEFS', 'SIDEDEFS', 'VERTEXES', 'SEGS', 'SSECTORS',
         'NODES', 'SECTORS', 'REJECT', 'BLOCKMAP']
NORTH, SECOND = 359, 351
# Lines with no special in MAP07 used for the start-spawned line specials.
SCROLL_LINE, WIND_LINE, FRICTION_LINE = 0, 1, 2


def read_map(iwad):
    d = open(iwad, 'rb').read()
    n, at = struct.unpack_from('<ii', d, 4)
    ents = [struct.unpack_from('<ii8s', d, at + 16 * i) for i in range(n)]
    names = [e[2].rstrip(b'\0').decode('latin-1') for e in ents]
    m = names.index(MAP)
    got = {}
    for k, name in enumerate(LUMPS, 1):
        if names[m + k] != name:
            raise SystemExit('%s: lump %d after %s is %s, not %s' % (iwad, k, MAP, names[m + k], name))
        got[name] = bytearray(d[ents[m + k][0]:ents[m + k][0] + ents[m + k][1]])
    return got


def set_line(lumps, n, special, tag):
    struct.pack_into('<HH', lumps['LINEDEFS'], 14 * n + 6, special, tag)


def line(lumps, n):
    return struct.unpack_from('<7H', lumps['LINEDEFS'], 14 * n)


def set_sector(lumps, n, floor=None, ceiling=None, special=None, tag=None):
    s = lumps['SECTORS']
    for value, at in ((floor, 0), (ceiling, 2), (special, 22), (tag, 24)):
        if value is not None:
            struct.pack_into('<h', s, 26 * n + at, value)


def write_wad(path, lumps):
    body = b''
    dirs = [(12, 0, MAP)]
    for name in LUMPS:
        dirs.append((12 + len(body), len(lumps[name]), name))
        body += bytes(lumps[name])
    out = struct.pack('<4sii', b'PWAD', len(dirs), 12 + len(body)) + body
    for off, size, name in dirs:
        out += struct.pack('<ii8s', off, size, name.encode())
    with open(path, 'wb') as f:
        f.write(out)


def main(iwad, outdir):
    os.makedirs(outdir, exist_ok=True)
    base = read_map(iwad)
    # What the changes rely on: the two switches are where they were, the
    # spare lines have no special.
    for n, want in ((NORTH, 18), (SECOND, 119)):
        if line(base, n)[3] != want:
            raise SystemExit('line %d has special %d, not %d' % (n, line(base, n)[3], want))
    for n in (SCROLL_LINE, WIND_LINE, FRICTION_LINE):
        if line(base, n)[3] or line(base, n)[4]:
            raise SystemExit('line %d is not free' % n)

    a = {k: bytearray(v) for k, v in base.items()}
    set_line(a, NORTH, 41, 100)
    set_sector(a, 54, ceiling=3000, tag=100)
    set_line(a, SECOND, 20, 101)
    set_sector(a, 45, floor=-3000, tag=101)
    set_sector(a, 47, special=10)
    set_sector(a, 48, special=14)
    set_sector(a, 53, special=2)
    set_sector(a, 62, special=17)
    set_line(a, SCROLL_LINE, 48, 0)
    set_line(a, WIND_LINE, 224, 110)
    set_sector(a, 62, tag=110)
    set_sector(a, 63, tag=110)
    set_line(a, FRICTION_LINE, 223, 111)
    set_sector(a, 36, tag=111)
    write_wad(os.path.join(outdir, 'thinkers-a.wad'), a)

    b = {k: bytearray(v) for k, v in base.items()}
    set_line(b, NORTH, 18, 100)
    set_sector(b, 2, floor=-3000, tag=100)
    set_line(b, SECOND, 229, 101)
    set_sector(b, 53, floor=-3000, ceiling=-2800, tag=101)
    write_wad(os.path.join(outdir, 'thinkers-b.wad'), b)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        raise SystemExit('usage: thinker-wads.py IWAD OUTDIR')
    main(sys.argv[1], sys.argv[2])
