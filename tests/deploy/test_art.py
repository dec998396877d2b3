"""The drawn pictures as deployed: the icon files carry their sizes in the chosen order, the six
status icons differ at every size, in shape and not only in colour, and the panel face matches
the panel's geometry."""
import itertools
import math
import os
import struct
import sys
import unittest
from pathlib import Path
from unittest import mock

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / 'tools' / 'art'))
import make_art  # noqa: E402

STATUS = ['SKYPEOK_NODEVICE.ico', 'SKYPEOK_IDLE.ico', 'SKYPEOK_OFFHOOK.ico',
          'NOSKYPE_NODEVICE.ico', 'NOSKYPE_IDLE.ico', 'NOSKYPE_OFFHOOK.ico']
DIST = Path(os.environ.get('TELVARION_DIST', ''))
ART = Path(os.environ.get('TELVARION_ART', ''))


def icon_images(path):
    """[(width, height, pixels)] in file order; pixels[y][x] = (r, g, b, a) for BMP images, None
    for PNG ones. Checks that each image's own header agrees with its directory entry."""
    data = path.read_bytes()
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    assert (reserved, kind) == (0, 1), f'{path.name}: not an icon file'
    images = []
    for i in range(count):
        w, h, _, _, _, bits, size, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        w, h = w or 256, h or 256
        blob = data[offset:offset + size]
        assert len(blob) == size, f'{path.name}: image {i} runs past the end of the file'
        if blob.startswith(b'\x89PNG'):
            pw, ph = struct.unpack_from('>II', blob, 16)
            assert (pw, ph) == (w, h), f'{path.name}: PNG image {i} is {pw}x{ph}, the directory says {w}x{h}'
            images.append((w, h, None))
            continue
        _, bw, bh, _, bpp = struct.unpack_from('<IiiHH', blob, 0)
        assert (bw, bh // 2, bpp) == (w, h, 32), f'{path.name}: image {i} is {bw}x{bh // 2}x{bpp}, expected {w}x{h}x32'
        rows = []
        for y in range(h):
            start = 40 + (h - 1 - y) * w * 4
            rows.append([tuple(blob[start + 4 * x + k] for k in (2, 1, 0, 3)) for x in range(w)])
        images.append((w, h, rows))
    return images


# How a red-blind and a green-blind eye see linear RGB: the matrices of Machado, Oliveira and
# Fernandes, "A Physiologically-based Model for Simulation of Color Vision Deficiency", IEEE
# Transactions on Visualization and Computer Graphics 15(6), 2009, at severity 1.0.
PROTANOPIA = ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998))
DEUTERANOPIA = ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881))
VIEWS = {'greyscale': None, 'protanopia': PROTANOPIA, 'deuteranopia': DEUTERANOPIA}
TASKBARS = {'dark': (32, 32, 32), 'light': (243, 243, 243)}

# The least distance (see shape_distance) between any two status pictures. Drawn as a blue or a
# grey disc and nothing else, Skype's two states measured 0.02 to 0.09 apart in these views and
# over these taskbars, and pictures with different handsets 0.43 or more: 0.25 is well clear of
# both.
SHAPE_APART = 0.25


def seen_shape(pixels, taskbar, matrix=None):
    """The picture over the taskbar as one eye sees it, reduced to its shape: each pixel's
    lightness (CIE L*, from the luminance of the linear RGB that eye receives), normalised to
    mean 0 and standard deviation 1 over the picture, so that lightness only shifted or
    stretched over the whole picture does not count: a blue and a grey disc of near lightness
    are the same shape."""
    def linear(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    values = []
    for row in pixels:
        for r, g, b, a in row:
            rgb = [linear((v * a + k * (255 - a)) / 255) for v, k in zip((r, g, b), taskbar)]
            if matrix:
                rgb = [min(1.0, max(0.0, sum(m * v for m, v in zip(line, rgb)))) for line in matrix]
            y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]
            values.append(116 * y ** (1 / 3) - 16 if y > 216 / 24389 else 24389 / 27 * y)
    mean = sum(values) / len(values)
    spread = math.sqrt(sum((v - mean) ** 2 for v in values) / len(values))
    assert spread > 0, 'a picture of one flat lightness has no shape'
    return [(v - mean) / spread for v in values]


