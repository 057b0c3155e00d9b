#!/usr/bin/env python3
"""Drafts the glyph source files (../glyphs/*.txt) from the misc-fixed fonts.

A one-off helper, kept for whoever redraws a set: the committed text files
are the source of the character sets, and the build never runs this script.
Running it again overwrites every file in the glyphs folder, including hand
edits made there since; edits meant to last belong in the hand-drawn glyphs
below (SET1, FACE_6X10, FACE_6X12).

The fonts live where Debian's xfonts-base installs them (the default of
--fonts).

    python3 draft_glyphs.py [--fonts /usr/share/fonts/X11/misc] [--out ../glyphs]

The fonts are the misc-fixed fonts of Debian's xfonts-base package, which
are in the public domain ("Public domain font. Share and enjoy.").

How a set is drafted from a font: the font's rows are split into zones
(above the capitals, capital-to-x-height, x-height, below the baseline),
each zone is squeezed or stretched to the set's own zone heights by
dropping or repeating the rows that change the picture least, and the
result is placed with the capital line on the table's first row. Glyphs
that still overflow the table (accented capitals, descenders in a table
without descender rows) are fitted: lower-case letters are raised and
squeezed, capitals squeezed, other signs moved up. Columns are trimmed to
the ink, and a glyph wider than the table's cell loses its least needed
columns.
"""
import argparse
import os
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pcf_font import PcfFont  # noqa: E402

# ---------------------------------------------------------------------------
# The character layout shared by every main table: codes 0x20-0x7F are
# ASCII, 0x80-0xD9 the extended Latin characters. Tables of 162 glyphs end
# at 0xC1, tables of 186 glyphs at 0xD9, set 1 at 0x60.

EXTENDED = (
    'ÇüéâäàåçêëèïîìÄÅ'      # 0x80-0x8F
    'ÉæÆôöòûùÿÖÜ¢£¥€ƒ'      # 0x90-0x9F
    'áíóúñÑªº¿°¡\0Øø«»'     # 0xA0-0xAF (0xAB: the blank of one column)
    'ßµ±§©®ÀÁÂÈÊËÍÓÔÚ'      # 0xB0-0xBF
    'ãõÃÕÌÎÏÒÙÛÝýÐðÞþ'      # 0xC0-0xCF
    '½¼¾²³×÷¶·¬'            # 0xD0-0xD9
)
assert len(EXTENDED) == 0xDA - 0x80

SPACE, TILDE, THIN_BLANK, BLOCK = 0x20, 0x7E, 0xAB, 0x7F


def character(code):
    """(unicode character or None, name) of a table code."""
    if code == SPACE:
        return None, 'SPACE (never drawn)'
    if code == TILDE:
        return None, 'TILDE, taken by the signs as a blank (never drawn)'
    if code == THIN_BLANK:
        return None, 'BLANK OF ONE COLUMN (never drawn)'
    if code == BLOCK:
        return '\u2588', 'FULL BLOCK'
    ch = chr(code) if code < 0x80 else EXTENDED[code - 0x80]
    return ch, unicodedata.name(ch)


# ---------------------------------------------------------------------------
# Bitmap helpers. A glyph is a list of rows, each a list of 0/1.

def blank(width):
    return [0] * width


def hamming(a, b):
    return sum(x != y for x, y in zip(a, b))


def row_at(g, i, width):
    return g[i] if 0 <= i < len(g) else blank(width)


def width_of(g):
    return len(g[0]) if g else 0


def horizontal_ink(row, stem):
    """Dots of a row that belong to horizontal strokes (runs longer than a stem)."""
    total, run = 0, 0
    for bit in row + [0]:
        if bit:
            run += 1
        else:
            total += max(0, run - stem)
            run = 0
    return total


def squeeze(g, start, end, n, gaps_first=False):
    """Drops n rows from g[start:end], each time the row most like a
    neighbour; with gaps_first, blank rows between two parts of the glyph
    (an accent and its letter) go before any other."""
    g = [r[:] for r in g]
    w = width_of(g)
    for _ in range(n):
        centre = (start + end - 1) / 2
        best = None
        for r in range(start, end):
            above, below = row_at(g, r - 1, w), row_at(g, r + 1, w)
            cost = min(hamming(g[r], above), hamming(g[r], below))
            if not any(g[r]) and any(above) and any(below):
                cost = -1 if gaps_first else 0.3 * cost
            key = (cost, abs(r - centre), r)
            if best is None or key < best:
                best = key
        del g[best[2]]
        end -= 1
    return g


