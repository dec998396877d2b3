#!/usr/bin/env python3
"""Checks a deployed language folder the way the program will read it, and says what is wrong.

usage: check_languages.py LANGUAGE_DIR [--keys README.md]

English.ini is the reference. Every language file must
  - be UTF-16LE with a byte-order mark (the form in which the platform's INI reader takes text
    beyond the system code page),
  - have exactly the sections and keys that English.ini has, each once, none with an empty value,
  - keep a tooltip within 127 characters (the tray's tooltip holds no more),
  - keep the menu's style: two leading spaces where English has them, and no '&' (the menu has
    no accelerators),
  - use '%' in a window text only doubled (window texts go through printf-style formatting).
LangType.ini must list its languages under keys 0, 1, 2, ... in both [Titles] and [Files], each
title once and translated in English.ini's [MenuText], each file present, and no language file
of the folder left out. With --keys, the key table of that document must name the same key,
title and file for every language: a key, once shipped, is a user's saved choice.
Exits 1 after listing every problem, 0 when there is none.
"""
import re
import sys
from pathlib import Path

TOOLTIP_LIMIT = 127
MAX_LANGUAGES = 99  # LanguageID holds two digits: keys 0 to 98


def read_ini(path, problems):
    """Returns {section: [(key, value), ...]} in file order, or None when the file cannot be
    read as UTF-16LE with a byte-order mark. Values lose their blanks and one pair of quotes,
    as the platform's reader does."""
    data = path.read_bytes()
    if not data.startswith(b'\xff\xfe'):
        problems.append(f'{path.name}: not UTF-16LE with a byte-order mark')
        return None
    try:
        text = data[2:].decode('utf-16-le')
    except UnicodeDecodeError as error:
        problems.append(f'{path.name}: not valid UTF-16LE ({error.reason})')
        return None
    sections, current = {}, None
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith(';'):
            continue
        if line.startswith('['):
            name = line[1:line.index(']')] if ']' in line else line[1:]
            current = sections.setdefault(name.strip(), [])
            continue
        if current is None or '=' not in line:
            problems.append(f'{path.name}:{number}: a line outside any section or without "="')
            continue
        key, value = line.split('=', 1)
        value = value.strip()
        if len(value) >= 2 and value[0] == value[-1] and value[0] in '"\'':
            value = value[1:-1]
        current.append((key.strip(), value))
    return sections


def check_language(path, sections, reference, problems):
    for name, entries in sections.items():
        keys = [k for k, _ in entries]
        for key in sorted({k for k in keys if keys.count(k) > 1}):
            problems.append(f'{path.name}: [{name}] has "{key}" more than once')
        if name not in reference:
            problems.append(f'{path.name}: section [{name}] is not in English.ini')
    for name, expected in reference.items():
        entries = dict(sections.get(name, []))
        if name not in sections:
            problems.append(f'{path.name}: section [{name}] is missing')
            continue
        for key, english in expected:
            if key not in entries:
                problems.append(f'{path.name}: [{name}] lacks "{key}"')
        for key, value in sections[name]:
            if key not in dict(expected):
                problems.append(f'{path.name}: [{name}] has "{key}", which English.ini has not')
            elif not value.strip():
                problems.append(f'{path.name}: [{name}] "{key}" is empty')
            else:
                check_value(path, name, key, value, dict(expected)[key], problems)


def check_value(path, section, key, value, english, problems):
    where = f'{path.name}: [{section}] "{key}"'
    if section == 'Tooltip':
        units = len(value.encode('utf-16-le')) // 2
        if units > TOOLTIP_LIMIT:
            problems.append(f'{where} is {units} characters long; a tooltip holds {TOOLTIP_LIMIT}')
    elif section == 'MenuText':
        if english.startswith('  ') != value.startswith('  ') or value.startswith('   '):
            problems.append(f'{where} must begin with two spaces exactly where English does')
        if '&' in value:
            problems.append(f'{where} has "&": the menu has no accelerators')
    elif section == 'WindowText':
        if '%' in value.replace('%%', ''):
            problems.append(f'{where} has a single "%": window texts are formatted, write "%%"')


