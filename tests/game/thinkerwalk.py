#!/usr/bin/env python3
"""thinkerwalk.py: walks the whole thinker list of a Woof! or DSDA-Doom
savegame, map objects and specials, from the first map object to the end
of the list, by the class bytes and record sizes measured from the
engines' own saves (tests/fixtures/README.md, "The special thinkers").
Independent of talviron's code; uses savewalk.py for the header.

  thinkerwalk.py FILE [--wad WAD]
      one line per special: "CLASS NAME OFFSET SIZE" (OFFSET = the record,
      after the class byte and any pad), then "mobjs N", "end OFFSET" (the
      class byte that ends the list) and what follows, and "ok" when the
      walk lands exactly where the file's structure says it must: Woof!
      on its 0xe6 marker, DSDA-Doom on the end of the file.
  thinkerwalk.py FILE --want CLASS[,CLASS...]
      also fails unless each class byte named occurs.
  thinkerwalk.py FILE --learn N
      a class byte whose size is not in the table: every (pad, size) that
      lets the rest of the walk land is tried, the first that does is
      printed and kept; at most N unknown classes at once.

The map's numbers of sectors, lines and sides (which fix the world
section's length) come from the IWAD (default freedoom2.wad) or --wad: the
saves made by make-thinker-saves.sh change no geometry.

Exit status: 0 the walk landed (and every wanted class was seen), 1 not,
77 the IWAD is missing.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import savewalk  # noqa: E402

# class byte -> (name, record size, padded to 4).  Woof!: the same for
# complevels 221, 202 and 109; the map object is class 1 and 224 bytes, the
# mobj list ends with 0, the specials' list with 11.
WOOF = {
    0: ('ceiling', 80, True),
    1: ('door', 60, True),
    2: ('floor', 60, True),
    3: ('plat', 72, True),
    4: ('flash', 48, True),
    5: ('strobe', 48, True),
    6: ('glow', 40, True),
    7: ('elevator', 48, True),
    8: ('scroll', 60, False),
    9: ('pusher', 60, False),
    10: ('fireflicker', 40, True),
    12: ('friction', 36, True),  # -complevel boom only
}
# From Woof 15.0.0 (and in Nugget Doom): a switch's button still pressed,
# saved after the other specials (line, where, texture, timer).
WOOF_BUTTON = {13: ('button', 16, True)}
WOOF_END = 11
# DSDA-Doom 0.25 (complevels 21, 9 and 2): one list; class 0 = map object
# (384 bytes); nothing is padded; 25 ends it.
DSDA = {
    0: ('mobj', 384, False),
    1: ('ceiling', 136, False),
    2: ('door', 104, False),
    3: ('floor', 128, False),
    4: ('plat', 104, False),
    5: ('flash', 80, False),
    6: ('strobe', 80, False),
    7: ('glow', 72, False),
    9: ('elevator', 80, False),
    10: ('scroll', 88, False),
    11: ('pusher', 96, False),
    12: ('fireflicker', 72, False),
    14: ('friction', 64, False),  # complevel 9 only; none at 21 and 2
}
DSDA_END = 25
# Sizes of the world section per sector / line / side, and what follows it
# (zero bytes seen so far) before the first map object.
WORLD = {'woof': (18, 6, 14, 8), 'dsda': (30, 14, 14, 12)}


def map_counts(wad, name):
    d = open(wad, 'rb').read()
    n, at = struct.unpack_from('<ii', d, 4)
    ents = [struct.unpack_from('<ii8s', d, at + 16 * i) for i in range(n)]
    names = [e[2].rstrip(b'\0').decode('latin-1') for e in ents]
    m = names.index(name)

    def lump(k):
        return d[ents[m + k][0]:ents[m + k][0] + ents[m + k][1]]
    lines = lump(2)
    nsides = 0
    for k in range(len(lines) // 14):
        r = struct.unpack_from('<7H', lines, 14 * k)
        nsides += (r[5] != 0xFFFF) + (r[6] != 0xFFFF)
    return len(lump(8)) // 26, len(lines) // 14, nsides


def first_object(info, counts):
    s, l, sd, extra = WORLD[info['family']]
    nsec, nl, ns = counts
    return info['records_end'] + s * nsec + l * nl + sd * ns + extra


def woof_tail_ok(d, o, end_marker, mark_size):
    """o: just past the class byte 11.  No pad: 256 bytes of
    random-number state, 20 of automap state (the 5th int: number of
    marks, mark_size bytes each), then the 0xe6 marker."""
    o += 256
    if o + 20 > len(d):
        return False
    marks = struct.unpack_from('<i', d, o + 16)[0]
    if marks < 0:
        return False
    return o + 20 + mark_size * marks == end_marker


class Walk:
    def __init__(self, d, info, nsec, table, learn):
        self.d, self.info, self.nsec = d, info, nsec
        self.table = dict(table)
        self.learn = learn  # how many unknown classes may be learnt at once
        self.learning = 0
        self.fam = info['family']

    def run(self, o, found):
        """Walks the specials from o; returns the list of (class, record
        offset) and the end offset, or None if it cannot land."""
        d = self.d
        end = WOOF_END if self.fam == 'woof' else DSDA_END
        while True:
            if o >= len(d):
                return None
            c = d[o]
            if c == end:
                if self.fam == 'woof':
                    # Marks: two 64-bit coordinates; Nugget Doom adds a colour.
                    mark = 20 if self.info['version_text'].startswith('Nugget') else 16
                    ok = woof_tail_ok(d, o + 1, self.info['end_marker'], mark)
                else:
                    ok = dsda_tail_ok(d, o + 1, self.nsec,
                                      sum(1 for k, _ in found if k == 0))
                return (found, o) if ok else None
            if c not in self.table:
                if self.learning >= self.learn:
                    return None
                fits = []
                for pad in (True, False) if self.fam == 'woof' else (False,):
                    for size in range(4, 400, 4 if pad else 1):
                        r = self.try_entry(o, c, pad, size, found)
                        if r:
                            fits.append((pad, size, r))
                if self.learning == 0 and fits:
                    print('learn: class %d (first at %d): fits %s' % (
                        c, o, ', '.join('pad %s size %d' % (p, s) for p, s, _ in fits)))
                if len(fits) != 1 and not (
                        len(fits) == 2 and fits[0][1] == fits[1][1]):
                    return None
                pad, size, r = fits[0]
                self.table[c] = ('?', size, pad)
                return r
            name, size, pad = self.table[c]
            rec = o + 1
            if pad:
                p = (rec + 3) & ~3
                if any(d[rec:p]):
                    return None
                rec = p
            if self.fam == 'dsda' and c == 0 and not mobj_ok(d, rec, 'dsda'):
                return None
            found = found + [(c, rec)]
            o = rec + size

    def try_entry(self, o, c, pad, size, found):
        rec = o + 1
        if pad:
            p = (rec + 3) & ~3
            if any(self.d[rec:p]):
                return None
            rec = p
        saved = dict(self.table)
        self.table[c] = ('?', size, pad)
        self.learning += 1
        r = self.run(rec + size, found + [(c, rec)])
        self.learning -= 1
        self.table = saved
        return r


def dsda_tail_ok(d, o, nsec, nmobj):
    """o: just past the class byte 25.  What follows is not parsed here
    (its length depends on the map objects: 3769 bytes on MAP07, 7929 on
    MAP01); checked: one 4-byte sound target per sector, each 0 or a map
    object's number, and the file's last byte 0xe6."""
    if d[-1] != 0xE6 or o + 4 * nsec > len(d):
        return False
    return all(0 <= struct.unpack_from('<i', d, o + 4 * i)[0] <= nmobj for i in range(nsec))


def mobj_ok(d, rec, fam):
    """A map object's type and radius are sane (catches a walk that is off)."""
    m = savewalk.MOBJ[fam]
    t = struct.unpack_from('<i', d, rec + m['type'])[0]
    r = struct.unpack_from('<i', d, rec + m['radius'])[0]
    return 0 <= t < 1000 and 0 < r <= 256 << 16


