"""The installer's pictures as drawn: a sidebar for the welcome and finish pages and a header for
the others, each at the size Modern UI 2 lays it out at 100 %, 150 % and 200 %, so that the
installer never stretches one (tools/release/Telvarion.nsi picks the one for the screen)."""
import os
import struct
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / 'tools' / 'art'))
import make_art  # noqa: E402

ART = Path(os.environ.get('TELVARION_ART', ''))

# (file, width, height): 164x314 and 150x57 at 100 %, scaled by 1.5 and 2.
PICTURES = [
    ('installer-wizard-100.bmp', 164, 314), ('installer-wizard-150.bmp', 246, 471),
    ('installer-wizard-200.bmp', 328, 628),
    ('installer-header-100.bmp', 150, 57), ('installer-header-150.bmp', 225, 86),
    ('installer-header-200.bmp', 300, 114),
]


def pixel(data, x, y):
    """(r, g, b) of a bottom-up 24-bit bitmap."""
    offset = struct.unpack_from('<I', data, 10)[0]
    w, h = struct.unpack_from('<ii', data, 18)
    stride = (w * 3 + 3) & ~3
    start = offset + (h - 1 - y) * stride + 3 * x
    return data[start + 2], data[start + 1], data[start]


class InstallerPictures(unittest.TestCase):
    def test_each_picture_is_a_24_bit_bitmap_of_its_page_size(self):
        for name, width, height in PICTURES:
            with self.subTest(name):
                data = (ART / name).read_bytes()
                self.assertEqual(data[:2], b'BM', f'{name} is a BMP file')
                _, w, h, _, bpp, compression = struct.unpack_from('<IiiHHI', data, 14)
                self.assertEqual((w, h), (width, height), f'{name} is a bottom-up {width}x{height} bitmap')
                self.assertEqual((bpp, compression), (24, 0), f'{name} is an uncompressed 24-bit bitmap')

    def test_the_pictures_wear_the_panel_face(self):
        # The sidebar's edge towards the page is the panel's rim; both pictures carry the face's
        # dark colours at its top and bottom where nothing else is drawn.
        for name, width, height in PICTURES:
            with self.subTest(name):
                data = (ART / name).read_bytes()
                if 'wizard' in name:
                    self.assertEqual(pixel(data, width - 1, height // 2), make_art.RIM, 'the rim meets the page')
                    self.assertEqual(pixel(data, 0, 0), make_art.FACE_TOP, 'the face at the top')
                else:
                    self.assertEqual(pixel(data, width - 1, 0), make_art.FACE_TOP, 'the face at the top right')
                    self.assertEqual(pixel(data, 0, 0), make_art.RIM, 'the rim faces the title')


if __name__ == '__main__':
    unittest.main()