def shape_distance(a, b):
    """The root mean square difference of two shapes from seen_shape: 0 for the same shape, 2 for
    a negative."""
    return math.sqrt(sum((p - q) ** 2 for p, q in zip(a, b)) / len(a))


def read_bmp(path):
    data = path.read_bytes()
    assert data[:2] == b'BM'
    offset = struct.unpack_from('<I', data, 10)[0]
    _, w, h, _, bpp = struct.unpack_from('<IiiHH', data, 14)
    assert bpp == 24, f'{path.name} has {bpp} bits per pixel'
    stride = (w * 3 + 3) & ~3
    top_down = h < 0
    h = abs(h)
    rows = []
    for y in range(h):
        start = offset + (y if top_down else h - 1 - y) * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x]) for x in range(w)])
    return w, h, rows


@unittest.skipUnless(os.environ.get('TELVARION_DIST') and os.environ.get('TELVARION_ART'),
                     'needs TELVARION_DIST and TELVARION_ART, the laid-out tree and the drawn pictures')
class IconTest(unittest.TestCase):
    def test_each_icon_file_carries_its_sizes_first_the_one_the_tray_gets(self):
        files = [(DIST / 'Resource' / name, make_art.STATUS_SIZES) for name in STATUS]
        files.append((ART / 'Telvarion.ico', make_art.PROGRAM_SIZES))
        for path, expected in files:
            with self.subTest(path.name):
                sizes = [(w, h) for w, h, _ in icon_images(path)]
                self.assertEqual(sizes, [(s, s) for s in expected])
        # The tray is given the first image (see make_art.py): 32 pixels, for 100 % and 200 %.
        self.assertEqual(make_art.STATUS_SIZES[0], 32)
        self.assertEqual(sorted(make_art.STATUS_SIZES), [16, 20, 24, 32, 40, 48])
        self.assertEqual(sorted(make_art.PROGRAM_SIZES), [16, 20, 24, 32, 40, 48, 256])

    def test_the_six_states_differ_at_every_size(self):
        for index, size in enumerate(make_art.STATUS_SIZES):
            pictures = {name: icon_images(DIST / 'Resource' / name)[index][2] for name in STATUS}
            for a in STATUS:
                for b in STATUS:
                    if a >= b:
                        continue
                    with self.subTest(size=size, pair=(a, b)):
                        differ = sum(1 for y in range(size) for x in range(size)
                                     if max(abs(p - q) for p, q in zip(pictures[a][y][x], pictures[b][y][x])) > 48)
                        # at 16 pixels, at least a tenth of the picture tells two states apart
                        self.assertGreater(differ, size * size // 10, f'{a} and {b} look alike at {size} pixels')

    def test_the_six_states_differ_in_shape_in_greyscale_and_to_red_and_green_blind_eyes(self):
        for index, size in enumerate(make_art.STATUS_SIZES):
            pictures = {name: icon_images(DIST / 'Resource' / name)[index][2] for name in STATUS}
            for (view, matrix), (taskbar, colour) in itertools.product(VIEWS.items(), TASKBARS.items()):
                shapes = {name: seen_shape(pixels, colour, matrix) for name, pixels in pictures.items()}
                for a, b in itertools.combinations(STATUS, 2):
                    with self.subTest(size=size, view=view, taskbar=taskbar, pair=(a, b)):
                        distance = shape_distance(shapes[a], shapes[b])
                        self.assertGreaterEqual(
                            distance, SHAPE_APART,
                            f'{a} and {b} at {size} pixels, {view}, over a {taskbar} taskbar: '
                            f'shapes {distance:.2f} apart, at least {SHAPE_APART} expected')

    def test_the_shape_measure_sees_through_colour_alone(self):
        # Skype's state drawn as the disc's colour alone, blue or grey, as the pictures were before
        # the badge: the measure finds the two the same shape in every view.
        for size in (16, 32):
            with mock.patch.object(make_art, 'skype_badge', lambda *args: None):
                online, offline = (make_art.status_icon(size, skype, True, False).px for skype in (True, False))
            for (view, matrix), (taskbar, colour) in itertools.product(VIEWS.items(), TASKBARS.items()):
                with self.subTest(size=size, view=view, taskbar=taskbar):
                    distance = shape_distance(seen_shape(online, colour, matrix), seen_shape(offline, colour, matrix))
                    self.assertLess(distance, SHAPE_APART / 2,
                                    f'a blue and a grey disc at {size} pixels, {view}, over a {taskbar} taskbar: '
                                    f'shapes {distance:.2f} apart, the same shape expected')

    def test_every_image_is_drawn_to_its_edge_and_transparent_outside(self):
        for name in STATUS:
            for w, h, pixels in icon_images(DIST / 'Resource' / name):
                with self.subTest(name=name, size=w):
                    corners = [pixels[0][0], pixels[0][w - 1], pixels[h - 1][0], pixels[h - 1][w - 1]]
                    self.assertTrue(all(p[3] == 0 for p in corners), 'the disc leaves the corners transparent')
                    middle_row = [p[3] for p in pixels[h // 2]]
                    self.assertEqual((middle_row[0], middle_row[-1]) > (0, 0), True, 'the disc reaches both sides')


@unittest.skipUnless(os.environ.get('TELVARION_DIST'), 'needs TELVARION_DIST, the laid-out tree')
class PanelFaceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.w, cls.h, cls.px = read_bmp(DIST / 'Resource' / 'bk.bmp')

    def at(self, x, y):
        return self.px[y][x]

    def test_the_face_is_the_panel_size(self):
        self.assertEqual((self.w, self.h), (300, 305))

    def test_each_hot_spot_is_drawn_exactly_where_it_acts(self):
        for name, (left, top, right, bottom) in (('left', (242, 25, 259, 40)), ('right', (262, 25, 279, 40))):
            with self.subTest(name):
                edge = self.at(left, top)
                border = [(x, top) for x in range(left, right)] + [(x, bottom - 1) for x in range(left, right)] + \
                         [(left, y) for y in range(top, bottom)] + [(right - 1, y) for y in range(top, bottom)]
                outside = [(x, top - 1) for x in range(left - 1, right + 1)] + \
                          [(x, bottom) for x in range(left - 1, right + 1)] + \
                          [(left - 1, y) for y in range(top, bottom)] + [(right, y) for y in range(top, bottom)]
                self.assertTrue(all(self.at(x, y) == edge for x, y in border),
                                'the button edge runs along the hot spot\'s outermost pixels')
                self.assertFalse(any(self.at(x, y) == edge for x, y in outside),
                                 'no button pixel lies one pixel outside the hot spot')
                inner = {self.at(x, y) for x in range(left + 1, right - 1) for y in range(top + 1, bottom - 1)}
                self.assertGreater(len(inner), 1, 'the button carries a glyph')

    def test_speaker_and_microphone_are_marked_beside_their_sliders(self):
        for name, (x, y) in (('speaker', (51, 96)), ('microphone', (167, 96))):
            with self.subTest(name):
                # the 24 pixels left of the slider, over the slider's height and a little more
                box = [(px, py) for px in range(x - 24, x - 2) for py in range(y - 4, y + 19)]
                background = self.at(x - 30, y + 7) if name == 'speaker' else self.at(x - 34, y - 10)
                ink = sum(1 for px, py in box if sum(self.at(px, py)) > sum(background) + 300)
                self.assertGreater(ink, 30, f'a light {name} mark stands left of its slider')

    def test_nothing_is_drawn_in_the_clipped_corners(self):
        r = 25  # the region's corner ellipse is 50x50
        clipped = []
        for cx, cy, xs, ys in ((r, r, range(0, r), range(0, r)), (300 - r, r, range(300 - r, 300), range(0, r)),
                               (r, 305 - r, range(0, r), range(305 - r, 305)),
                               (300 - r, 305 - r, range(300 - r, 300), range(305 - r, 305))):
            # a pixel counts as clipped when even its nearest corner to the centre lies outside
            clipped += [(x, y) for x in xs for y in ys
                        if math.hypot(min(abs(x - cx), abs(x + 1 - cx)), min(abs(y - cy), abs(y + 1 - cy))) > r + 0.5]
        self.assertGreater(len(clipped), 4 * 80)
        colours = {self.at(x, y) for x, y in clipped}
        self.assertEqual(len(colours), 1, f'the clipped corners hold one plain colour, not {len(colours)}')
        self.assertEqual(self.at(150, 0), self.at(150, 1), 'the rim along the top edge is two pixels deep')
        self.assertNotEqual(self.at(150, 1), colours.pop(), 'the rim stands out from the unused corners')


if __name__ == '__main__':
    unittest.main()
