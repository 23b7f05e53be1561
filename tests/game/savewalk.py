#!/usr/bin/env python3
"""A small reader of DOOM savegames, independent of talviron's own code, used
to confirm the byte offsets of the fixtures the real engines made.

It walks header -> player records, then finds each player's map object
(the body) by scanning the thinker area for radius 16.0 (0x100000),
type 0 and player == N (the last such object wins, as in the engines: a
"voodoo doll" is an earlier one), and the end marker and what follows it.

  savewalk.py FILE                  print every field with its offset
  savewalk.py FILE --expect fresh   also check a fresh start's values
  savewalk.py FILE --expect cheats  ... or the values after
                                    iddqd idkfa idbeholdr idbeholda idbeholdl
  savewalk.py FILE --set-health N OUT   write a copy with health N in the
                                    record and the body of player 1
  savewalk.py FILE --get-health     print "RECORD BODY" health of player 1
  savewalk.py FILE --fields [--layout ORIG] [--player N]
                                    one line per field of player 1 (or N):
                                    "NAME OFFSET WIDTH VALUE" (signed), for
                                    skill, the record's fields, body.health,
                                    and "trailer OFFSET LENGTH SHA256" (what
                                    follows the end marker); with --layout
                                    the offsets are ORIG's (an edit must not
                                    move anything), the values FILE's
  savewalk.py FILE --trailer [--layout ORIG]
                                    the bytes after the end marker, raw
  savewalk.py FILE --put OUT NAME=VALUE...
                                    a copy with the named fields (as
                                    --fields names them) set, all their
                                    bytes: an edit made without talviron
  savewalk.py FILE --sector N       print "FLOOR CEILING" of sector N as the
                                    save holds it (map units; vanilla and
                                    Woof!), from the sector records right
                                    after the player records
  savewalk.py FILE --body           print "X Y Z FLOORZ" of player 1's body
                                    (map units)
  savewalk.py FILE --set-body OUT NAME=UNITS...
                                    a copy with player 1's body fields
                                    (x, y, z, floorz) set, in map units
  savewalk.py FILE --changed-from ORIG
                                    the bytes FILE changed, by ORIG's
                                    layout: "FIELD OFFSET" per field touched,
                                    "outside OFFSET LENGTH" per run of
                                    changed bytes in no field, and
                                    "size ORIG FILE" if the sizes differ

Exit status 0 when the walk (and the expectations) hold, 1 otherwise.
"""
import hashlib
import struct
import sys

RADIUS16 = 0x100000


def u8(d, o):
    return d[o]


def s32(d, o):
    return struct.unpack_from('<i', d, o)[0]


def u32(d, o):
    return struct.unpack_from('<I', d, o)[0]


def align4(o):
    return (o + 3) & ~3


