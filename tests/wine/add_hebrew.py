#!/usr/bin/python3
"""Writes a copy of a font with the Hebrew letters of another font added.

usage: add_hebrew.py BASE.ttf DONOR.ttf OUT.ttf

Wine's own Tahoma has no Hebrew letters, and Wine draws right-to-left text with the glyphs of
the chosen font alone, without following its font links, so a Hebrew menu or dialog would show
boxes. Windows' Tahoma carries Hebrew; this gives the test prefix's Tahoma the same, from DejaVu.
Everything of the base font stays as it is (its Latin outlines, embedded bitmaps and metrics);
the added glyphs come after it, without hinting.
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.ttProgram import Program


def main(base_path, donor_path, out_path):
    base, donor = TTFont(base_path), TTFont(donor_path)
    scale = base['head'].unitsPerEm / donor['head'].unitsPerEm
    if scale != 1:
        raise SystemExit(f'{donor_path}: units per em differ from {base_path}')
    donor_cmap = donor.getBestCmap()
    base_cmap = base.getBestCmap()
    wanted = [u for u in range(0x0590, 0x0600) if u in donor_cmap and u not in base_cmap]
    glyf, order, added = base['glyf'], base.getGlyphOrder(), {}

    def take(name):
        if name not in added:
            glyph = donor['glyf'][name]
            added[name] = 'hebrew_' + name
            if glyph.isComposite():
                for component in glyph.components:
                    component.glyphName = take(component.glyphName)
            glyph.program = Program()
            glyph.program.fromBytecode([])
            glyf.glyphs[added[name]] = glyph
            base['hmtx'].metrics[added[name]] = donor['hmtx'].metrics[name]
            order.append(added[name])
        return added[name]

    mapping = {u: take(donor_cmap[u]) for u in wanted}
    base.setGlyphOrder(order)
    glyf.glyphOrder = order
    for table in base['cmap'].tables:
        if table.isUnicode():
            table.cmap.update(mapping)
    base['maxp'].numGlyphs = len(order)
    os2 = base['OS/2']
    os2.ulUnicodeRange1 |= 1 << 11      # Hebrew
    os2.ulCodePageRange1 |= 1 << 5      # code page 1255
    base.save(out_path)


if __name__ == '__main__':
    if len(sys.argv) != 4:
        raise SystemExit(__doc__.splitlines()[2])
    main(*sys.argv[1:])