def stretch(g, start, end, n, stem):
    """Adds n rows to g[start:end] by repeating rows: first the rows of
    vertical strokes, never the same row twice while another will do."""
    w = width_of(g)
    times = {r: 1 for r in range(start, end)}
    centre = (start + end - 1) / 2

    def cost(r):
        row = g[r]
        if not any(row):
            base = 0.2
        elif row == row_at(g, r - 1, w) or row == row_at(g, r + 1, w):
            base = 0.5
        else:
            h = horizontal_ink(row, stem)
            base = 1.0 + 2.0 * h
        return base + 2.5 * (times[r] - 1)

    for _ in range(n):
        r = min(range(start, end), key=lambda r: (cost(r), abs(r - centre), r))
        times[r] += 1
    out = g[:start]
    for r in range(start, end):
        out.extend([g[r][:] for _ in range(times[r])])
    out.extend(g[end:])
    return out


def resize_zone(g, start, end, size, stem):
    n = end - start
    if size < n:
        return squeeze(g, start, end, n - size)
    if size > n:
        return stretch(g, start, end, size - n, stem)
    return g


def transpose(g):
    return [list(col) for col in zip(*g)] if g else []


def trim_columns(g):
    cols = [x for x in range(width_of(g)) if any(r[x] for r in g)]
    if not cols:
        return None
    return [r[cols[0]:cols[-1] + 1] for r in g]


def narrow(g, max_width):
    """Drops the columns that change the picture least until the glyph fits."""
    if width_of(g) <= max_width:
        return g
    t = transpose(g)
    t = squeeze(t, 1, len(t) - 1, len(t) - max_width)
    return transpose(t)


def ink_rows(g):
    rows = [y for y, r in enumerate(g) if any(r)]
    return (rows[0], rows[-1]) if rows else None


# ---------------------------------------------------------------------------
# A set drawn from a font.

class Face:
    """A font measured into zones, and the set's own zone heights."""

    def __init__(self, font, asc, x, desc, stem=1, widen=None):
        self.font = font
        self.widen = widen      # None, or the extra columns for each width
        self.overrides = {}     # table rows -> character -> hand-drawn glyph
        H = font.cell(ord('H'))
        xg = font.cell(ord('x'))
        self.cap_top, self.baseline = ink_rows(H)
        self.x_top = ink_rows(xg)[0]
        self.cell_rows = len(H)
        self.asc, self.x, self.desc = asc, x, desc
        self.stem = stem

    def draw(self, ch, box_rows, max_width):
        """The glyph of character ch on a table of box_rows rows, or None
        when the font lacks it."""
        fixed = self.overrides.get(box_rows, {}).get(ch)
        if fixed is not None:
            g = [r[:] for r in fixed]
            if self.widen:
                g = widen(g, min(self.widen.get(width_of(g), 0), max_width - width_of(g)))
            return g
        src = self.font.cell(ord(ch))
        if src is None:
            return None
        g = [r[:] for r in src]
        # Zones bottom-up, so that the indices of the upper ones hold.
        zones = [
            (self.baseline + 1, self.cell_rows, self.desc),
            (self.x_top, self.baseline + 1, self.x),
            (self.cap_top, self.x_top, self.asc),
        ]
        for start, end, size in zones:
            g = resize_zone(g, start, end, size, self.stem)
        # Box coordinates: row 0 is the capital line.
        top_pad = self.cap_top
        baseline = self.asc + self.x - 1
        g = fit(g, top_pad, baseline, box_rows, max_width, ch)
        if self.widen:
            g = widen(g, min(self.widen.get(width_of(g), 0), max_width - width_of(g)))
        return g