# Field offsets inside a player record, per family.
# powers: invulnerability, strength, invisibility, ironfeet, allmap, infrared
# cards: blue card, yellow card, red card, blue skull, yellow skull, red skull
# weapons: fist, pistol, shotgun, chaingun, missile, plasma, bfg, chainsaw, ssg
# ammo: clip, shell, cell, misl
REC = {
    'vanilla': dict(size=280, health=32, armor=36, armortype=40, powers=44,
                    cards=68, backpack=92, ready=112, owned=120, ammo=156,
                    maxammo=172, cheats=196, kills=204),
    'dsda': dict(size=792, health=40, armor=44, armortype=60, powers=64,
                 cards=112, backpack=156, ready=192, owned=200, ammo=236,
                 maxammo=260, cheats=292, kills=300),
    'woof': dict(size=308, health=40, armor=44, armortype=48, powers=52,
                 cards=76, backpack=100, ready=120, owned=128, ammo=164,
                 maxammo=180, cheats=204, kills=212),
    # DSDA-Doom 0.28 and 0.29 (save versions 5 and 6): player_t of d_player.h
    # on x86-64, a ticcmd_t of 14 bytes (d_ticcmd.h) after mo and playerstate.
    'dsda6': dict(size=792, viewz=28, viewheight=32, health=44, armor=48,
                  armortype=64, powers=68, cards=116, backpack=160, ready=196,
                  owned=204, ammo=240, maxammo=264, cheats=296, kills=304),
    # DSDA-Doom 0.27 (save version 5 too): a ticcmd_t of 10 bytes.
    'dsda5-027': dict(size=784, viewz=24, viewheight=28, health=40, armor=44,
                      armortype=60, powers=64, cards=112, backpack=156,
                      ready=192, owned=200, ammo=236, maxammo=260, cheats=292,
                      kills=300),
}
REC['dsda5-028'] = REC['dsda6']
# The families of DSDA-Doom's save versions 5 and 6: the same header, map
# objects and end marker; the records of their own.
LATER_DSDA = ('dsda6', 'dsda5-028', 'dsda5-027')
# Map object: offsets from the start of the object (after the class byte and
# any padding), the class byte, whether the object is 4-aligned, and the
# width of the player field.
MOBJ = {
    'vanilla': dict(x=12, y=16, z=20, angle=32, floorz=56, radius=64, type=88,
                    flags=104, health=108, player=132, pw=4, cls=1, align=True),
    'dsda': dict(x=48, y=52, z=56, angle=80, radius=132, type=156,
                 flags=184, health=196, player=224, pw=8, cls=0, align=False),
    'woof': dict(x=24, y=28, z=32, angle=44, floorz=68, radius=80, type=104,
                 flags=120, health=132, player=156, pw=4, cls=1, align=True),
}
# The Woof! family's record per save version (p_saveg.c, saveg_write_player_t
# of each port): its size, and where it counts the levels the player has
# visited (8 bytes each after the count; None: no list).  Woof 13.0.0 adds
# pitch, old pitch, slope and a kill count to 6.0.0; Woof 15.0.0 the visited
# levels and the last weapon; Nugget 4.6.0 has weapon sprites of 48 bytes
# (Woof!'s 28), the visited levels at 364, then jump, crouch, last weapon.
WOOF_RECORDS = {
    'Woof 6.0.0': (308, None),
    'Woof 13.0.0': (324, None),
    'Woof 15.0.0': (332, 324),
    'Nugget 4.6.0': (380, 364),
}
# What follows the end marker before the snapshot's name, the name, and the
# map object's size, per save version.  Nugget 4.6.0: level times, MUSINFO,
# kill requirement, milestones, 10 custom-skill and 30 loadout values; its
# map objects add 5 values and a byte (alternative sprites, translucency).
WOOF_TAILS = {
    'Woof 6.0.0': (16, b'WOOF_SNAPSHOT\0', 224),
    'Woof 13.0.0': (16, b'WOOF_SNAPSHOT\0', 224),
    'Woof 15.0.0': (16, b'WOOF_SNAPSHOT\0', 224),
    'Nugget 4.6.0': (156, b'NUGGETDOOM_SNAPSHOT\0', 245),
}
SNAPSHOT_IMAGE = 320 * 200
# mobj_t of p_mobj.h in 0.27.5, 0.28.3 and 0.29.4: 464 bytes, the fields
# read here where 0.25 has them; tc_mobj is 0.
for _fam in LATER_DSDA:
    MOBJ[_fam] = dict(MOBJ['dsda'], floorz=120)
# Bytes of game options (G_WriteOptions) per family and complevel byte.
OPTIONS = {('dsda', 21): 46, ('dsda', 9): 64, ('dsda', 2): 64, ('woof', 221): 46, ('woof', 202): 64, ('woof', 109): 64}
# (dsda, 9) and (woof, 202): from thinkerwalk.py landing on the saves of
# make-thinker-saves.sh; for Woof 202 any of 63..66 gives the same record
# start (the record is 4-aligned), 64 as at 109.


class Bad(Exception):
    pass


def options_length(fam, complevel):
    if fam in LATER_DSDA:
        # dsda/options.c: MBF21_GAME_OPTION_SIZE (21 + 25) from complevel
        # 21 on, MBF_GAME_OPTION_SIZE (64) below.
        return 46 if complevel >= 21 else 64
    if (fam, complevel) not in OPTIONS:
        raise Bad('%s complevel byte %d: options length not known' % (fam, complevel))
    return OPTIONS[(fam, complevel)]


