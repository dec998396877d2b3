#!/usr/bin/env python3
"""Draws the program's pictures: the panel face, the status icons, the program icon and the
menu pictograms. Everything is drawn from code so that the repository holds no binary art.

usage: make_art.py OUTDIR   (writes bk.bmp, the six status icons, Telvarion.ico and menu_*.bmp)

Icon sizes and their order
--------------------------
Every icon file carries 16, 20, 24, 32, 40 and 48 pixel images (the program icon 256 as well),
each drawn for its own size: stroke widths are whole pixels chosen per size, the 16 and 20
pixel images leave out detail that would only blur, and nothing is scaled from another size.

The program hands the tray a status icon loaded with LoadImageW(path, IMAGE_ICON, 0, 0,
LR_LOADFROMFILE): no size is asked, so the platform takes the size of the *first* image in the
file (the documented rule for a zero size without LR_DEFAULTSIZE; Wine does the same, which
tests/inproc/DeployedArtTest.cpp checks). That one image is all the shell gets, and it resamples
it to the tray's slot: 16 pixels at 100 % scaling, 24 at 150 %, 32 at 200 %. So the first image
decides the tray's sharpness, and the 32 pixel image comes first:
  - 200 %: 32 into 32, pixel for pixel;
  - 100 %: 32 into 16, an exact halving. The 32 pixel image keeps its edges on even pixels
    where it can, so the halved picture stays crisp;
  - 150 %: 32 into 24, the one softened case. A 48 pixel first image would make 150 % the exact
    halving and 200 % the softened one instead, and 100 % a third; 100 % and 200 % are the more
    common settings, and 32 is also the size the platform's own default icon size asks for
    at 100 %, so whichever rule picks the image, it is the same one.
The other sizes follow in rising order for anything that asks a size of its own (the shell's
notification settings, a future LoadImageW with a size). The program icon 128 follows the same
order; from the resources the platform picks the best size by itself.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

WHITE = (255, 255, 255)
RED = (200, 24, 32)

# Sizes of the status icons and of the program icon, in file order (see above).
STATUS_SIZES = (32, 16, 20, 24, 40, 48)
PROGRAM_SIZES = (32, 16, 20, 24, 40, 48, 256)

# Panel geometry, in client pixels (the panel's own code holds the same numbers).
PANEL_W, PANEL_H = 300, 305
CORNER = 50  # the region's corner ellipse is 50x50
HOT_LEFT = (242, 25, 259, 40)   # left, top, right, bottom; right and bottom are outside
HOT_RIGHT = (262, 25, 279, 40)
SPEAKER_SLIDER = (51, 96, 80, 15)  # x, y, width, height
MIC_SLIDER = (167, 96, 80, 15)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        fill = fill if len(fill) == 4 else (*fill, 255)
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c if len(c) == 4 else (*c, 255)

    def blend(self, x, y, c, cover):
        """Lays colour c over pixel (x, y) with the given coverage (0..1), straight alpha."""
        if not (0 <= x < self.w and 0 <= y < self.h) or cover <= 0:
            return
        r, g, b = c[:3]
        a = (c[3] / 255 if len(c) == 4 else 1.0) * min(cover, 1.0)
        br, bg, bb, ba = self.px[y][x]
        ba /= 255
        out = a + ba * (1 - a)
        if out <= 0:
            return
        mix = lambda s, d: (s * a + d * ba * (1 - a)) / out
        self.px[y][x] = (round(mix(r, br)), round(mix(g, bg)), round(mix(b, bb)), round(out * 255))

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def fill(self, inside, c, box=None, ss=4):
        """Paints the shape `inside(x, y)` (pixel coordinates, y down), antialiased by ss x ss
        samples per pixel, within box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        offs = [(i + 0.5) / ss for i in range(ss)]
        n = ss * ss
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = sum(1 for dy in offs for dx in offs if inside(x + dx, y + dy))
                if hits:
                    self.blend(x, y, c, hits / n)

    # shapes drawn through fill()
    def disc(self, cx, cy, r, c, ring=None):
        inside = (lambda x, y: math.hypot(x - cx, y - cy) <= r) if ring is None else \
                 (lambda x, y: r - ring <= math.hypot(x - cx, y - cy) <= r)
        self.fill(inside, c, (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))

    def line(self, x0, y0, x1, y1, c, width=1.0):
        self.fill(capsule(x0, y0, x1, y1, width), c,
                  (min(x0, x1) - width, min(y0, y1) - width, max(x0, x1) + width, max(y0, y1) + width))


