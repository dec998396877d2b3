#!/usr/bin/env python3
"""Prints the device library's operations as the contract declares them
(device/DeviceLibraryContract.h, the table TELVARION_DEVICE_OPERATIONS), one line each:

    NAME ORDINAL BINDING

BINDING is "name" for an operation the program finds by its name, "ordinal" for one it finds by
its ordinal alone. The build (cmake/DeviceLibrary.cmake), the release's check of a library
(tools/release/package.sh) and the install test (tests/install/run.sh) read the contract here;
the C++ code reads the same rows through the preprocessor.

usage: device_operations.py [HEADER]
"""
import re
import sys
from pathlib import Path

HEADER = Path(__file__).resolve().parents[2] / 'device' / 'DeviceLibraryContract.h'
ROW = re.compile(r'^\s*OPERATION\(\s*(\w+)\s*,\s*(\d+)\s*,\s*BY_(NAME|ORDINAL)\s*,[^,()]+,\s*\(.*\)\s*\)\s*\\?$')


def operations(header):
    """[(name, ordinal, binding)] in the table's order. Raises ValueError for a row that does not
    have the table's form, and for a table without rows or with a name or ordinal twice."""
    rows = []
    for number, line in enumerate(header.read_text(encoding='utf-8').splitlines(), 1):
        if 'OPERATION(' not in line or line.lstrip().startswith(('#', '//', '/*')):
            continue
        match = ROW.match(line)
        if not match:
            raise ValueError(f'{header}:{number}: not a row of the form '
                             f'OPERATION(Name, ordinal, BY_NAME or BY_ORDINAL, result, (parameters)): {line.strip()}')
        rows.append((match[1], int(match[2]), match[3].lower()))
    if not rows:
        raise ValueError(f'{header}: no OPERATION rows')
    for column, what in ((0, 'name'), (1, 'ordinal')):
        values = [row[column] for row in rows]
        twice = sorted({str(v) for v in values if values.count(v) > 1})
        if twice:
            raise ValueError(f'{header}: the {what} {", ".join(twice)} stands in more than one row')
    return rows


def main():
    header = Path(sys.argv[1]) if len(sys.argv) > 1 else HEADER
    try:
        rows = operations(header)
    except (OSError, ValueError) as error:
        sys.exit(f'device_operations.py: {error}')
    for name, ordinal, binding in rows:
        print(name, ordinal, binding)


if __name__ == '__main__':
    main()