def parse(d):
    info = {'size': len(d), 'description': d[:24].split(b'\0')[0].decode('latin-1')}
    ver = d[24:40]
    if ver.startswith(b'version '):
        fam = 'vanilla'
        info['version_text'] = ver.split(b'\0')[0].decode()
        info['skill'], info['episode'], info['map'] = d[40], d[41], d[42]
        info['skill_at'] = 40
        pig = list(d[43:47])
        info['leveltime'] = (d[47] << 16) | (d[48] << 8) | d[49]
        info['leveltime_at'] = 47
        o = 50
        recs = []
        for i, p in enumerate(pig):
            if p:
                o = align4(o)
                recs.append((i, o))
                o += REC[fam]['size']
        info['records_end'] = o
    elif ver.startswith(b'Woof ') or ver.startswith(b'Nugget '):
        fam = 'woof'
        info['version_text'] = ver.split(b'\0')[0].decode()
        if info['version_text'] not in WOOF_RECORDS:
            raise Bad('%s: record not known' % info['version_text'])
        size, visited = WOOF_RECORDS[info['version_text']]
        info['complevel'], info['compatibility'] = d[40], d[41]
        info['skill'], info['episode'], info['map'] = d[42], d[43], d[44]
        info['skill_at'] = 42
        info['checksum'] = d[45:53].hex()
        n = d.index(b'\0', 53)
        info['wads'] = d[53:n].decode('latin-1').split('\n')[:-1]
        o = n + 1
        pig = list(d[o:o + 32])
        info['playeringame_at'] = o
        o += 32
        info['idmusnum'] = d[o]
        o += 1
        info['options_at'] = o
        o += options_length(fam, info['complevel'])
        info['leveltime'] = s32(d, o)
        info['leveltime_at'] = o
        o += 4
        info['basetic'] = d[o]
        o += 1
        recs = []
        info['visited'] = {}
        for i, p in enumerate(pig):
            if p:
                o = align4(o)
                recs.append((i, o))
                n = s32(d, o + visited) if visited is not None else 0
                if not 0 <= n <= 4096:
                    raise Bad('player %d: %d visited levels' % (i + 1, n))
                if visited is not None:
                    info['visited'][i] = n
                o += size + 8 * n
        info['records_end'] = o
    elif u32(d, 24) == 1:
        fam = 'dsda'
        info['saveversion'] = u32(d, 24)
        info['checksum'] = d[28:36].hex()
        n = d.index(b'\0', 36)
        info['wads'] = d[36:n].decode('latin-1').split('\n')[:-1]
        o = n + 1
        info['complevel_at'] = o
        info['complevel'] = d[o]
        info['skill'], info['episode'], info['map'] = d[o + 1], d[o + 2], d[o + 3]
        info['skill_at'] = o + 1
        o += 4
        pig = list(d[o:o + 32])
        info['playeringame_at'] = o
        o += 32
        info['idmusnum'] = d[o]
        o += 1
        info['options_at'] = o
        o += options_length(fam, info['complevel'])
        info['leveltime'] = s32(d, o)
        info['leveltime_at'] = o
        info['totalleveltimes'] = s32(d, o + 4)
        info['logictic'] = s32(d, o + 8)
        o += 12
        recs = []
        for i, p in enumerate(pig):
            if p:
                recs.append((i, o))
                o += REC[fam]['size']
        info['records_end'] = o
    elif u32(d, 24) in (5, 6):
        info['saveversion'] = u32(d, 24)
        info['checksum'] = d[28:36].hex()
        n = d.index(b'\0', 36)
        info['wads'] = d[36:n].decode('latin-1').split('\n')[:-1]
        o = n + 1
        info['complevel_at'] = o
        info['complevel'] = d[o]
        info['skill'], info['episode'], info['map'] = d[o + 1], d[o + 2], d[o + 3]
        info['skill_at'] = o + 1
        o += 4
        pig = list(d[o:o + 32])
        info['playeringame_at'] = o
        o += 32
        info['idmusnum'] = d[o]
        # dsda/save.c, dsda_ArchiveContext: the music number, the MUSINFO
        # item (int), the options, leave_data (4 ints), the default colormap,
        # leveltime, totalleveltimes, levels_completed and the two logictics.
        o += 1 + 4
        info['options_at'] = o
        o += options_length('dsda6', info['complevel'])
        o += 16 + 4
        info['leveltime'] = s32(d, o)
        info['leveltime_at'] = o
        o += 5 * 4
        fam = 'dsda6' if info['saveversion'] == 6 else dsda5_family(d, info, pig, o)
        recs = []
        for i, p in enumerate(pig):
            if p:
                recs.append((i, o))
                o += REC[fam]['size']
        info['records_end'] = o
    else:
        raise Bad('unknown header')
    info['family'] = fam
    info['playeringame'] = [i for i, p in enumerate(pig) if p]
    info['records'] = recs
    return info