def main(argv):
    path = argv[1]
    wad = argv[argv.index('--wad') + 1] if '--wad' in argv else savewalk_iwad()
    want = []
    if '--want' in argv:
        want = [int(x) for x in argv[argv.index('--want') + 1].split(',')]
    if not os.path.exists(wad):
        print('SKIP: no %s (the map\'s counts come from it)' % wad)
        return 77
    learn = int(argv[argv.index('--learn') + 1]) if '--learn' in argv else 0
    d = open(path, 'rb').read()
    info = savewalk.parse(d)
    fam = info['family']
    if fam not in ('woof', 'dsda'):
        print('not a Woof! or DSDA-Doom save')
        return 1
    info['end_marker'] = savewalk.end_marker(d, info)[0]
    name = 'MAP%02d' % info['map'] if 'freedoom2' in wad or 'doom2' in wad else 'E%dM%d' % (info['episode'], info['map'])
    nsec, nl, ns = map_counts(wad, name)
    o = first_object(info, (nsec, nl, ns))
    print('family %s complevel %d map %s: %d sectors %d lines %d sides; first object class byte at %d'
          % (fam, info['complevel'], name, nsec, nl, ns, o))
    mobjs = 0
    if fam == 'woof':
        version = info['version_text']
        table = dict(WOOF)
        if version not in ('Woof 6.0.0', 'Woof 13.0.0'):
            table.update(WOOF_BUTTON)
        mobj_size = savewalk.WOOF_TAILS[version][2]
        while d[o] == 1:
            o = (o + 1 + 3) & ~3
            if not mobj_ok(d, o, 'woof'):
                print('map object %d at %d: not sane' % (mobjs, o))
                return 1
            o += mobj_size
            mobjs += 1
        if d[o] != 0:
            print('no 0 after the map objects at %d (%d)' % (o, d[o]))
            return 1
        print('mobjs %d; class 0 at %d; sound targets %d..%d' % (mobjs, o, o + 1, o + 1 + 4 * nsec))
        o += 1 + 4 * nsec
    else:
        table = DSDA
    w = Walk(d, info, nsec, table, learn)
    r = w.run(o, [])
    if not r:
        print('the walk does not land')
        return 1
    found, end = r
    counts = {}
    for c, rec in found:
        nm, size, pad = w.table[c]
        if c == 0 and fam == 'dsda':
            mobjs += 1
            continue
        counts[c] = counts.get(c, 0) + 1
        print('%d %s %d %d' % (c, nm, rec, size))
    if fam == 'dsda':
        print('mobjs %d' % mobjs)
    print('end %d' % end)
    print('classes', ' '.join('%d:%s×%d' % (c, w.table[c][0], n) for c, n in sorted(counts.items())))
    missing = [c for c in want if c not in counts]
    if missing:
        print('missing classes', missing)
        return 1
    print('ok')
    return 0


def savewalk_iwad():
    return '/usr/share/games/doom/freedoom2.wad'


if __name__ == '__main__':
    sys.exit(main(sys.argv))
