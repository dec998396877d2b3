"""The drawn pictures as deployed: the icon files carry their sizes in the chosen order, the six
status icons differ at tray size, and the panel face matches the panel's geometry."""
import math
import os
import struct
import sys
import unittest
from pathlib import Path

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