def dsda5_family(d, info, pig, start):
    """Which release wrote a save version 5: the record whose standing,
    living players have viewheight 41.0 (VIEWHEIGHT, p_user.c) and the
    health of their body."""
    fits = []
    for fam in ('dsda5-028', 'dsda5-027'):
        r = REC[fam]
        trial = dict(info, family=fam,
                     records_end=start + r['size'] * sum(1 for p in pig if p))
        standing, ok, slot = False, True, 0
        for i, p in enumerate(pig):
            if not p:
                continue
            base = start + r['size'] * slot
            slot += 1
            bodies = find_bodies(d, trial, i + 1)
            health = s32(d, base + r['health'])
            if not bodies or s32(d, bodies[-1][0] + MOBJ[fam]['health']) != health:
                ok = False
                break
            standing = standing or (health > 0 and s32(d, base + r['viewheight']) == 41 << 16)
        if ok and standing:
            fits.append(fam)
    if len(fits) != 1:
        raise Bad('save version 5: the records prove %s' % (' and '.join(fits) or 'neither 0.27 nor 0.28'))
    return fits[0]


def find_bodies(d, info, player):
    """Every map object naming PLAYER (1-based), in file order: (start, class byte offset)."""
    fam = info['family']
    m = MOBJ[fam]
    out = []
    start = info['records_end']
    first = align4(start) if m['align'] else start
    end = len(d) - m['player'] - m['pw']
    # Every place the radius 16.0 could be, found by bytes.find (a byte by
    # byte walk in Python takes a second on the larger files).
    cands = []
    at = d.find(struct.pack('<I', RADIUS16), first + m['radius'])
    while at >= 0:
        o = at - m['radius']
        if o >= end:
            break
        if not m['align'] or o % 4 == 0:
            cands.append(o)
        at = d.find(struct.pack('<I', RADIUS16), at + 1)
    for o in cands:
        if (u32(d, o + m['radius']) == RADIUS16 and u32(d, o + m['type']) == 0
                and (u32(d, o + m['player']) if m['pw'] == 4 else struct.unpack_from('<Q', d, o + m['player'])[0]) == player):
            # The class byte: right before (DSDA), or before the padding.
            if m['align']:
                c = o - 1
                while c > o - 4 and d[c] == 0:
                    c -= 1
            else:
                c = o - 1
            if d[c] == m['cls']:
                out.append((o, c))
    return out


def end_marker(d, info):
    fam = info['family']
    if fam == 'vanilla':
        if d[-1] == 0x1d:
            return len(d) - 1, b''
        # Crispy: a 0x1d followed by a line starting "crispy-doom".
        i = d.rfind(b'\x1dcrispy-doom')
        if i < 0:
            raise Bad('no end marker')
        return i, d[i + 1:]
    if fam == 'dsda' or fam in LATER_DSDA:
        if d[-1] != 0xe6:
            raise Bad('DSDA file not ending with 0xe6')
        return len(d) - 1, b''
    after, name, _ = WOOF_TAILS[info['version_text']]
    i = len(d) - SNAPSHOT_IMAGE - len(name)
    if i < 0 or d[i:i + len(name)] != name:
        # No snapshot (an autosave): the values alone, or nothing.
        for mk in (len(d) - 1 - after, len(d) - 1):
            if mk >= 0 and d[mk] == 0xe6:
                return mk, d[mk + 1:]
        raise Bad('no Woof end marker')
    mk = i - after - 1
    if d[mk] != 0xe6:
        raise Bad('no 0xe6 before the Woof trailer (at %d: %#x)' % (mk, d[mk]))
    return mk, d[mk + 1:]


