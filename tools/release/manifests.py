#!/usr/bin/env python3
"""Writes the three manifests that the Windows package manager's community repository takes for
an installer (schema 1.6.0): the version manifest, the installer manifest and the default-locale
manifest, in the repository's layout: OUT/t/Telvarion/Telvarion/VERSION/Telvarion.Telvarion*.yaml.

usage: manifests.py --out DIR --version X.Y.Z --installer SETUP.exe --url URL
                    [--release-notes-url URL] [--demo]

Every fact about the installer comes from the installer script's own values (below, kept in step
with tools/release/Telvarion.nsi) or from the built file (its SHA-256); tests/install checks each
of them against the installer by installing it with the switches written here.
"""
import argparse
import hashlib
import json
import os
import sys
import time
from pathlib import Path

SCHEMA = '1.6.0'
PUBLISHER = 'Telvarion'  # the uninstall entry's Publisher
PRODUCT_CODE = 'Telvarion'  # the name of the uninstall key the installer writes
IDENTIFIER = 'Telvarion.Telvarion'
LOCALE = 'en-US'
# The licence under which the program is given to users; the runtime's notices ship in NOTICES.txt.
LICENSE = 'Proprietary'
SHORT_DESCRIPTION = 'Tray companion for the Telvarion USB telephone adapter used with Skype'
DESCRIPTION = ('Shows in the notification area whether Skype is available, whether the adapter is connected '
               'and whether the handset is off hook; keeps the adapter\'s speaker and microphone volumes in '
               'step with its panel; speaks the user\'s language.')


def scalar(value):
    """A YAML scalar: JSON's quoted form for text, which YAML reads the same way."""
    if isinstance(value, bool):
        return 'true' if value else 'false'
    return json.dumps(value, ensure_ascii=False)


def dump(fields, indent=''):
    """YAML block text for a dict of scalars, dicts and lists of scalars or dicts."""
    lines = []
    for key, value in fields.items():
        if isinstance(value, dict):
            lines.append(f'{indent}{key}:')
            lines.append(dump(value, indent + '  '))
        elif isinstance(value, list):
            lines.append(f'{indent}{key}:')
            for item in value:
                if isinstance(item, dict):
                    block = dump(item, indent + '  ').split('\n')
                    lines.append(f'{indent}- {block[0].strip()}')
                    lines.extend(block[1:])
                else:
                    lines.append(f'{indent}- {scalar(item)}')
        else:
            lines.append(f'{indent}{key}: {scalar(value)}')
    return '\n'.join(lines)


def write(path, kind, fields):
    text = (f'# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{SCHEMA}.schema.json\n\n' +
            dump(fields) + '\n')
    path.write_text(text, encoding='utf-8')
    print(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--version', required=True)
    parser.add_argument('--installer', required=True)
    parser.add_argument('--url', required=True)
    parser.add_argument('--release-notes-url')
    parser.add_argument('--demo', action='store_true')
    args = parser.parse_args()

    sha256 = hashlib.sha256(Path(args.installer).read_bytes()).hexdigest().upper()
    name = 'Telvarion (demo)' if args.demo else 'Telvarion'  # the uninstall entry's DisplayName
    folder = Path(args.out) / IDENTIFIER[0].lower() / Path(*IDENTIFIER.split('.')) / args.version
    folder.mkdir(parents=True, exist_ok=True)
    head = {'PackageIdentifier': IDENTIFIER, 'PackageVersion': args.version}

    write(folder / f'{IDENTIFIER}.yaml', 'version',
          {**head, 'DefaultLocale': LOCALE, 'ManifestType': 'version', 'ManifestVersion': SCHEMA})

    installer = {
        **head,
        'InstallerLocale': LOCALE,
        'Platform': ['Windows.Desktop'],
        'InstallerType': 'nullsoft',
        'Scope': 'machine',
        'InstallModes': ['interactive', 'silent', 'silentWithProgress'],
        # /S runs without any window; /D= comes last and takes the folder without quotes.
        'InstallerSwitches': {'Silent': '/S', 'SilentWithProgress': '/S', 'InstallLocation': '/D=<INSTALLPATH>'},
        'UpgradeBehavior': 'install',
        # The installer asks for administrator rights itself (RequestExecutionLevel admin).
        'ElevationRequirement': 'elevatesSelf',
        'ProductCode': PRODUCT_CODE,
        'AppsAndFeaturesEntries': [
            {'DisplayName': name, 'Publisher': PUBLISHER, 'DisplayVersion': args.version, 'ProductCode': PRODUCT_CODE},
        ],
        'Installers': [{'Architecture': 'x86', 'InstallerUrl': args.url, 'InstallerSha256': sha256}],
    }
    epoch = os.environ.get('SOURCE_DATE_EPOCH')
    if epoch:
        installer['ReleaseDate'] = time.strftime('%Y-%m-%d', time.gmtime(int(epoch)))
    installer.update({'ManifestType': 'installer', 'ManifestVersion': SCHEMA})
    write(folder / f'{IDENTIFIER}.installer.yaml', 'installer', installer)

    locale = {
        **head,
        'PackageLocale': LOCALE,
        'Publisher': PUBLISHER,
        'PackageName': name,
        'License': LICENSE,
        'Copyright': f'Copyright (C) {PUBLISHER}',
        'ShortDescription': SHORT_DESCRIPTION,
        'Description': DESCRIPTION,
        'Moniker': 'telvarion',
        'Tags': ['telephone', 'usb', 'voip', 'tray'],
    }
    if args.release_notes_url:
        locale['ReleaseNotesUrl'] = args.release_notes_url
    locale.update({'ManifestType': 'defaultLocale', 'ManifestVersion': SCHEMA})
    write(folder / f'{IDENTIFIER}.locale.{LOCALE}.yaml', 'defaultLocale', locale)
    return 0


if __name__ == '__main__':
    sys.exit(main())