def read_key_table(path):
    """The rows "| key | title | file |" of the document's key table."""
    rows = {}
    for line in path.read_text(encoding='utf-8').splitlines():
        cells = [c.strip().strip('`') for c in line.strip().strip('|').split('|')]
        if len(cells) >= 3 and re.fullmatch(r'\d+', cells[0]):
            rows[cells[0]] = (cells[1], cells[2])
    return rows


def check_list(folder, listing, reference, problems, key_table=None):
    titles = dict(listing.get('Titles', []))
    files = dict(listing.get('Files', []))
    if not titles:
        problems.append('LangType.ini: [Titles] is missing or empty')
    for name, entries in (('Titles', titles), ('Files', files)):
        for key in entries:
            if not re.fullmatch(r'0|[1-9]\d*', key):
                problems.append(f'LangType.ini: [{name}] key "{key}" is not a plain decimal number')
    numbers = sorted(int(k) for k in titles if re.fullmatch(r'0|[1-9]\d*', k))
    if numbers != list(range(len(numbers))):
        problems.append('LangType.ini: [Titles] keys must run 0, 1, 2, ... without a gap '
                        '(the menu ends at the first missing key)')
    if len(titles) > MAX_LANGUAGES:
        problems.append(f'LangType.ini: {len(titles)} languages; a saved choice reaches {MAX_LANGUAGES}')
    if set(titles) != set(files):
        problems.append('LangType.ini: [Titles] and [Files] must have the same keys')
    seen = {}
    menu = dict(reference.get('MenuText', []))
    for key, title in titles.items():
        if not title:
            problems.append(f'LangType.ini: title {key} is empty')
        elif title in seen:
            problems.append(f'LangType.ini: title "{title}" is listed under {seen[title]} and {key}')
        elif title not in menu:
            problems.append(f'LangType.ini: title "{title}" has no translation in English.ini [MenuText]')
        seen.setdefault(title, key)
    for key, name in files.items():
        if not name or not (folder / name).is_file():
            problems.append(f'LangType.ini: file {key} "{name}" does not exist')
    listed = set(files.values())
    for path in sorted(folder.glob('*.ini')):
        if path.name != 'LangType.ini' and path.name not in listed:
            problems.append(f'{path.name}: not listed in LangType.ini')
    if key_table is not None:
        shipped = {k: (titles.get(k, ''), files.get(k, '')) for k in titles.keys() | files.keys()}
        for key in sorted(key_table.keys() | shipped.keys(), key=int):
            if key_table.get(key) != shipped.get(key):
                problems.append(f'LangType.ini: key {key} is {shipped.get(key)} but the key table '
                                f'says {key_table.get(key)}; a key never changes its language')


def check_folder(folder, key_table=None):
    folder = Path(folder)
    problems = []
    english = folder / 'English.ini'
    listing_path = folder / 'LangType.ini'
    if not english.is_file() or not listing_path.is_file():
        return [f'{folder}: English.ini and LangType.ini must both be there']
    reference = read_ini(english, problems)
    listing = read_ini(listing_path, problems)
    if reference is None or listing is None:
        return problems
    check_language(english, reference, reference, problems)
    for path in sorted(folder.glob('*.ini')):
        if path.name in ('English.ini', 'LangType.ini'):
            continue
        sections = read_ini(path, problems)
        if sections is not None:
            check_language(path, sections, reference, problems)
    check_list(folder, listing, reference, problems, key_table)
    return problems


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != '--keys'):
        print(__doc__.splitlines()[2], file=sys.stderr)
        return 2
    key_table = read_key_table(Path(argv[3])) if len(argv) == 4 else None
    problems = check_folder(argv[1], key_table)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
