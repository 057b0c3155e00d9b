"""Reader for X11 PCF bitmap fonts (the .pcf or .pcf.gz files of xfonts-base).

Only what the glyph drafts need: properties, metrics, bitmaps and the
encoding table. A glyph comes back as rows of 0/1 with its metrics.
"""
import gzip
import struct

PCF_PROPERTIES = 1 << 0
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5

PCF_COMPRESSED_METRICS = 0x100
PCF_BYTE_MASK = 1 << 2
PCF_BIT_MASK = 1 << 3


def _order(fmt):
    return '>' if fmt & PCF_BYTE_MASK else '<'


class Glyph:
    def __init__(self, lsb, width, ascent, descent, rows):
        self.lsb = lsb          # left bearing of the ink
        self.width = width      # advance of the cell
        self.ascent = ascent    # ink rows above the baseline
        self.descent = descent  # ink rows below it
        self.rows = rows        # ascent + descent lists of 0/1


class PcfFont:
    def __init__(self, path):
        opener = gzip.open if path.endswith('.gz') else open
        with opener(path, 'rb') as f:
            self._data = f.read()
        if self._data[:4] != b'\x01fcp':
            raise ValueError('%s is not a PCF font' % path)
        count, = struct.unpack('<I', self._data[4:8])
        self._tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack('<IIII', self._data[8 + 16 * i:24 + 16 * i])
            self._tables[kind] = (fmt, size, offset)
        self.properties = self._read_properties()
        metrics = self._read_metrics()
        bitmaps = self._read_bitmaps(metrics)
        self.glyphs = {}
        for code, index in self._read_encodings():
            lsb, rsb, width, ascent, descent = metrics[index]
            self.glyphs[code] = Glyph(lsb, width, ascent, descent, bitmaps[index])
        cells = [g for c, g in self.glyphs.items() if 0x20 <= c < 0x100]
        self.ascent = max(g.ascent for g in cells)
        self.descent = max(g.descent for g in cells)

    def _table(self, kind):
        fmt, _size, offset = self._tables[kind]
        real, = struct.unpack('<I', self._data[offset:offset + 4])
        return real, offset + 4

    def _read_properties(self):
        fmt, o = self._table(PCF_PROPERTIES)
        e = _order(fmt)
        n, = struct.unpack(e + 'I', self._data[o:o + 4])
        o += 4
        raw = []
        for _ in range(n):
            name, is_string, value = struct.unpack(e + 'IBI', self._data[o:o + 9])
            o += 9
            raw.append((name, is_string, value))
        if n & 3:
            o += 4 - (n & 3)
        size, = struct.unpack(e + 'I', self._data[o:o + 4])
        o += 4
        strings = self._data[o:o + size]

        def text(at):
            return strings[at:strings.index(b'\0', at)].decode('latin-1')

        return {text(name): (text(value) if is_string else value) for name, is_string, value in raw}

    def _read_metrics(self):
        fmt, o = self._table(PCF_METRICS)
        e = _order(fmt)
        out = []
        if fmt & PCF_COMPRESSED_METRICS:
            n, = struct.unpack(e + 'H', self._data[o:o + 2])
            o += 2
            for _ in range(n):
                out.append(tuple(b - 0x80 for b in self._data[o:o + 5]))
                o += 5
        else:
            n, = struct.unpack(e + 'I', self._data[o:o + 4])
            o += 4
            for _ in range(n):
                out.append(struct.unpack(e + 'hhhhh', self._data[o:o + 10]))
                o += 12
        return out

    def _read_bitmaps(self, metrics):
        fmt, o = self._table(PCF_BITMAPS)
        e = _order(fmt)
        n, = struct.unpack(e + 'I', self._data[o:o + 4])
        o += 4
        offsets = struct.unpack(e + '%dI' % n, self._data[o:o + 4 * n])
        o += 4 * n
        sizes = struct.unpack(e + '4I', self._data[o:o + 16])
        o += 16
        bits = self._data[o:o + sizes[fmt & 3]]
        pad = 1 << (fmt & 3)
        msb_first = bool(fmt & PCF_BIT_MASK)
        out = []
        for i in range(n):
            lsb, rsb, _w, ascent, descent = metrics[i]
            ink = rsb - lsb
            stride = ((ink + 7) // 8 + pad - 1) // pad * pad
            rows = []
            for y in range(ascent + descent):
                start = offsets[i] + y * stride
                row = []
                for x in range(ink):
                    byte = bits[start + x // 8]
                    row.append((byte >> (7 - x % 8)) & 1 if msb_first else (byte >> (x % 8)) & 1)
                rows.append(row)
            out.append(rows)
        return out

    def _read_encodings(self):
        fmt, o = self._table(PCF_BDF_ENCODINGS)
        e = _order(fmt)
        min_col, max_col, min_row, max_row, _default = struct.unpack(e + '5H', self._data[o:o + 10])
        o += 10
        cols = max_col - min_col + 1
        n = cols * (max_row - min_row + 1)
        index = struct.unpack(e + '%dH' % n, self._data[o:o + 2 * n])
        for r in range(min_row, max_row + 1):
            for c in range(min_col, max_col + 1):
                i = index[(r - min_row) * cols + (c - min_col)]
                if i != 0xFFFF:
                    yield (r << 8) | c, i

    def cell(self, code):
        """The glyph on the font's whole cell: rows from the top of the cell
        (ascent rows above the baseline, descent below), columns from the
        cell's left edge, each a list of 0/1. None if the font lacks it."""
        g = self.glyphs.get(code)
        if g is None:
            return None
        height = self.ascent + self.descent
        width = max(g.width, g.lsb + (len(g.rows[0]) if g.rows else 0))
        out = [[0] * width for _ in range(height)]
        for y, row in enumerate(g.rows):
            yy = self.ascent - g.ascent + y
            for x, bit in enumerate(row):
                xx = g.lsb + x
                if bit and 0 <= yy < height and 0 <= xx < width:
                    out[yy][xx] = 1
        return out