# Shape predicates (pixel coordinates).
def capsule(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
    return inside


def arc(cx, cy, r, width, a0, a1):
    """A stroke along the circle (cx, cy, r) from angle a0 to a1 (degrees, y down, clockwise)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (a - a0) % 360 <= (a1 - a0) % 360
    return inside


def round_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return math.hypot(x - cx, y - cy) <= radius
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def rotated(shape, cx, cy, degrees):
    c, s = math.cos(math.radians(-degrees)), math.sin(math.radians(-degrees))
    return lambda x, y: shape(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)


# ----------------------------------------------------------------------------- file formats
def bmp24(canvas):
    """A bottom-up 24-bit BITMAPINFOHEADER file."""
    row = (canvas.w * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(canvas.h)):
        line = bytearray()
        for r, g, b, _ in canvas.px[y]:
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, canvas.w, canvas.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', 14 + len(header) + len(data), 0, 0, 54) + header + data


def png(canvas):
    """A 32-bit RGBA PNG, the form the platform takes for a 256 pixel icon image."""
    raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in canvas.px)
    chunk = lambda kind, data: struct.pack('>I', len(data)) + kind + data + \
        struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', canvas.w, canvas.h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def bmp4(canvas):
    """A bottom-up 16-colour BITMAPINFOHEADER file, for pictures of at most 16 colours: the
    same picture as bmp24 in a fraction of the bytes."""
    palette = sorted({(r, g, b) for row in canvas.px for r, g, b, _ in row})
    assert len(palette) <= 16, 'bmp4 takes at most 16 colours'
    index = {c: i for i, c in enumerate(palette)}
    row = ((canvas.w * 4 + 31) // 32) * 4
    data = bytearray()
    for y in reversed(range(canvas.h)):
        nibbles = [index[(r, g, b)] for r, g, b, _ in canvas.px[y]] + [0]
        line = bytes((nibbles[x] << 4) | (nibbles[x + 1] if x + 1 < canvas.w else 0) for x in range(0, canvas.w, 2))
        data += line + bytes(row - len(line))
    colours = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack('<IiiHHIIiiII', 40, canvas.w, canvas.h, 1, 4, 0, len(data), 2835, 2835,
                         len(palette), len(palette))
    offset = 14 + len(header) + len(colours)
    return b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + header + colours + data


def ico(canvases):
    """An .ico file with one 32-bit image per canvas, in the given order: a BMP image (alpha
    channel and AND mask) up to 48 pixels, a PNG image for 256."""
    images = []
    for c in canvases:
        if c.w >= 256:
            images.append((c, png(c)))
            continue
        xor = bytearray()
        for y in reversed(range(c.h)):
            for r, g, b, a in c.px[y]:
                xor += bytes((b, g, r, a))
        mask_row = ((c.w + 31) // 32) * 4
        mask = bytearray()
        for y in reversed(range(c.h)):
            bits = bytearray(mask_row)
            for x in range(c.w):
                if c.px[y][x][3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack('<IiiHHIIiiII', 40, c.w, c.h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append((c, header + xor + mask))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, blob in images:
        out += struct.pack('<BBBBHHII', c.w % 256, c.h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b''.join(blob for _, blob in images)


# ----------------------------------------------------------------------------- the handset
def handset_shape(x0, y0, size, stroke, cup):
    """The program's mark, a telephone handset, in the square (x0, y0, size): a handle bowed
    towards the bottom left, the ear cup at its top end and the mouth cup at its right end,
    both turned inwards, towards the face."""
    cx, cy, r = x0 + size * 0.84, y0 + size * 0.16, size * 0.68
    length = size * 0.27
    ear = (cx - r, cy)       # the handle's left end; the ear cup points right from it
    mouth = (cx, cy + r)     # its bottom end; the mouth cup points up from it
    half = cup / 2
    return union(
        arc(cx, cy, r, stroke, 90, 180),
        capsule(ear[0] + half - stroke / 2, ear[1], ear[0] + length, ear[1], cup),
        capsule(mouth[0], mouth[1] - half + stroke / 2, mouth[0], mouth[1] - length, cup),
    )


def handset_strokes(s):
    """Whole-pixel stroke and cup widths for an icon of side s, so that edges meet the grid."""
    stroke = {16: 2, 20: 2, 24: 2, 32: 3, 40: 4, 48: 4}.get(s, max(2, round(s / 11)))
    cup = {16: 3, 20: 4, 24: 5, 32: 6, 40: 8, 48: 9}.get(s, round(s / 5.5))
    return stroke, cup


# ----------------------------------------------------------------------------- status icons
SKYPE_ON = (18, 132, 222)      # a clear blue: Skype is available
SKYPE_OFF = (128, 132, 138)    # grey: it is not
OFFHOOK = (255, 196, 0)        # amber handset: a call is up
ABSENT = (224, 36, 36)         # red bar: no adapter
ONLINE = (60, 200, 90)         # the badge's light green dot: Skype is available
OFFLINE = SKYPE_OFF            # the badge's grey ring: it is not
HOLE = (44, 46, 50)            # the ring's dark centre


def erase(c, inside, box, ss=4):
    """Cuts the shape `inside(x, y)` out of the picture: its pixels turn transparent, those on
    its edge partly so."""
    x0, y0, x1, y1 = (max(0, int(math.floor(box[0]))), max(0, int(math.floor(box[1]))),
                      min(c.w, int(math.ceil(box[2]))), min(c.h, int(math.ceil(box[3]))))
    offs = [(i + 0.5) / ss for i in range(ss)]
    for y in range(y0, y1):
        for x in range(x0, x1):
            hits = sum(1 for dy in offs for dx in offs if inside(x + dx, y + dy))
            if hits:
                r, g, b, a = c.px[y][x]
                c.px[y][x] = (r, g, b, round(a * (1 - hits / (ss * ss))))


# The badge in the top-right corner, inside the handset's bow: its radius, the gap cut around
# it and the width of the offline ring. At 32 pixels the badge and its gap end on even pixels,
# so that the tray's halving keeps them sharp.
BADGE = {16: (3.5, 1, 1.5), 20: (4.5, 1, 1.5), 24: (5, 1, 2), 32: (6, 2, 2.5), 40: (8, 2, 3), 48: (9.5, 2, 3.5)}


def skype_badge(c, s, skype_ok):
    """Skype's state as a shape, not only as the disc's colour, so that it reads in greyscale and
    to a colour-blind eye: a light green dot, with a white tick from 24 pixels, while Skype is
    available; a grey ring round a dark centre, an unlit lamp, while it is not. Light against
    dark, they stay apart over a dark and a light taskbar alike. A gap cut out of the disc
    around the badge keeps its outline clear on any taskbar."""
    r, gap, ring = BADGE.get(s, (s * 0.2, max(1, s / 24), max(1.5, s / 14)))
    cx, cy = s - r, r
    erase(c, lambda x, y: math.hypot(x - cx, y - cy) <= r + gap, (cx - r - gap - 1, 0, s, cy + r + gap + 1))
    if not skype_ok:
        c.disc(cx, cy, r - ring / 2, HOLE)
        c.disc(cx, cy, r, OFFLINE, ring=ring)
        return
    c.disc(cx, cy, r, ONLINE)
    if s >= 24:
        w = max(1.5, r / 3)
        a, b, d = (cx - r * 0.48, cy + r * 0.02), (cx - r * 0.12, cy + r * 0.38), (cx + r * 0.5, cy - r * 0.32)
        c.fill(union(capsule(*a, *b, w), capsule(*b, *d, w)), WHITE, (cx - r, cy - r, cx + r, cy + r))


def status_icon(s, skype_ok, device, offhook):
    """A disc, blue with Skype or grey without, carrying the handset: white while idle, amber and
    lifted while off hook, struck through in red while no adapter is connected. A badge in its
    top-right corner tells Skype's state by its shape as well (skype_badge)."""
    c = Canvas(s, s)
    base = SKYPE_ON if skype_ok else SKYPE_OFF
    edge = tuple(int(v * 0.62) for v in base)
    border = 1 if s < 32 else 2
    # the disc fills the square; its darker edge keeps it apart from light and dark taskbars
    c.disc(s / 2, s / 2, s / 2, edge)
    c.disc(s / 2, s / 2, s / 2 - border, base)
    stroke, cup = handset_strokes(s)
    inset = {16: 2, 20: 3}.get(s, round(s * 0.16))
    box = s - 2 * inset
    shape = handset_shape(inset, inset, box, stroke, cup)
    if device and offhook:
        # lifted: turned a little, its mouth end raised; moved left to clear the badge
        lift = rotated(handset_shape(inset - s / 16, inset, box, stroke, cup), s / 2, s / 2, -20)
        c.fill(lift, OFFHOOK)
    else:
        c.fill(shape, WHITE)
    if not device:
        # a red bar from top left to bottom right, cut out of the picture by a ring of the disc
        bar = max(2, round(s / 8))
        a, b = s * 0.20, s * 0.80
        c.fill(capsule(a, a, b, b, bar + 2 * max(1, s // 24)), base)
        c.fill(capsule(a, a, b, b, bar), ABSENT)
    skype_badge(c, s, skype_ok)
    return c


def program_icon(s):
    """A rounded blue tile with the white handset."""
    c = Canvas(s, s)
    radius = max(3, s * 0.2)
    border = 1 if s < 48 else max(1, s // 48)
    c.fill(round_rect(0, 0, s, s, radius), (16, 70, 140))
    top, bottom = (52, 150, 235), (20, 92, 180)

    def gradient_fill(y):
        t = y / s
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    inner = round_rect(border, border, s - border, s - border, radius - border)
    for y in range(s):
        c.fill(lambda x, yy, y=y: inner(x, yy) and y <= yy < y + 1, gradient_fill(y), (0, y, s, y + 1), ss=3)
    stroke, cup = handset_strokes(s) if s <= 48 else (round(s / 8), round(s / 4))
    inset = round(s * 0.17)
    c.fill(handset_shape(inset, inset, s - 2 * inset, stroke, cup), WHITE, ss=4 if s <= 48 else 2)
    return c


# ----------------------------------------------------------------------------- menu pictograms
def pictogram(kind):
    """13x13 red-on-white menu pictograms."""
    c = Canvas(13, 13, (*WHITE, 255))
    if kind == 'star':
        pts = [(6.5 + 6 * math.cos(math.pi / 2 + i * 4 * math.pi / 5), 6.5 - 6 * math.sin(math.pi / 2 + i * 4 * math.pi / 5)) for i in range(6)]
        for a, b in zip(pts, pts[1:]):
            c.line(*a, *b, RED, 1.2)
    elif kind == 'arrows':
        c.disc(6.5, 6.5, 5.5, RED, ring=1.5)
        c.rect(5, 0, 8, 4, (*WHITE, 255)); c.rect(5, 9, 8, 13, (*WHITE, 255))
        c.line(8, 1, 10, 2, RED, 1.2); c.line(5, 11, 3, 10, RED, 1.2)
    elif kind == 'pause':
        c.disc(6.5, 6.5, 6, RED, ring=1.2)
        c.rect(4, 4, 6, 9, RED); c.rect(7, 4, 9, 9, RED)
    elif kind == 'question':
        c.disc(6.5, 4.5, 3.5, RED, ring=1.5)
        c.rect(2, 4, 6, 9, (*WHITE, 255))
        c.rect(6, 7, 8, 9, RED); c.rect(6, 10, 8, 12, RED)
    elif kind == 'heart':
        c.disc(4, 4.5, 3, RED); c.disc(9, 4.5, 3, RED)
        for y in range(5, 12):
            half = max(0, 6 - (y - 5))
            c.rect(int(6.5 - half), y, int(6.5 + half + 1), y + 1, RED)
    elif kind == 'wrench':
        c.line(3, 10, 8, 5, RED, 2)
        c.disc(9, 4, 3, RED); c.disc(10, 3, 1.3, (*WHITE, 255))
    return c


# ----------------------------------------------------------------------------- the panel face
FACE_TOP, FACE_BOTTOM = (34, 52, 74), (18, 28, 42)
RIM = (96, 140, 184)
OUTSIDE = FACE_BOTTOM           # the clipped corners: never shown, kept plain
BUTTON = (58, 82, 110)
BUTTON_EDGE = (150, 186, 222)
CLOSE = (196, 58, 58)
MARK = (236, 242, 248)


def in_region(x, y):
    """Whether the pixel centre (x, y) lies inside the panel's rounded region."""
    r = CORNER / 2
    cx = min(max(x, r), PANEL_W - r)
    cy = min(max(y, r), PANEL_H - r)
    return math.hypot(x - cx, y - cy) <= r


def hot_spot(c, box, face, glyph):
    """A button that covers exactly the hot spot's pixels: a light edge on its outermost pixels,
    a flat face inside, and the glyph centred."""
    left, top, right, bottom = box
    c.rect(left, top, right, bottom, BUTTON_EDGE)
    c.rect(left + 1, top + 1, right - 1, bottom - 1, face)
    mx, my = (left + right) / 2, (top + bottom) / 2
    if glyph == 'minus':
        c.rect(left + 4, int(my), right - 4, int(my) + 2, MARK)
    else:
        c.line(mx - 3.5, my - 3.5, mx + 3.5, my + 3.5, MARK, 1.6)
        c.line(mx + 3.5, my - 3.5, mx - 3.5, my + 3.5, MARK, 1.6)


def speaker_mark(c, right, cy):
    """A loudspeaker with two sound waves, ending three pixels left of `right`."""
    x = right - 21
    c.rect(x, cy - 3, x + 4, cy + 3, MARK)
    c.fill(lambda px, py: x + 4 <= px <= x + 9 and abs(py - cy) <= 3 + (px - x - 4) * 0.9, MARK,
           (x + 3, cy - 9, x + 10, cy + 9))
    c.fill(arc(x + 8, cy, 5.5, 1.5, 300, 60), MARK, (x + 8, cy - 8, x + 16, cy + 8))
    c.fill(arc(x + 8, cy, 9.5, 1.5, 305, 55), MARK, (x + 8, cy - 10, x + 19, cy + 10))


def microphone_mark(c, right, cy):
    """A microphone on its stand, ending three pixels left of `right`."""
    mx = right - 10
    c.fill(round_rect(mx - 3.5, cy - 9, mx + 3.5, cy + 2, 3.5), MARK, (mx - 5, cy - 10, mx + 5, cy + 3))
    c.fill(arc(mx, cy - 1, 6, 1.5, 0, 180), MARK, (mx - 8, cy - 2, mx + 8, cy + 7))
    c.rect(int(mx), cy + 5, int(mx) + 1, cy + 9, MARK)
    c.rect(int(mx) - 3, cy + 9, int(mx) + 4, cy + 10, MARK)


def slider_well(c, slider, tone):
    """A frame one pixel around a slider's rectangle and tick marks below it; the slider itself
    paints its rectangle."""
    x, y, w, h = slider
    c.rect(x - 2, y - 2, x + w + 2, y + h + 2, (12, 18, 28))
    c.rect(x - 1, y - 1, x + w + 1, y + h + 1, tone)
    for i in range(11):
        tx = x + 4 + round(i * (w - 9) / 10)
        c.rect(tx, y + h + 4, tx + 1, y + h + (8 if i % 5 == 0 else 6), RIM)


# A 5x7 pixel alphabet, just the letters of the product's name, for the wordmark.
LETTERS = {
    'T': ('11111', '00100', '00100', '00100', '00100', '00100', '00100'),
    'E': ('11111', '10000', '10000', '11110', '10000', '10000', '11111'),
    'L': ('10000', '10000', '10000', '10000', '10000', '10000', '11111'),
    'V': ('10001', '10001', '10001', '10001', '10001', '01010', '00100'),
    'A': ('01110', '10001', '10001', '11111', '10001', '10001', '10001'),
    'R': ('11110', '10001', '10001', '11110', '10100', '10010', '10001'),
    'I': ('11111', '00100', '00100', '00100', '00100', '00100', '11111'),
    'O': ('01110', '10001', '10001', '10001', '10001', '10001', '01110'),
    'N': ('10001', '11001', '10101', '10011', '10001', '10001', '10001'),
}


def wordmark(c, x, y, text, scale, colour):
    for ch in text:
        for row, bits in enumerate(LETTERS[ch]):
            for col, bit in enumerate(bits):
                if bit == '1':
                    c.rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, colour)
        x += 7 * scale


def panel_face():
    """The panel's face, 300x305, designed for the rounded region (corner ellipse 50x50): a dark
    face with a light rim along the region's edge, the mark in the top left, the two hot spots
    near the top-right corner where they act (the left one a minus, the right one a cross; both
    hide the panel), a speaker beside the left slider and a microphone beside the right one."""
    c = Canvas(PANEL_W, PANEL_H, OUTSIDE)
    for y in range(PANEL_H):
        t = y / PANEL_H
        col = tuple(round(a + (b - a) * t) for a, b in zip(FACE_TOP, FACE_BOTTOM))
        for x in range(PANEL_W):
            if in_region(x + 0.5, y + 0.5):
                c.put(x, y, col)
    # the rim follows the region's edge, two pixels wide, inside it
    rim = lambda x, y: in_region(x, y) and not (
        in_region(x - 2, y) and in_region(x + 2, y) and in_region(x, y - 2) and in_region(x, y + 2)
        and in_region(x - 1.5, y - 1.5) and in_region(x + 1.5, y + 1.5)
        and in_region(x - 1.5, y + 1.5) and in_region(x + 1.5, y - 1.5))
    for box in ((0, 0, PANEL_W, 4), (0, PANEL_H - 4, PANEL_W, PANEL_H), (0, 0, 4, PANEL_H),
                (PANEL_W - 4, 0, PANEL_W, PANEL_H), (0, 0, 30, 30), (PANEL_W - 30, 0, PANEL_W, 30),
                (0, PANEL_H - 30, 30, PANEL_H), (PANEL_W - 30, PANEL_H - 30, PANEL_W, PANEL_H)):
        c.fill(rim, RIM, box, ss=3)

    # a title band with the mark, below the top rim and clear of the corner
    c.rect(30, 58, 270, 59, (60, 88, 120))
    c.fill(round_rect(30, 18, 52, 40, 5), (30, 110, 200), (28, 16, 54, 42))
    c.fill(handset_shape(33, 21, 16, 2.4, 4.2), WHITE, (30, 18, 52, 40))
    wordmark(c, 62, 22, 'TELVARION', 2, (214, 228, 242))

    hot_spot(c, HOT_LEFT, BUTTON, 'minus')
    hot_spot(c, HOT_RIGHT, CLOSE, 'cross')

    slider_well(c, SPEAKER_SLIDER, (163, 233, 34))
    slider_well(c, MIC_SLIDER, (230, 248, 34))
    speaker_mark(c, SPEAKER_SLIDER[0] - 3, SPEAKER_SLIDER[1] + SPEAKER_SLIDER[3] // 2)
    microphone_mark(c, MIC_SLIDER[0] - 3, MIC_SLIDER[1] + MIC_SLIDER[3] // 2)

    # the lower face: a large, quiet handset and a row of dots above the bottom rim
    c.fill(handset_shape(95, 140, 110, 14, 28), (44, 64, 90), (90, 135, 210, 255), ss=2)
    for x in range(54, 250, 16):
        c.disc(x + 0.5, 276.5, 2.5, (60, 96, 136))
    return c


# ----------------------------------------------------------------------------- installer pictures
# The installer's pages (Modern UI 2) show a sidebar picture on the welcome and finish pages and a
# header picture on the others. The installer is DPI-aware, so at 150 % and 200 % Windows makes
# those controls larger and the installer stretches whatever picture it has to fit: each picture
# is drawn here at 100 %, 150 % and 200 %, and the installer picks the one for the screen (see
# tools/release/Telvarion.nsi), so that it is only ever shown at its own size.
INSTALLER_SCALES = ((100, 1.0), (150, 1.5), (200, 2.0))
WIZARD_SIZE = (164, 314)    # the welcome and finish pages' sidebar, at 100 %
HEADER_SIZE = (150, 57)     # the other pages' header picture, at 100 %


def face_gradient(c, x0, y0, x1, y1, inside=None):
    """The panel face's dark gradient from FACE_TOP to FACE_BOTTOM over the rows y0..y1, where
    `inside(x, y)` holds (everywhere when None)."""
    for y in range(y0, y1):
        t = (y - y0) / max(1, y1 - y0)
        col = tuple(round(a + (b - a) * t) for a, b in zip(FACE_TOP, FACE_BOTTOM))
        for x in range(x0, x1):
            if inside is None or inside(x + 0.5, y + 0.5):
                c.put(x, y, col)


def mark_tile(c, x, y, size):
    """The program's mark as the panel shows it: a blue rounded tile with the white handset."""
    radius = size * 5 / 22
    c.fill(round_rect(x, y, x + size, y + size, radius), (30, 110, 200), (x - 1, y - 1, x + size + 1, y + size + 1))
    inset = size * 3 / 22
    c.fill(handset_shape(x + inset, y + inset, size - 2 * inset, size * 2.4 / 22, size * 4.2 / 22), WHITE,
           (x, y, x + size, y + size))


def installer_wizard(k):
    """The sidebar of the welcome and finish pages at scale k: the panel's dark face with its rim
    along the edge that meets the page, the mark and the wordmark at the top, the panel's large
    quiet handset below them and its row of dots near the bottom."""
    w, h = round(WIZARD_SIZE[0] * k), round(WIZARD_SIZE[1] * k)
    c = Canvas(w, h, FACE_BOTTOM)
    face_gradient(c, 0, 0, w, h)
    rim = max(2, round(2 * k))
    c.rect(w - rim, 0, w, h, RIM)
    tile = round(44 * k)
    mark_tile(c, (w - rim - tile) // 2, round(36 * k), tile)
    scale = round(2 * k)
    text_w = 9 * 7 * scale - 2 * scale
    wordmark(c, (w - rim - text_w) // 2, round(96 * k), 'TELVARION', scale, (214, 228, 242))
    c.rect(round(20 * k), round(124 * k), w - rim - round(20 * k), round(124 * k) + max(1, round(k)), (60, 88, 120))
    size = round(110 * k)
    hx, hy = (w - rim - size) / 2, round(150 * k)
    c.fill(handset_shape(hx, hy, size, 14 * k, 28 * k), (44, 64, 90), (hx - 5, hy - 5, hx + size + 5, hy + size + 5),
           ss=2)
    step = 16 * k
    count = int((w - rim - round(40 * k)) // step) + 1
    left = (w - rim - (count - 1) * step) / 2
    for i in range(count):
        c.disc(left + i * step, round(286 * k) + 0.5, 2.5 * k, (60, 96, 136))
    return c


def installer_header(k):
    """The header picture of the other pages at scale k, on the right of the header: the face
    with a rounded left edge and its rim towards the page's title, the mark and the wordmark."""
    w, h = round(HEADER_SIZE[0] * k), round(HEADER_SIZE[1] * k)
    c = Canvas(w, h, WHITE)
    radius = round(12 * k)
    shape = round_rect(0, -radius, w + radius, h, radius)
    rim = max(2, round(2 * k))
    c.fill(shape, RIM, (0, 0, w, h), ss=3)
    inner = round_rect(rim, -radius, w + radius, h, radius - rim)
    face_gradient(c, 0, 0, w, h, inner)
    c.fill(inner, FACE_BOTTOM, (rim - 1, h - radius - 2, rim + radius + 1, h), ss=3)
    face_gradient(c, rim + radius, 0, w, h)
    tile = round(30 * k)
    mark_tile(c, round(14 * k), (h - tile) // 2 - round(2 * k), tile)
    scale = max(1, round(k))
    wordmark(c, round(52 * k), (h - 7 * scale) // 2 - round(2 * k), 'TELVARION', scale, (214, 228, 242))
    return c


def write_installer_art(out):
    """installer-wizard-100.bmp .. -200.bmp and installer-header-100.bmp .. -200.bmp."""
    for percent, k in INSTALLER_SCALES:
        (out / f'installer-wizard-{percent}.bmp').write_bytes(bmp24(installer_wizard(k)))
        (out / f'installer-header-{percent}.bmp').write_bytes(bmp24(installer_header(k)))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / 'bk.bmp').write_bytes(bmp24(panel_face()))
    for name, args in {
        'SKYPEOK_NODEVICE.ico': (True, False, False), 'SKYPEOK_IDLE.ico': (True, True, False),
        'SKYPEOK_OFFHOOK.ico': (True, True, True), 'NOSKYPE_NODEVICE.ico': (False, False, False),
        'NOSKYPE_IDLE.ico': (False, True, False), 'NOSKYPE_OFFHOOK.ico': (False, True, True),
    }.items():
        (out / name).write_bytes(ico([status_icon(s, *args) for s in STATUS_SIZES]))
    (out / 'Telvarion.ico').write_bytes(ico([program_icon(s) for s in PROGRAM_SIZES]))
    for name in ('star', 'arrows', 'pause', 'question', 'heart', 'wrench'):
        picture = pictogram(name)
        few = len({(r, g, b) for row in picture.px for r, g, b, _ in row}) <= 16
        (out / f'menu_{name}.bmp').write_bytes(bmp4(picture) if few else bmp24(picture))
    write_installer_art(out)


if __name__ == '__main__':
    main()
