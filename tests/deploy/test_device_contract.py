"""The device library's contract, declared once in device/DeviceLibraryContract.h: the scripts'
reading of it agrees with the compiler's, it refuses a table it cannot read, and every library
built from it (the deployed simulator and the tests' stand-ins for the adapter maker's library)
exports what the contract says, read back from the files themselves."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / 'tools' / 'contract'))
import device_operations  # noqa: E402

DIST = Path(os.environ.get('TELVARION_DIST', ''))
STAND_INS = Path(os.environ.get('TELVARION_STAND_INS', ''))
CXX = os.environ.get('TELVARION_CXX', '')
CONTRACT = device_operations.operations(device_operations.HEADER)


def exports(path):
    """(names, ordinals) of a PE file's export directory: {name: ordinal}, and the set of every
    ordinal with an entry."""
    data = path.read_bytes()
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    assert data[pe:pe + 4] == b'PE\0\0', f'{path}: not a PE file'
    sections_count, optional_size = struct.unpack_from('<H12xH', data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from('<H', data, optional)[0]
    directories = optional + (96 if magic == 0x10b else 112)
    export_rva = struct.unpack_from('<I', data, directories)[0]
    sections = []
    for i in range(sections_count):
        size, rva, _, raw = struct.unpack_from('<IIII', data, optional + optional_size + 40 * i + 8)
        sections.append((rva, size, raw))

    def at(rva):
        for start, size, raw in sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise AssertionError(f'{path}: RVA {rva:#x} is in no section')

    if export_rva == 0:
        return {}, set()
    directory = at(export_rva)
    base, functions, names, function_table, name_table, ordinal_table = struct.unpack_from('<16xIIIIII', data, directory)
    addresses = struct.unpack_from(f'<{functions}I', data, at(function_table)) if functions else ()
    ordinals = {base + i for i, address in enumerate(addresses) if address}
    named = {}
    for i in range(names):
        name_rva = struct.unpack_from('<I', data, at(name_table) + 4 * i)[0]
        index = struct.unpack_from('<H', data, at(ordinal_table) + 2 * i)[0]
        start = at(name_rva)
        named[data[start:data.index(b'\0', start)].decode('ascii')] = base + index
    return named, ordinals


def found_as_the_program_finds(operation, named, ordinals):
    """Whether GetProcAddress, given what the program gives it, finds the operation."""
    name, ordinal, binding = operation
    return name in named if binding == 'name' else ordinal in ordinals


class Reading(unittest.TestCase):
    @unittest.skipUnless(CXX, 'TELVARION_CXX (the compiler of the build) is not set')
    def test_the_scripts_read_the_rows_the_compiler_sees(self):
        source = ('#include "device/DeviceLibraryContract.h"\n'
                  '#define ROW(name, ordinal, binding, result, parameters) CONTRACT_ROW name ordinal binding\n'
                  'TELVARION_DEVICE_OPERATIONS(ROW)\n')
        expanded = subprocess.run([CXX, '-E', '-P', '-x', 'c++', '-I', str(ROOT), '-'], input=source, text=True,
                                  capture_output=True, check=True).stdout
        rows = expanded[expanded.index('CONTRACT_ROW'):].split('CONTRACT_ROW')[1:]
        compiled = [(name, int(ordinal), binding.removeprefix('BY_').lower())
                    for name, ordinal, binding in (row.split() for row in rows)]
        self.assertEqual(CONTRACT, compiled)

    def test_a_table_it_cannot_read_is_refused(self):
        good = '    OPERATION(GetVolumes, 5, BY_ORDINAL, void, (int* speaker, int* mic)) \\\n'
        cases = {
            'a row in another form': good + '    OPERATION(SetVolumes, six, BY_ORDINAL, void, (int speaker)) \\\n',
            'an unknown binding': '    OPERATION(SetVolumes, 6, BY_GUESS, void, (int speaker)) \\\n',
            'no rows': '#define TELVARION_DEVICE_OPERATIONS(OPERATION)\n',
            'a name twice': good + good.replace('5,', '7,'),
            'an ordinal twice': good + good.replace('GetVolumes', 'SetVolumes'),
        }
        for case, text in cases.items():
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                header = Path(folder) / 'Contract.h'
                header.write_text(text, encoding='utf-8')
                with self.assertRaises(ValueError, msg=f'{case} was expected to be refused'):
                    device_operations.operations(header)


@unittest.skipUnless(os.environ.get('TELVARION_STAND_INS'), 'TELVARION_STAND_INS (the stand-in libraries) is not set')
class Libraries(unittest.TestCase):
    def test_the_simulator_exports_each_operation_as_the_contract_says(self):
        named, ordinals = exports(DIST / 'Telvarion.dll')
        for name, ordinal, binding in CONTRACT:
            with self.subTest(name):
                self.assertIn(ordinal, ordinals, f'{name} was expected at ordinal {ordinal}')
                if binding == 'name':
                    self.assertEqual(ordinal, named.get(name), f'{name} was expected by name at ordinal {ordinal}')
                else:
                    self.assertNotIn(name, named, f'{name} was expected without a name')
                    self.assertNotIn(ordinal, named.values(), f'ordinal {ordinal} was expected without a name')

    def test_there_is_a_complete_stand_in_and_one_without_each_operation(self):
        expected = {'complete'} | {f'without-{name}' for name, _, _ in CONTRACT}
        self.assertEqual(expected, {entry.name for entry in STAND_INS.iterdir() if (entry / 'Telvarion.dll').is_file()})

    def test_the_complete_stand_in_exports_the_contract_and_nothing_else(self):
        named, ordinals = exports(STAND_INS / 'complete' / 'Telvarion.dll')
        self.assertEqual({name: ordinal for name, ordinal, binding in CONTRACT if binding == 'name'}, named)
        self.assertEqual({ordinal for _, ordinal, _ in CONTRACT}, ordinals)

    def test_each_faulty_stand_in_lacks_its_operation_only_as_the_program_finds_it(self):
        for lacking in CONTRACT:
            name, ordinal, binding = lacking
            with self.subTest(name):
                named, ordinals = exports(STAND_INS / f'without-{name}' / 'Telvarion.dll')
                for operation in CONTRACT:
                    self.assertEqual(operation != lacking, found_as_the_program_finds(operation, named, ordinals),
                                     f'without-{name}: {operation[0]} found as the program finds it')
                # Found the other way, so that a lookup of the wrong kind would take it.
                if binding == 'name':
                    self.assertIn(ordinal, ordinals, f'without-{name}: {name} was expected by ordinal {ordinal}')
                else:
                    self.assertIn(name, named, f'without-{name}: {name} was expected by name elsewhere')


if __name__ == '__main__':
    unittest.main()
