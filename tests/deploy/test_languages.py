"""The language check: it refuses each kind of broken language folder, and the shipped folder
passes it."""
import contextlib
import io
import os
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / 'tools' / 'deploy'))
import check_languages  # noqa: E402

ENGLISH = '''[WindowText]
About=About Telvarion
OK=OK

[MenuText]
  Exit="  Exit"
English=English
Français=French (Français)

[Tooltip]
Online=Telvarion: Skype online
'''
FRENCH = '''[WindowText]
About=À propos de Telvarion
OK=OK

[MenuText]
  Exit="  Quitter"
English=Anglais (English)
Français=Français

[Tooltip]
Online=Telvarion : Skype en ligne
'''
LIST = '''[Titles]
0=English
1=Français

[Files]
0=English.ini
1=French.ini
'''
TABLE = '''| Key | Title | File |
|---|---|---|
| 0 | English | English.ini |
| 1 | Français | French.ini |
'''


def utf16(text):
    return b'\xff\xfe' + text.replace('\n', '\r\n').encode('utf-16-le')


class LanguageCheckTest(unittest.TestCase):
    def check(self, french=FRENCH, listing=LIST, english=ENGLISH, extra=None, raw=None, table=TABLE):
        with tempfile.TemporaryDirectory() as tmp:
            folder = Path(tmp)
            files = {'English.ini': english, 'French.ini': french, 'LangType.ini': listing, **(extra or {})}
            for name, text in files.items():
                if text is not None:
                    (folder / name).write_bytes(utf16(text))
            for name, data in (raw or {}).items():
                (folder / name).write_bytes(data)
            keys = None
            if table is not None:
                (folder / 'README.md').write_text(table, encoding='utf-8')
                keys = check_languages.read_key_table(folder / 'README.md')
            return check_languages.check_folder(folder, keys)

    def test_a_complete_folder_passes(self):
        self.assertEqual(self.check(), [])

    def test_each_fault_is_reported(self):
        long_tip = 'x' * 128
        cases = [
            ('a key English has is missing', dict(french=FRENCH.replace('OK=OK\n', '')),
             'French.ini: [WindowText] lacks "OK"'),
            ('a key English lacks', dict(french=FRENCH.replace('OK=OK\n', 'OK=OK\nCancel=Annuler\n')),
             'French.ini: [WindowText] has "Cancel", which English.ini has not'),
            ('a whole section missing', dict(french=FRENCH.split('[Tooltip]')[0]),
             'French.ini: section [Tooltip] is missing'),
            ('an empty value', dict(french=FRENCH.replace('OK=OK', 'OK=')),
             'French.ini: [WindowText] "OK" is empty'),
            ('a value of quoted blanks', dict(french=FRENCH.replace('"  Quitter"', '"  "')),
             'French.ini: [MenuText] "Exit" is empty'),
            ('a key twice', dict(french=FRENCH.replace('OK=OK', 'OK=OK\nOK=Ok')),
             'French.ini: [WindowText] has "OK" more than once'),
            ('UTF-8 in place of UTF-16', dict(french=None, raw={'French.ini': FRENCH.encode('utf-8')}),
             'French.ini: not UTF-16LE with a byte-order mark'),
            ('UTF-16 without its byte-order mark',
             dict(french=None, raw={'French.ini': FRENCH.encode('utf-16-le')}),
             'French.ini: not UTF-16LE with a byte-order mark'),
            ('big-endian UTF-16', dict(french=None, raw={'French.ini': b'\xfe\xff' + FRENCH.encode('utf-16-be')}),
             'French.ini: not UTF-16LE with a byte-order mark'),
            ('a tooltip of 128 characters', dict(french=FRENCH.replace('Telvarion : Skype en ligne', long_tip)),
             'French.ini: [Tooltip] "Online" is 128 characters long; a tooltip holds 127'),
            ('a menu item without its two spaces', dict(french=FRENCH.replace('"  Quitter"', '"Quitter"')),
             'French.ini: [MenuText] "Exit" must begin with two spaces exactly where English does'),
            ('an accelerator', dict(french=FRENCH.replace('"  Quitter"', '"  &Quitter"')),
             'French.ini: [MenuText] "Exit" has "&": the menu has no accelerators'),
            ('a single percent sign in a window text', dict(french=FRENCH.replace('OK=OK', 'OK=100 %')),
             'French.ini: [WindowText] "OK" has a single "%": window texts are formatted, write "%%"'),
            ('a file the list names is missing', dict(french=None, table=None),
             'LangType.ini: file 1 "French.ini" does not exist'),
            ('a file the list does not name', dict(extra={'Sweden.ini': FRENCH}),
             'Sweden.ini: not listed in LangType.ini'),
            ('a gap in the keys', dict(listing=LIST.replace('1=Français', '2=Français').replace('1=French', '2=French'),
                                       table=None),
             'LangType.ini: [Titles] keys must run 0, 1, 2, ... without a gap'),
            ('a title without a file', dict(listing=LIST.replace('1=French.ini\n', ''), table=None),
             'LangType.ini: [Titles] and [Files] must have the same keys'),
            ('a title English does not translate', dict(listing=LIST.replace('1=Français', '1=Francais'), table=None),
             'LangType.ini: title "Francais" has no translation in English.ini [MenuText]'),
            ('a key with a leading zero', dict(listing=LIST.replace('1=', '01='), table=None),
             'LangType.ini: [Titles] key "01" is not a plain decimal number'),
            ('languages swapped against the key table',
             dict(listing='[Titles]\n0=Français\n1=English\n\n[Files]\n0=French.ini\n1=English.ini\n'),
             "LangType.ini: key 0 is ('Français', 'French.ini') but the key table says ('English', 'English.ini')"),
            ('a language missing from the key table', dict(table=TABLE.replace('| 1 | Français | French.ini |\n', '')),
             "LangType.ini: key 1 is ('Français', 'French.ini') but the key table says None"),
        ]
        for name, arguments, expected in cases:
            with self.subTest(name):
                problems = self.check(**arguments)
                self.assertTrue(any(p.startswith(expected) for p in problems),
                                f'expected "{expected}" among {problems}')

    def test_the_check_ends_in_failure_and_names_the_problem(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = Path(tmp)
            for name, text in (('English.ini', ENGLISH), ('French.ini', FRENCH.replace('OK=OK', 'OK=')),
                               ('LangType.ini', LIST)):
                (folder / name).write_bytes(utf16(text))
            said = io.StringIO()
            with contextlib.redirect_stderr(said):
                self.assertEqual(check_languages.main(['check', str(folder)]), 1)
            self.assertIn('French.ini: [WindowText] "OK" is empty', said.getvalue())
            (folder / 'French.ini').write_bytes(utf16(FRENCH))
            self.assertEqual(check_languages.main(['check', str(folder)]), 0)


@unittest.skipUnless(os.environ.get('TELVARION_DIST'), 'needs TELVARION_DIST, the laid-out tree')
class ShippedLanguagesTest(unittest.TestCase):
    FILES = ['English.ini', 'ChineseS.ini', 'ChineseT.ini', 'Denmark.ini', 'Spanish.ini', 'Finland.ini',
             'French.ini', 'Hevrew.ini', 'Japanese.ini', 'Korea.ini', 'Dutch.ini', 'Russian.ini', 'Sweden.ini',
             'Vietnamese.ini', 'German.ini', 'Italian.ini', 'PortugueseBR.ini']

    def setUp(self):
        self.folder = Path(os.environ['TELVARION_DIST']) / 'Language'

    def test_the_shipped_folder_passes_the_check(self):
        keys = check_languages.read_key_table(ROOT / 'deploy' / 'Language' / 'README.md')
        self.assertEqual(check_languages.check_folder(self.folder, keys), [])

    def test_every_language_is_there_and_the_first_keys_keep_their_languages(self):
        shipped = sorted(p.name for p in self.folder.glob('*.ini') if p.name != 'LangType.ini')
        self.assertEqual(shipped, sorted(self.FILES))
        listing = check_languages.read_ini(self.folder / 'LangType.ini', [])
        files = dict(listing['Files'])
        # Keys that earlier versions shipped; a user's saved LanguageID still means them.
        self.assertEqual((files['0'], files['1'], files['2']), ('English.ini', 'French.ini', 'Sweden.ini'))

    def test_each_language_names_itself_in_its_own_script(self):
        listing = check_languages.read_ini(self.folder / 'LangType.ini', [])
        titles, files = dict(listing['Titles']), dict(listing['Files'])
        for key, title in titles.items():
            with self.subTest(files[key]):
                own = dict(check_languages.read_ini(self.folder / files[key], [])['MenuText'])
                self.assertEqual(own[title], title, 'a language shows its own title unchanged')


if __name__ == '__main__':
    unittest.main()