NAMES = dict(
    powers=['invulnerability', 'strength', 'invisibility', 'ironfeet', 'allmap', 'infrared'],
    cards=['bluecard', 'yellowcard', 'redcard', 'blueskull', 'yellowskull', 'redskull'],
    owned=['fist', 'pistol', 'shotgun', 'chaingun', 'missile', 'plasma', 'bfg', 'chainsaw', 'supershotgun'],
    ammo=['clip', 'shell', 'cell', 'misl'],
)


def record_fields(d, fam, base):
    r = REC[fam]
    f = {}
    for k in ('health', 'armor', 'armortype', 'backpack', 'ready', 'cheats', 'kills'):
        f[k] = (base + r[k], s32(d, base + r[k]))
    for grp in ('powers', 'cards', 'owned', 'ammo'):
        for i, n in enumerate(NAMES[grp]):
            f[grp[:-1] if grp != 'ammo' else 'ammo'] = None
            o = base + r[grp] + 4 * i
            f['%s.%s' % (grp, n)] = (o, s32(d, o))
    for k in [k for k in f if f[k] is None]:
        del f[k]
    for i, n in enumerate(NAMES['ammo']):
        o = base + r['maxammo'] + 4 * i
        f['maxammo.%s' % n] = (o, s32(d, o))
    return f


def body_fields(d, fam, o):
    m = MOBJ[fam]
    f = {}
    for k in ('x', 'y', 'z', 'angle', 'radius', 'type', 'flags', 'health'):
        f[k] = (o + m[k], s32(d, o + m[k]) if k != 'angle' and k != 'flags' else u32(d, o + m[k]))
    if 'floorz' in m:
        f['floorz'] = (o + m['floorz'], s32(d, o + m['floorz']))
    f['player'] = (o + m['player'], u32(d, o + m['player']))
    return f


def walk(path):
    d = open(path, 'rb').read()
    info = parse(d)
    fam = info['family']
    players = []
    for idx, base in info['records']:
        rec = record_fields(d, fam, base)
        bodies = find_bodies(d, info, idx + 1)
        players.append(dict(index=idx, record=base, fields=rec, bodies=bodies,
                            body=body_fields(d, fam, bodies[-1][0]) if bodies else None))
    mk, trailer = end_marker(d, info)
    info['end_marker'] = mk
    info['trailer'] = trailer
    return d, info, players


def check(info, players, mode):
    """Expectations of a fresh start (MAP01 from -warp) or of the cheats."""
    errs = []
    p = players[0]
    f = {k: v[1] for k, v in p['fields'].items()}
    b = {k: v[1] for k, v in p['body'].items()} if p['body'] else None

    def want(name, got, exp):
        if got != exp:
            errs.append('%s = %r, not %r' % (name, got, exp))
    if b is None:
        errs.append('no body found')
        return errs
    want('body radius', b['radius'], RADIUS16)
    want('body type', b['type'], 0)
    want('body health = record health', b['health'], f['health'])
    want('health', f['health'], 100)
    if mode == 'fresh':
        want('armor', f['armor'], 0)
        want('armortype', f['armortype'], 0)
        want('ready weapon (pistol)', f['ready'], 1)
        want('fist', f['owned.fist'], 1)
        want('pistol', f['owned.pistol'], 1)
        for n in NAMES['owned'][2:]:
            want(n, f['owned.' + n], 0)
        want('clip', f['ammo.clip'], 50)
        want('maxammo', [f['maxammo.' + n] for n in NAMES['ammo']], [200, 50, 300, 50])
        for n in NAMES['cards']:
            want(n, f['cards.' + n], 0)
        for n in NAMES['powers']:
            want(n, f['powers.' + n], 0)
        want('cheats', f['cheats'], 0)
        want('backpack', f['backpack'], 0)
    elif mode == 'cheats':
        want('armor', f['armor'], 200)
        want('armortype', f['armortype'], 2)
        for n in NAMES['owned']:
            want(n, f['owned.' + n], 1)
        for n in NAMES['cards']:
            want(n, f['cards.' + n], 1)
        for n in NAMES['ammo']:
            want('ammo %s = max' % n, f['ammo.' + n], f['maxammo.' + n])
        mx = [f['maxammo.' + n] for n in NAMES['ammo']]
        if mx not in ([200, 50, 300, 50], [400, 100, 600, 100]):
            errs.append('maxammo %r' % mx)
        want('backpack (1 when the max ammo is doubled)', f['backpack'], 1 if mx[0] == 400 else 0)
        want('cheats & 2 (god mode)', f['cheats'] & 2, 2)
        for n in ('invulnerability', 'strength', 'invisibility'):
            want(n, f['powers.' + n], 0)
        for n in ('ironfeet', 'infrared'):
            v = f['powers.' + n]
            if not (v == -1 or 0 < v <= {'ironfeet': 2100, 'infrared': 4200}[n]):
                errs.append('%s = %d' % (n, v))
        if f['powers.allmap'] not in (1, -1):
            errs.append('allmap = %d' % f['powers.allmap'])
    return errs