def widen(g, extra):
    """Adds extra columns by repeating columns in mirrored pairs (and the
    centre column for an odd count), choosing the columns that carry the
    fewest vertical strokes, so that the glyph stays symmetric."""
    if extra <= 0:
        return g
    t = transpose(g)
    w = len(t)

    def cost(c):
        col = t[c]
        if not any(col):
            return 0.2
        return 1.0 + 2.0 * horizontal_ink(col, 1)

    times = [1] * w
    symmetric = all(r == r[::-1] for r in g)
    if symmetric:
        if extra % 2 and w % 2:
            times[w // 2] += 1
            extra -= 1
        pairs = [(c, w - 1 - c) for c in range(w // 2)]
        while extra >= 2 and pairs:
            a, b = min(pairs, key=lambda p: (cost(p[0]) + cost(p[1]) + 2.5 * (times[p[0]] - 1), -p[0]))
            times[a] += 1
            times[b] += 1
            extra -= 2
    # An asymmetric glyph (and what a symmetric one has left) grows in its
    # inner columns, where its horizontal strokes run.
    inner = list(range(1, w - 1)) or list(range(w))
    for _ in range(extra):
        c = min(inner, key=lambda c: (cost(c) + 2.5 * (times[c] - 1), abs(c - (w - 1) / 2), c))
        times[c] += 1
    out = []
    for c in range(w):
        out.extend([t[c][:] for _ in range(times[c])])
    return transpose(out)


def fit(g, top_pad, baseline, box_rows, max_width, ch):
    """Places g (whose capital line is row top_pad) on a table of box_rows
    rows and fits what overflows."""
    w = width_of(g)
    ink = ink_rows(g)
    if ink is None:
        return [blank(1) for _ in range(box_rows)]
    top, bottom = ink[0] - top_pad, ink[1] - top_pad      # box rows of the ink
    body = [r[:] for r in g[ink[0]:ink[1] + 1]]
    base = baseline - top                                  # baseline inside body
    category = unicodedata.category(ch)
    if bottom > box_rows - 1:
        over = bottom - (box_rows - 1)
        if category == 'Ll':
            raise_by = min(over // 2, top)
        elif category.startswith('L'):
            raise_by = 0
        else:
            raise_by = min(over, top)
        cut = over - raise_by
        body = squeeze(body, 0, len(body), cut)
        top -= raise_by
        bottom = top + len(body) - 1
    if top < 0:
        # Squeeze above the baseline only, so the letter keeps standing on it.
        cut = -top
        end = max(1, min(len(body), base + 1))
        body = squeeze(body, 0, end, min(cut, end - 1), gaps_first=True)
        top = 0
        bottom = top + len(body) - 1
        if bottom > box_rows - 1:
            body = squeeze(body, 0, len(body), bottom - (box_rows - 1))
    out = [blank(w) for _ in range(box_rows)]
    for i, r in enumerate(body):
        if 0 <= top + i < box_rows:
            out[top + i] = r
    out = trim_columns(out)
    return narrow(out, max_width)


def bold_outward(g, max_width):
    """A heavier glyph for a face of one-dot strokes: every dot left of the
    centre also lights its left neighbour, every dot right of it its right
    neighbour. The strokes grow away from the middle, so the counters of M
    and W stay open where a plain second stroke would fill them."""
    w = width_of(g)
    mid = (w - 1) / 2
    out = []
    for r in g:
        def at(x):
            return r[x] if 0 <= x < w else 0
        row = [0] * (w + 2)
        for x, bit in enumerate(r):
            if not bit:
                continue
            row[x + 1] = 1
            # A stroke does not grow into the gap before the next stroke.
            if x < mid and not (at(x - 1) == 0 and at(x - 2) == 1):
                row[x] = 1
            elif x > mid and not (at(x + 1) == 0 and at(x + 2) == 1):
                row[x + 2] = 1
        out.append(row)
    return narrow(trim_columns(out), max_width)


def bold_outer(g, max_width):
    """A heavier glyph: its leftmost and rightmost dots doubled outwards,
    which keeps the counters of M and W open where a plain second stroke
    would fill them."""
    out = []
    for r in g:
        out.append([r[0]] + r + [r[-1]])
    return narrow(out, max_width)


def parse_rows(text):
    rows = [line.strip() for line in text.strip().splitlines()]
    return [[1 if c == '#' else 0 for c in row] for row in rows]


# ---------------------------------------------------------------------------
# Hand-drawn glyphs: all of set 1, and corrections to the drafts.

SET1 = {}
_SET1_TEXT = r"""
! # # # . #
" #.# #.# ... ... ...
# .#.#. ##### .#.#. ##### .#.#.
$ .#### #.#.. .###. ..#.# ####.
% ##..# ##.#. ..#.. .#.## #..##
& .##.. #..#. .##.# #..#. .##.#
' # # . . .
( .# #. #. #. .#
) #. .# .# .# #.
* #.#.# .###. ##### .###. #.#.#
+ ..#.. ..#.. ##### ..#.. ..#..
, .. .. .. .# #.
- ... ... ### ... ...
. . . . . #
/ ....# ...#. ..#.. .#... #....
0 .###. #..## #.#.# ##..# .###.
1 .#. ##. .#. .#. ###
2 ###. ...# .##. #... ####
3 ###. ...# .##. ...# ###.
4 #..# #..# #### ...# ...#
5 #### #... ###. ...# ###.
6 .##. #... ###. #..# .##.
7 #### ...# ..#. .#.. .#..
8 .##. #..# .##. #..# .##.
9 .##. #..# .### ...# .##.
: . # . # .
; .. .# .. .# #.
< ..# .#. #.. .#. ..#
= ... ### ... ### ...
> #.. .#. ..# .#. #..
? ###. ...# .##. .... .#..
@ .###. #.### #.#.# #.##. .###.
A .###. #...# ##### #...# #...#
B ####. #...# ####. #...# ####.
C .#### #.... #.... #.... .####
D ####. #...# #...# #...# ####.
E #### #... ###. #... ####
F #### #... ###. #... #...
G .#### #.... #..## #...# .###.
H #...# #...# ##### #...# #...#
I ### .#. .#. .#. ###
J ...# ...# ...# #..# .##.
K #..# #.#. ##.. #.#. #..#
L #... #... #... #... ####
M #...# ##.## #.#.# #...# #...#
N #...# ##..# #.#.# #..## #...#
O .###. #...# #...# #...# .###.
P ####. #...# ####. #.... #....
Q .###. #...# #.#.# #..#. .##.#
R ####. #...# ####. #..#. #...#
S .#### #.... .###. ....# ####.
T ##### ..#.. ..#.. ..#.. ..#..
U #...# #...# #...# #...# .###.
V #...# #...# .#.#. .#.#. ..#..
W #...# #...# #.#.# ##.## #...#
X #...# .#.#. ..#.. .#.#. #...#
Y #...# .#.#. ..#.. ..#.. ..#..
Z ##### ...#. ..#.. .#... #####
[ ## #. #. #. ##
\ #.... .#... ..#.. ...#. ....#
] ## .# .# .# ##
^ .#. #.# ... ... ...
_ .... .... .... .... ####
` #. .# .. .. ..
"""
for _line in _SET1_TEXT.strip().splitlines():
    _key, *_rows = _line.split()
    SET1[ord(_key)] = [[1 if c == '#' else 0 for c in r] for r in _rows]
SET1[SPACE] = [blank(3) for _ in range(5)]
assert len(SET1) == 0x61 - 0x20, len(SET1)

# Set 2's capital A and small i, exactly as the signs draw them.
SET2_FIXED = {
    ord('A'): parse_rows('..#.. .#.#. #...# #...# ##### #...# #...#'.replace(' ', '\n')),
    ord('i'): parse_rows('.#. ... ##. .#. .#. .#. ###'.replace(' ', '\n')),
}


# Corrections to the drafts of the small faces, by table height.

def glyph_text(text):
    return [[1 if c == '#' else 0 for c in row] for row in text.split()]


def with_blank_row(g):
    return g + [blank(width_of(g))]


_FACE_6X10_7 = {
    'g': '..... .#### #...# #...# .#### ....# .###.',
    # The font's round dots (a plus of five pixels) read as crosses in LEDs:
    # square dots of two by two.
    '.': '.. .. .. .. .. ## ##',
    ':': '.. ## ## .. .. ## ##',
    ';': '... .## .## ... .## .#. #..',
    '{': '..## .#.. .#.. #... .#.. .#.. ..##',
    '}': '##.. ..#. ..#. ...# ..#. ..#. ##..',
    '\u00e5': '..#.. .#.#. ..#.. .#### #...# #...# .####',    # a with ring
    '\u00c5': '..#.. .#.#. ..#.. .#.#. #...# ##### #...#',    # A with ring
}
FACE_6X10 = {
    7: {ch: glyph_text(t) for ch, t in _FACE_6X10_7.items()},
    8: {ch: with_blank_row(glyph_text(t)) for ch, t in _FACE_6X10_7.items() if ch != 'g'},
}
FACE_6X10[8]['g'] = glyph_text('..... ..... .#### #...# #...# .#### ....# .###.')

# Square dots for the narrow fifteen- and sixteen-row sets, whose font draws
# them as crosses; the baseline is the table's last row.
def _dots(rows, marks):
    g = [['.', '.'] for _ in range(rows)]
    for r in marks:
        g[r] = ['#', '#']
    return [[1 if c == '#' else 0 for c in row] for row in g]


NARROW_DOTS = {
    15: {'.': _dots(15, (13, 14)), ':': _dots(15, (5, 6, 13, 14)),
         ';': _dots(15, (4, 5)) [:10] + glyph_text('## .# .# .# #.')},
    16: {'.': _dots(16, (14, 15)), ':': _dots(16, (6, 7, 14, 15))},
}

_FACE_6X12_7 = {
    '\u00aa': '.##. ...# .### #..# .### .... ####',     # feminine ordinal
    '\u00ba': '.##. #..# #..# #..# .##. .... ####',     # masculine ordinal
    '\u00b0': '.#. #.# .#. ... ... ... ...',            # degree
    '\u00e5': _FACE_6X10_7['\u00e5'],
    '\u00c5': _FACE_6X10_7['\u00c5'],
}
FACE_6X12 = {
    7: {ch: glyph_text(t) for ch, t in _FACE_6X12_7.items()},
    8: {ch: with_blank_row(glyph_text(t)) for ch, t in _FACE_6X12_7.items()},
}


# Corrections by code for the sets whose drafts read as other characters:
# braces that came out as parentheses, a circumflex without its apex,
# copyright and registered signs whose ring held a bar, and a c cedilla
# that looked like an s.
_MARKS_ALT_7 = {
    0x5E: '..#.. .#.#. #...# ..... ..... ..... .....',    # circumflex, with its apex
    0x7B: '..## .#.. .#.. #... .#.. .#.. ..##',
    0x7D: '##.. ..#. ..#. ...# ..#. ..#. ##..',
}
_SIGNS_NARROW_7 = {
    0xB4: '.###. #...# #.#.# ##..# #.#.# #...# .###.',    # copyright sign
    0xB5: '.###. #...# ###.# ##..# ##..# #...# .###.',    # registered sign
}
_SIGNS_WIDE_7 = {
    0xB4: '.#####. #.....# #..##.# #.#...# #..##.# #.....# .#####.',
    0xB5: '.#####. #.....# #.##..# #.#.#.# #.##..# #.#.#.# .#####.',
}
_C_CEDILLA_7 = '..... .###. #...# #.... .###. ..#.. .#...'
_C_CEDILLA_8 = '..... ..... .###. #...# #.... .###. ..#.. .#...'
FIXES_WIDE_7 = {code: glyph_text(t) for code, t in _SIGNS_WIDE_7.items()}
FIXES_WIDE_8 = {code: with_blank_row(g) for code, g in FIXES_WIDE_7.items()}
FIXES_ALT_7 = {code: glyph_text(t) for code, t in {**_MARKS_ALT_7, **_SIGNS_NARROW_7}.items()}
FIXES_ALT_7[0x87] = glyph_text(_C_CEDILLA_7)
FIXES_ALT_8 = {code: with_blank_row(g) for code, g in FIXES_ALT_7.items()}
FIXES_ALT_8[0x87] = glyph_text(_C_CEDILLA_8)


# ---------------------------------------------------------------------------
# The sets.

class SetSpec:
    def __init__(self, number, title, source, rows, count, fixed, gap, bpr, space,
                 face=None, descender_rows=None, double=None, overrides=None):
        self.number, self.title, self.source = number, title, source
        self.rows, self.count, self.fixed, self.gap, self.bpr = rows, count, fixed, gap, bpr
        self.space = space
        self.face = face
        self.descender_rows = descender_rows    # rows of the descender table, or None
        self.double = double                    # (fixed width, gap, how) or None
        self.overrides = overrides or {}


def main_glyph(spec, code, cache):
    ch, _name = character(code)
    if code in (SPACE, TILDE):
        return [blank(spec.space) for _ in range(spec.rows)]
    if code == THIN_BLANK:
        return [blank(1) for _ in range(spec.rows)]
    if code in spec.overrides:
        return spec.overrides[code]
    if code == BLOCK:
        h = cache.get(ord('H')) or main_glyph(spec, ord('H'), cache)
        ink = ink_rows(h)
        return [[1] * width_of(h) if ink[0] <= y <= ink[1] else blank(width_of(h))
                for y in range(spec.rows)]
    g = spec.face.draw(ch, spec.rows, spec.fixed)
    if g is None:
        raise SystemExit('set %d: the source font lacks %s (0x%02X)' % (spec.number, ch, code))
    return g


def write_table(path, header_lines, table_id, rows, bpr, fixed, gap, glyphs):
    """glyphs: list of (code, rows) in table order."""
    out = []
    for line in header_lines:
        out.append('; ' + line if line else ';')
    out.append('')
    out.append('table %d' % table_id)
    out.append('glyphs %d' % len(glyphs))
    out.append('bytes-per-row %d' % bpr)
    out.append('rows %d' % rows)
    out.append('fixed-width %d' % fixed)
    out.append('gap %d' % gap)
    for code, g in glyphs:
        ch, name = character(code)
        assert len(g) == rows, (table_id, code, len(g))
        assert 1 <= width_of(g) <= min(fixed, 8 * bpr), (table_id, code, width_of(g))
        out.append('')
        out.append('char 0x%02X %s %s' % (code, ch if ch else '-', name))
        for r in g:
            out.append(''.join('#' if b else '.' for b in r))
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


FORMAT_NOTE = [
    '',
    'Each glyph is a line "char <code> <character> <name>" and then one line',
    "per row, top to bottom: '#' is a dot, '.' no dot. The length of the rows",
    'is the glyph\'s width. Lines starting with ";" are comments.',
]

DESCENDER_CODES = [ord(c) for c in 'gjpqy,']
DOUBLE_CODES = [ord(c) for c in 'MmWw']


def build(spec, out_dir, fonts):
    cache = {}
    last = 0x20 + spec.count
    for code in range(0x20, last):
        cache[code] = main_glyph(spec, code, cache)
    if spec.number == 2:
        for code, g in SET2_FIXED.items():
            assert cache[code] == g, 'set 2 %s drafts differently:\n%s' % (
                chr(code), '\n'.join(''.join('#' if b else '.' for b in r) for r in cache[code]))
    name = 'set%02d' % spec.number
    lines = ['Set %d, main table (resource %d): %s.' % (spec.number, 256 + spec.number, spec.title),
             'Characters 0x20-0x%02X in code order.' % (last - 1),
             ('Drafted from %s.' % spec.source) if spec.face else 'Drawn by hand.'] + FORMAT_NOTE
    write_table(os.path.join(out_dir, name + '_main.txt'), lines, 256 + spec.number,
                spec.rows, spec.bpr, spec.fixed, spec.gap, [(c, cache[c]) for c in range(0x20, last)])

    if spec.descender_rows:
        glyphs = []
        for code in DESCENDER_CODES:
            g = spec.face.draw(chr(code), spec.descender_rows, spec.fixed)
            glyphs.append((code, g))
        lines = ['Set %d, descender table (resource %d): g j p q y and the comma with' % (spec.number, 768 + spec.number),
                 'true descenders. Their first %d rows line up with the main table\'s rows;' % spec.rows,
                 'the last %d hang below its bottom row.' % (spec.descender_rows - spec.rows),
                 'Drafted from %s.' % spec.source] + FORMAT_NOTE
        write_table(os.path.join(out_dir, name + '_descenders.txt'), lines, 768 + spec.number,
                    spec.descender_rows, spec.bpr, spec.fixed, spec.gap, glyphs)

    if spec.double:
        fixed, gap, how = spec.double
        glyphs = []
        for code in DOUBLE_CODES:
            if code in spec.overrides.get('double', {}):
                g = spec.overrides['double'][code]
            elif how == 'outer':
                g = bold_outer(cache[code], fixed)
            elif how == 'outward':
                g = bold_outward(cache[code], fixed)
            else:   # the set whose bold glyphs, widened by one column, serve here
                g = widen(bold_outward(how[code], fixed), 1)
            glyphs.append((code, g))
        if how == 'outer':
            source = 'the main table\'s M, m, W and w, their outer strokes doubled'
        elif how == 'outward':
            source = 'the main table\'s M, m, W and w, their strokes grown outwards'
        else:
            source = 'set 2\'s M, m, W and w, their strokes grown outwards and one column wider'
        lines = ['Set %d, double-stroke table (resource %d): M m W w as they are drawn' % (spec.number, 512 + spec.number),
                 'when double stroke is on, in place of drawing the main glyph twice.',
                 'Drafted from %s.' % source] + FORMAT_NOTE
        write_table(os.path.join(out_dir, name + '_double.txt'), lines, 512 + spec.number,
                    spec.rows, spec.bpr, fixed, gap, glyphs)
    return cache


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument('--fonts', default='/usr/share/fonts/X11/misc')
    ap.add_argument('--out', default=os.path.join(here, '..', 'glyphs'))
    args = ap.parse_args()

    def font(name):
        f = PcfFont(os.path.join(args.fonts, name + '.pcf.gz'))
        f.name = name
        return f

    f6x10, f6x12 = font('6x10'), font('6x12')
    f9x15, f7x14, f10x20 = font('9x15'), font('7x14'), font('10x20')

    def face(f, asc, x, desc, stem=1):
        fc = Face(f, asc, x, desc, stem)
        fc.name = f.name
        return fc

    std7 = face(f6x10, 2, 5, 2)
    std7.overrides = FACE_6X10
    alt7 = face(f6x12, 2, 5, 2)
    alt7.overrides = FACE_6X12
    wide7 = face(f6x10, 2, 5, 2)
    wide7.overrides = FACE_6X10
    wide7.widen = {4: 2, 5: 2}
    ten = face(f9x15, 3, 7, 3)
    narrow15 = face(f7x14, 5, 10, 3)
    narrow15.overrides = NARROW_DOTS
    narrow16 = face(f7x14, 5, 11, 3)
    narrow16.overrides = NARROW_DOTS
    wide15 = face(f10x20, 6, 9, 3, stem=2)
    wide16 = face(f10x20, 6, 10, 3, stem=2)

    def src(f):
        return 'the misc-fixed font %s of xfonts-base (public domain)' % f.name

    specs = [
        SetSpec(1, 'five-row capitals', 'nothing: drawn by hand', 5, 65, 5, 1, 1, 3, overrides=SET1),
        SetSpec(2, 'the seven-row standard set', src(f6x10), 7, 162, 5, 1, 1, 3, std7,
                descender_rows=9, double=(7, 1, 'outward')),
        SetSpec(3, 'the seven-row wide set', src(f6x10) + ', widened', 7, 186, 8, 1, 1, 4, wide7,
                descender_rows=9, double=(8, 1, 2), overrides=FIXES_WIDE_7),
        SetSpec(4, 'the seven-row alternate set', src(f6x12), 7, 162, 5, 1, 1, 3, alt7,
                overrides=FIXES_ALT_7),
        SetSpec(5, 'set 2 for eight-row displays: seven-row capitals, one row below the baseline',
                src(f6x10), 8, 162, 5, 1, 1, 3, std7),
        SetSpec(6, 'set 3 for eight-row displays: seven-row capitals, one row below the baseline',
                src(f6x10) + ', widened', 8, 162, 8, 1, 1, 4, wide7,
                overrides=FIXES_WIDE_8),
        SetSpec(7, 'set 4 for eight-row displays: seven-row capitals, one row below the baseline',
                src(f6x12), 8, 162, 5, 1, 1, 3, alt7,
                overrides=FIXES_ALT_8),
        SetSpec(8, 'the ten-row set', src(f9x15), 10, 162, 8, 1, 1, 4, ten, descender_rows=13),
        SetSpec(9, 'the fifteen-row narrow set', src(f7x14), 15, 162, 7, 2, 2, 4, narrow15,
                descender_rows=18, double=(9, 2, 'outward')),
        SetSpec(10, 'the fifteen-row wide set', src(f10x20), 15, 186, 12, 1, 2, 6, wide15,
                descender_rows=18, double=(12, 1, 'outer')),
        SetSpec(11, 'the sixteen-row narrow set', src(f7x14), 16, 162, 7, 2, 2, 4, narrow16,
                double=(9, 2, 'outward')),
        SetSpec(12, 'the sixteen-row wide set', src(f10x20), 16, 186, 12, 1, 2, 6, wide16,
                double=(12, 1, 'outer')),
    ]
    os.makedirs(args.out, exist_ok=True)
    built = {}
    for spec in specs:
        if spec.double and isinstance(spec.double[2], int):
            spec.double = spec.double[:2] + (built[spec.double[2]],)
        built[spec.number] = build(spec, args.out, font)
    print('wrote %s' % os.path.abspath(args.out))


if __name__ == '__main__':
    main()