def field_map(info, players, n=1):
    """(name, offset, width) of skill, player N's record fields and body health."""
    out = [('skill', info['skill_at'], 1)]
    p = [q for q in players if q['index'] == n - 1][0]
    for k, (o, _) in p['fields'].items():
        out.append((k, o, 4))
    if p['body']:
        out.append(('body.health', p['body']['health'][0], 4))
    return out


def value(d, o, w):
    if o + w > len(d):
        return None
    return d[o] if w == 1 else s32(d, o)


def arg_after(argv, opt):
    return argv[argv.index(opt) + 1] if opt in argv else None


def main(argv):
    path = argv[1]
    if '--fields' in argv or '--trailer' in argv:
        d = open(path, 'rb').read()
        lay = arg_after(argv, '--layout') or path
        _, info, players = walk(lay)
        if '--trailer' in argv:
            sys.stdout.buffer.write(d[info['end_marker'] + 1:])
            return 0
        n = int(arg_after(argv, '--player') or 1)
        if n - 1 not in [q['index'] for q in players]:
            raise Bad('no player %d in the game' % n)
        for name, o, w in field_map(info, players, n):
            v = value(d, o, w)
            print(name, o, w, '-' if v is None else v)
        if not [q for q in players if q['index'] == n - 1][0]['body']:
            print('body.health - 4 -')
        t = d[info['end_marker'] + 1:]
        print('trailer', info['end_marker'] + 1, len(t), hashlib.sha256(t).hexdigest())
        return 0
    if '--put' in argv:
        i = argv.index('--put')
        out = argv[i + 1]
        d, info, players = walk(path)
        where = dict((n, (o, w)) for n, o, w in field_map(info, players))
        b = bytearray(d)
        for a in argv[i + 2:]:
            name, v = a.split('=')
            o, w = where[name]
            if w == 1:
                b[o] = int(v)
            else:
                struct.pack_into('<i', b, o, int(v))
        open(out, 'wb').write(b)
        return 0
    if '--changed-from' in argv:
        d = open(path, 'rb').read()
        orig = arg_after(argv, '--changed-from')
        o_d, info, players = walk(orig)
        owner = {}
        for name, o, w in field_map(info, players):
            for i in range(o, o + w):
                owner[i] = name
        seen = []
        run = None
        for i in range(min(len(d), len(o_d))):
            if d[i] == o_d[i]:
                continue
            name = owner.get(i)
            if name is None:
                if run and run[0] + run[1] == i:
                    run[1] += 1
                else:
                    run = [i, 1]
                    seen.append(run)
            elif name not in [x for x in seen if isinstance(x, str)]:
                seen.append(name)
        for x in seen:
            if isinstance(x, str):
                print(x, dict((n, o) for n, o, _ in field_map(info, players))[x])
            else:
                print('outside', x[0], x[1])
        if len(d) != len(o_d):
            print('size', len(o_d), len(d))
        return 0
    d, info, players = walk(path)
    if '--sector' in argv:
        n = int(arg_after(argv, '--sector'))
        # Vanilla: 14-byte records, floor and ceiling as 16-bit map units;
        # Woof!: 18-byte records, floor and ceiling as 32-bit fixed point.
        sizes = {'vanilla': (14, False), 'woof': (18, True)}
        # DSDA-Doom 0.27 to 0.29 (P_ArchiveWorld): 78-byte records, floor and
        # ceiling as 32-bit fixed point, right after the player records.
        for fam in LATER_DSDA:
            sizes[fam] = (78, True)
        size, fixed = sizes[info['family']]
        first = info['records_end']
        at = (first if info['family'] in LATER_DSDA else align4(first)) + size * n
        if at + size > info['end_marker']:
            raise Bad('sector %d past the end marker' % n)
        if fixed:
            print('%g %g' % (s32(d, at) / 65536.0, s32(d, at + 4) / 65536.0))
        else:
            print('%d %d' % struct.unpack_from('<hh', d, at))
        return 0
    if '--body' in argv:
        b = players[0]['body']
        print(' '.join('%g' % (b[k][1] / 65536.0) for k in ('x', 'y', 'z', 'floorz')))
        return 0
    if '--set-body' in argv:
        i = argv.index('--set-body')
        b = bytearray(d)
        for a in argv[i + 2:]:
            name, v = a.split('=')
            struct.pack_into('<i', b, players[0]['body'][name][0], int(round(float(v) * 65536)))
        open(argv[i + 1], 'wb').write(b)
        return 0
    if '--get-health' in argv:
        p = players[0]
        print(p['fields']['health'][1], p['body']['health'][1])
        return 0
    if '--set-health' in argv:
        i = argv.index('--set-health')
        n, out = int(argv[i + 1]), argv[i + 2]
        p = players[0]
        b = bytearray(d)
        struct.pack_into('<i', b, p['fields']['health'][0], n)
        struct.pack_into('<i', b, p['body']['health'][0], n)
        open(out, 'wb').write(b)
        print('health %d written at %d (record) and %d (body)' % (n, p['fields']['health'][0], p['body']['health'][0]))
        return 0
    print('file %s: %d bytes, family %s' % (path, info['size'], info['family']))
    for k in ('description', 'version_text', 'saveversion', 'complevel_at', 'complevel', 'compatibility',
              'checksum', 'wads', 'skill', 'episode', 'map', 'playeringame', 'playeringame_at', 'idmusnum',
              'options_at', 'leveltime_at', 'leveltime', 'totalleveltimes', 'logictic', 'basetic', 'records_end'):
        if k in info:
            print('  %-16s %r' % (k, info[k]))
    for p in players:
        print('  player %d: record at %d' % (p['index'] + 1, p['record']))
        for k, (o, v) in p['fields'].items():
            print('    %-22s @%-6d %d' % (k, o, v))
        print('    map objects naming player %d (start, class byte at): %r' % (p['index'] + 1, p['bodies']))
        if p['body']:
            print('    body (the last one) at %d:' % p['bodies'][-1][0])
            for k, (o, v) in p['body'].items():
                extra = ''
                if k in ('x', 'y', 'z', 'radius'):
                    extra = ' (%g)' % (v / 65536.0)
                if k == 'angle':
                    extra = ' (%#010x, %.1f deg)' % (v, v * 360.0 / 2**32)
                if k == 'flags':
                    extra = ' (%#x)' % v
                print('      %-8s @%-6d %d%s' % (k, o, v, extra))
    t = info['trailer']
    print('  end marker at %d (%#04x); %d bytes after it' % (info['end_marker'], d[info['end_marker']], len(t)))
    if t:
        if info['family'] == 'woof':
            print('    totalleveltimes %d, musinfo %r, extrakills %d, then %r + %d bytes' % (
                s32(t, 0), t[4:12], s32(t, 12), t[16:30], len(t) - 30))
        else:
            print('    ' + repr(t.decode('latin-1')))
    rc = 0
    if '--expect' in argv:
        mode = argv[argv.index('--expect') + 1]
        errs = check(info, players, mode)
        for e in errs:
            print('  CHECK FAILED: ' + e)
        print('  expectations (%s): %s' % (mode, 'hold' if not errs else '%d failed' % len(errs)))
        rc = 1 if errs else 0
    return rc


if __name__ == '__main__':
    try:
        sys.exit(main(sys.argv))
    except Bad as e:
        print('savewalk: %s: %s' % (sys.argv[1], e), file=sys.stderr)
        sys.exit(1)
