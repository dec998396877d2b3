#!/usr/bin/env python3
"""Plants the faults of tests/mutations/ one at a time and writes MUTATION.md.

Each fault is planted alone in a scratch clone, what changed is built and the fast suites run
(see scripts/mutate.sh and the README).

Several lanes work at once, each a scratch clone (out/mutate/lane-K) with build trees, a Wine
prefix, a Wine server and an X display of its own, each taking the next fault from one queue.
The Wine suites are mostly waiting, so two lanes on two cores take about half the time of one.
Builds are done one at a time over all lanes, so that no more than two compilers ever run.

A fault file holds blocks of "field: value" lines, one block per fault, separated by blank
lines; '#' starts a comment line. Fields:
  id     a short name, unique over all files
  room   the part of the program it belongs to (app, config, core, ..., tools/seal, installer/deploy)
  file   the path in the repository
  from   the exact original text, which must occur exactly once in the file
  to     what replaces it (may be empty: the text is dropped)
  what   one line saying what the slip does
and, optionally,
  survives  why no test can catch the slip, for one that survives and cannot be pinned; the
            report prints it under the survivors
Values are taken after "field:" with the blanks around them removed, so a text that begins or
ends with a blank cannot be written: choose a text that does not.
"""
import argparse
import contextlib
import json
import os
import re
import signal
import queue
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FAULT_DIR = ROOT / 'tests' / 'mutations'
FIELDS = ('id', 'room', 'file', 'from', 'to', 'what')
OPTIONAL_FIELDS = ('survives',)

# The suites in the order they run; the first that fails is the fault's first catch.
# name: (build dir, ctest entries, level, time limit in seconds); None takes every entry of the
# build tree in ctest's order, so that a fuzz target added later is run without a word here.
SUITES = {
    'core': ('host', None, 'host core', 300),
    'sanitizer': ('host-asan', None, 'sanitizer + fuzz', 900),
    'deploy': ('i686', ['deploy'], 'deploy', 300),
    'inproc': ('i686', ['inproc', 'inproc-foreground'], 'in-process', 1200),
    'process': ('i686', ['process', 'process-foreground'], 'process-level', 1200),
    'install': ('i686', ['install'], 'install', 1800),
}
# The doctest executables, stopped at their first failing test case.
DOCTEST = ('core_tests', 'inproc_tests', 'process_tests')
# Only what the suites run is built in the i686 tree.
I686_TARGETS = ['inproc_tests', 'process_tests', 'install_tests']
BUILD_LIMIT = 1800
# The in-process test files that exercise a product file most directly; they run first (without
# the foreground suite, as the inproc entry does), and only when they pass does the whole
# in-process suite run. A file not listed here goes straight to the whole suite.
TARGETED = {
    'app/CleanupMode.cpp': ['CleanupModeTest'],
    'app/IntegrityCheck.cpp': ['IntegrityCheckTest'],
    'app/SingleInstance.cpp': ['SingleInstanceTest'],
    'config/Configuration.cpp': ['ConfigurationTest'],
    'config/ProgramPath.cpp': ['ConfigurationTest'],
    'device/Commands.cpp': ['CommandsTest'],
    'device/TelvarionDlg.cpp': ['DeviceStatusTest', 'PanelSmokeTest', 'VolumeSyncTest'],
    'device/VolumeSync.cpp': ['VolumeSyncTest'],
    'diag/DebugTrace.cpp': ['DebugTraceTest'],
    'i18n/LanguageManager.cpp': ['LanguageManagerTest'],
    'i18n/LanguageSelection.cpp': ['LanguageSelectionTest'],
    'i18n/LanguageSelection.h': ['LanguageSelectionTest'],
    'tray/SystemIcon.cpp': ['SystemIconTest'],
    'tray/TrayMenu.cpp': ['TrayMenuTest'],
    'ui/AboutDlg.cpp': ['AboutBoxTest'],
    'ui/PanelLook.cpp': ['PanelLookTest'],
    'ui/SliderCtrl.cpp': ['VolumeSyncTest'],
}
# One build at a time over all lanes (each build uses two jobs), and one lane at a time starting
# its X display, since a display number is taken by looking for a free one.
BUILD_LOCK = threading.Lock()
DISPLAY_LOCK = threading.Lock()
# Every suite and build running now, so that a stopped run can end them all.
RUNNING = set()
RUNNING_LOCK = threading.Lock()


@dataclass
class Fault:
    id: str
    room: str
    file: str
    original: str
    replacement: str
    what: str
    source: str  # where it is written, for messages
    survives: str = ''  # why it cannot be caught, when it is known to survive


@dataclass
class Outcome:
    status: str = ''  # caught, survived, does not apply, does not build
    catch: str = ''  # the first catching test
    level: str = ''
    process: str = ''  # what the process-level suites said
    note: str = ''
    seconds: float = 0.0
    suites: dict = field(default_factory=dict)
    lane: str = ''
    commit: str = ''  # where a catch carried from an earlier commit was seen; empty: this commit


def read_faults(folder=FAULT_DIR):
    faults, problems = [], []
    for path in sorted(folder.glob('*.txt')):
        block, start = {}, 0
        lines = path.read_text(encoding='utf-8').splitlines() + ['']
        for number, line in enumerate(lines, 1):
            if line.startswith('#'):
                continue
            if not line.strip():
                if block:
                    where = f'{path.name}:{start}'
                    missing = [f for f in FIELDS if f not in block]
                    if missing:
                        problems.append(f'{where}: lacks {", ".join(missing)}')
                    else:
                        faults.append(Fault(block['id'], block['room'], block['file'], block['from'], block['to'],
                                            block['what'], where, block.get('survives', '')))
                    block = {}
                continue
            name, colon, value = line.partition(':')
            if not colon or name.strip() not in FIELDS + OPTIONAL_FIELDS:
                problems.append(f'{path.name}:{number}: not a "field: value" line')
                continue
            if not block:
                start = number
            if name.strip() in block:
                problems.append(f'{path.name}:{number}: {name.strip()} given twice')
            block[name.strip()] = value.strip()
    seen = {}
    for fault in faults:
        if fault.id in seen:
            problems.append(f'{fault.source}: id {fault.id} also at {seen[fault.id]}')
        seen.setdefault(fault.id, fault.source)
        if not fault.original:
            problems.append(f'{fault.source}: {fault.id} has an empty "from"')
        if fault.original == fault.replacement:
            problems.append(f'{fault.source}: {fault.id} changes nothing')
    return faults, problems


def log(text):
    print(f'[{time.strftime("%H:%M:%S")}] {text}', flush=True)


def run_logged(command, logfile, limit, env=None, cwd=None):
    """Runs `command` with its output in `logfile` and stdin from /dev/null (Wine's server
    inherits pipes), in a process group of its own that is ended after `limit` seconds.
    Returns the exit status, or None after a timeout."""
    with open(logfile, 'ab') as out, open(os.devnull, 'rb') as devnull:
        out.write(f'$ {" ".join(map(str, command))}\n'.encode())
        out.flush()
        process = subprocess.Popen(command, stdin=devnull, stdout=out, stderr=subprocess.STDOUT, env=env, cwd=cwd,
                                   start_new_session=True)
        with RUNNING_LOCK:
            RUNNING.add(process)
        try:
            return process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            end_group(process)
            out.write(f'\n*** timed out after {limit} s\n'.encode())
            return None
        except BaseException:
            end_group(process)  # an interrupted run leaves nothing behind
            raise
        finally:
            with RUNNING_LOCK:
                RUNNING.discard(process)


def end_group(process):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=20)
            return
        except subprocess.TimeoutExpired:
            continue


class Lane:
    """One scratch clone (out/mutate/lane-K) with its build trees, kept between runs. Its own
    out/ gives it its own Wine prefix, Wine server and X display (tests/wine/env.sh)."""

    def __init__(self, base, number):
        self.name = f'lane-{number}'
        self.src = base / self.name
        self.logs = base / 'logs'
        self.tests = {}

    def log(self, text):
        log(f'{self.name}: {text}')

    def git(self, *args, check=True):
        return subprocess.run(['git', '-C', str(self.src), *args], check=check, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=600).stdout

    def prepare(self, head):
        if not (self.src / '.git').exists():
            log(f'cloning {ROOT} into {self.src}')
            subprocess.run(['git', 'clone', '-q', '--no-checkout', str(ROOT), str(self.src)], check=True,
                           stdin=subprocess.DEVNULL, timeout=600)
        self.git('fetch', '-q', str(ROOT), head)
        # Only files that differ are rewritten, so the build trees rebuild only what changed.
        self.git('checkout', '-q', '-f', '--detach', head)
        self.git('clean', '-q', '-fd', '-e', '/out/')

    def clear_logs(self, name):
        for old in self.logs.glob(f'{name}.*'):
            old.unlink()

    def build_dir(self, name):
        return self.src / 'out' / f'build-{name}'

    def build(self, names, logfile):
        """Builds the trees through the clone's own scripts/common.sh, which configures each
        once with its options; False when one does not build."""
        with BUILD_LOCK:
            for name in names:
                targets = ' '.join(I686_TARGETS) if name == 'i686' else ''
                script = 'source "$1/scripts/common.sh"; BUILD_TARGETS="$2" build "$3"'
                if run_logged(['bash', '-c', script, 'build', self.src, targets, name], logfile, BUILD_LIMIT) != 0:
                    return False
        return True

    def ctest_entries(self, name):
        """ctest's entries of a build tree: name -> (command, environment, working directory)."""
        if name not in self.tests:
            text = subprocess.run(['ctest', '--test-dir', str(self.build_dir(name)), '--show-only=json-v1'],
                                  check=True, text=True, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                  timeout=300).stdout
            entries = {}
            for test in json.loads(text)['tests']:
                props = {p['name']: p['value'] for p in test.get('properties', [])}
                env = dict(item.split('=', 1) for item in props.get('ENVIRONMENT', []))
                entries[test['name']] = (test['command'], env, props.get('WORKING_DIRECTORY'))
            self.tests[name] = entries
        return self.tests[name]

    def environment(self, extra):
        """The environment for this lane's suites: nothing that would point tests/wine/env.sh
        at another checkout's prefix, server or display."""
        env = {k: v for k, v in os.environ.items()
               if k not in ('DISPLAY', 'WINEPREFIX', 'TELVARION_WINE_STATE', 'TELVARION_WINEPREFIX')}
        return dict(env, **extra, TELVARION_FORCE_XVFB='1')

    def wine(self, action):
        script = f'source "{self.src}/tests/wine/env.sh"; telvarion_wine_{action}'
        with DISPLAY_LOCK if action == 'up' else contextlib.nullcontext():
            run_logged(['bash', '-c', script], self.logs / f'{self.name}.wine.log', 300, env=self.environment({}))


def first_failure(text):
    """The test case (doctest), test (unittest, the install script) or report that failed first."""
    # doctest prints a block between lines of '=' for every test case that reported anything; a
    # MESSAGE alone makes one too, so the failing case is the first block with an error in it.
    for block in re.split(r'^={20,}$', text, flags=re.M):
        case = re.search(r'^TEST CASE:\s+(.*\S)', block, re.M)
        if case and re.search(r'ERROR|FAILED|THREW|CRASHED', block):
            return case.group(1)[:160]
    for pattern in (r'^TEST CASE:\s+(.*\S)', r'^(?:FAIL|ERROR): (.*\S)', r'^==\d+== ?ERROR: (.*\S)',
                    r'(runtime error: .*\S)', r'^SUMMARY: (.*\S)', r'(timed out after .*)'):
        match = re.search(pattern, text, re.M)
        if match:
            return match.group(1)[:160]
    return ''


def run_entry(lane, entry, command, env_extra, cwd, limit, logfile):
    """Runs one ctest entry's command; returns (caught by, detail) or None when it passed."""
    env = lane.environment(dict(env_extra, TELVARION_TEST_TIMEOUT=str(limit)))
    started = time.monotonic()
    status = run_logged(command, logfile, limit + 60, env=env, cwd=cwd)
    text = logfile.read_text(errors='replace')
    # None: our own limit; 124 and 137: tests/wine/run's (timeout, then its kill).
    timed_out = status in (None, 124, 137)
    lane.log(f'  {entry}: {"timed out" if timed_out else "passed" if status == 0 else "failed"}'
             f' ({time.monotonic() - started:.0f} s)')
    if timed_out:
        return entry, 'timeout: ' + (first_failure(text) or f'no end within {limit} s')
    if status != 0:
        return entry, first_failure(text) or f'exit status {status}'
    return None


def run_suite(lane, suite, fault_id, stop_early):
    """Runs one suite's ctest entries; returns (caught by, detail) or None when all passed."""
    build, entries, _, limit = SUITES[suite]
    known = lane.ctest_entries(build)
    for entry in entries or known:
        command, env_extra, cwd = known[entry]
        command = list(command)
        if stop_early and any(Path(command[i]).stem in DOCTEST for i in range(min(2, len(command)))):
            command.append('-aa=1')
        result = run_entry(lane, entry, command, env_extra, cwd, limit, lane.logs / f'{fault_id}.{entry}.log')
        if result:
            return result
    return None


def run_targeted(lane, fault):
    """Runs the in-process test files listed for the fault's file (TARGETED), as the inproc
    entry runs them; returns (caught by, detail) or None when they passed or none are listed."""
    files = TARGETED.get(fault.file)
    if not files:
        return None
    command, env_extra, cwd = lane.ctest_entries('i686')['inproc']
    command = list(command) + ['-sf=' + ','.join(f'*{name}.cpp' for name in files), '-aa=1']
    limit = SUITES['inproc'][3]
    return run_entry(lane, 'inproc (targeted)', command, env_extra, cwd, limit,
                     lane.logs / f'{fault.id}.inproc-targeted.log')


def suites_for(fault):
    """The suites that can see the fault: each only when the file it changes goes into what the
    suite runs; the process-level tests always."""
    host = fault.file.startswith(('core/', 'tools/seal/'))
    installer = fault.file.startswith('tools/release/')  # read by the install test alone
    builds = (['host', 'host-asan'] if host else []) + ['i686']
    suites = (['core', 'sanitizer'] if host else []) + ['deploy']
    if not installer:
        suites.append('inproc')
    suites.append('process')
    if installer:
        suites.append('install')
    return builds, suites


def try_fault(lane, fault):
    outcome = Outcome(lane=lane.name)
    started = time.monotonic()
    lane.log(f'{fault.id} ({fault.room}, {fault.file})')
    lane.clear_logs(fault.id)
    path = lane.src / fault.file
    saved = path.read_bytes() if path.is_file() else None
    text = saved.decode('utf-8') if saved is not None else None
    count = text.count(fault.original) if text is not None else 0
    if count != 1:
        outcome.status = 'does not apply'
        outcome.note = 'no such file' if text is None else f'the original text occurs {count} times'
        return outcome
    builds, suites = suites_for(fault)
    logfile = lane.logs / f'{fault.id}.build.log'
    try:
        path.write_bytes(text.replace(fault.original, fault.replacement).encode('utf-8'))
        if not lane.build(builds, logfile):
            outcome.status = 'does not build'
            errors = re.findall(r'^.*(?:error|Error)[: ].*$', logfile.read_text(errors='replace'), re.M)
            outcome.note = errors[0].strip().replace(f'{lane.src}/', '')[:200] if errors else f'see {logfile}'
            return outcome
        lane.wine('up')
        for suite in suites:
            process_level = suite == 'process'
            if outcome.status == 'caught' and not process_level and suite != 'install':
                continue
            result = None
            if suite == 'inproc':
                # The likeliest catchers first; the whole suite only when they pass, so that a
                # survivor has always met every test.
                result = run_targeted(lane, fault)
                outcome.suites['inproc (targeted)'] = result
            if not result:
                result = run_suite(lane, suite, fault.id, stop_early=True)
                outcome.suites[suite] = result
            if process_level:
                outcome.process = f'{result[0]}: {result[1]}' if result else 'passed'
            if result and outcome.status != 'caught':
                outcome.status = 'caught'
                outcome.catch = f'{result[0]}: {result[1]}'
                outcome.level = SUITES[suite][2] + (' (timeout)' if result[1].startswith('timeout') else '')
        if outcome.status != 'caught':
            outcome.status = 'survived'
    finally:
        lane.wine('down')
        path.write_bytes(saved)
        outcome.seconds = time.monotonic() - started
    return outcome


def baseline(lane, suites):
    """The unchanged program must pass every suite the run uses in every lane, or no catch
    would mean anything. Returns what failed, or None."""
    lane.log('baseline: building and running the suites on the unchanged sources')
    name = f'baseline-{lane.name}'
    lane.clear_logs(name)
    if not lane.build(['host', 'host-asan', 'i686'], lane.logs / f'{name}.build.log'):
        return f'the unchanged sources do not build in {lane.name} (out/mutate/logs/{name}.build.log)'
    lane.wine('up')
    try:
        for suite in [s for s in SUITES if s in suites]:
            result = run_suite(lane, suite, name, stop_early=False)
            if result:
                return f'the unchanged sources fail {result[0]} in {lane.name}: {result[1]}'
    finally:
        lane.wine('down')
    return None


def end_running():
    with RUNNING_LOCK:
        running = list(RUNNING)
    for process in running:
        end_group(process)


def in_every_lane(lanes, work):
    """Runs work(lane) in every lane at once; returns the results in the lanes' order."""
    results, errors = [None] * len(lanes), []

    def worker(index, lane):
        try:
            results[index] = work(lane)
        except BaseException as error:  # handed to the main thread
            errors.append(error)

    threads = [threading.Thread(target=worker, args=(i, lane), daemon=True) for i, lane in enumerate(lanes)]
    for thread in threads:
        thread.start()
    try:
        for thread in threads:
            while thread.is_alive():
                thread.join(timeout=1)
    except BaseException:
        end_running()
        raise
    if errors:
        raise errors[0]
    return results


def in_lanes(lanes, work, items):
    """Runs work(lane, item) for every item, each lane taking the next item when it is free.
    Yields (item, result) in the main thread as they end."""
    todo = queue.Queue()
    for item in items:
        todo.put(item)
    done = queue.Queue()

    def worker(lane):
        while True:
            try:
                item = todo.get_nowait()
            except queue.Empty:
                return
            try:
                done.put((item, work(lane, item), None))
            except BaseException as error:  # handed to the main thread, which stops the run
                done.put((item, None, error))
                return

    threads = [threading.Thread(target=worker, args=(lane,), daemon=True) for lane in lanes]
    for thread in threads:
        thread.start()
    try:
        for _ in items:
            while True:
                try:
                    item, result, error = done.get(timeout=1)
                    break
                except queue.Empty:
                    continue
            if error:
                raise error
            yield item, result
    finally:
        # On a stop (Ctrl-C, an error): take the remaining items away and end what runs.
        while not todo.empty():
            todo.get_nowait()
        end_running()
        for thread in threads:
            thread.join(timeout=120)


def cell(text):
    return text.replace('|', '\\|').replace('\n', ' ')


def git_text(*args):
    return subprocess.run(['git', '-C', str(ROOT), *args], text=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=60)


def only_tests_changed(earlier, head):
    """Whether `head` descends from `earlier` and differs from it only in files under tests/ and
    in Markdown files: the program, the build, the scripts and the tools are the same, so a
    fault planted in either is the same program, and the tests it met there are still here."""
    if git_text('merge-base', '--is-ancestor', earlier, head).returncode != 0:
        return False
    changed = git_text('diff', '--name-only', earlier, head)
    if changed.returncode != 0:
        return False
    return all(path.startswith('tests/') or path.endswith('.md') for path in changed.stdout.split())


def read_store(path):
    """Every commit's stored outcomes: commit -> fault id -> stored record."""
    try:
        stored = json.loads(path.read_text(encoding='utf-8'))
    except (OSError, ValueError):
        return {}
    if 'head' in stored:  # the form of a single commit, as earlier versions wrote it
        return {stored['head']: stored.get('results', {})}
    return stored.get('runs', {})


def load_results(path, head):
    """The outcomes for this commit: fault id -> (the fault as it was tried, outcome). Besides its
    own, the catches of an earlier commit count when only tests changed since (only_tests_changed):
    tests added after a run do not make it start again. A survivor is never carried; it is tried
    again, against the tests added for it."""
    runs = read_store(path)
    results = {i: (r['fault'], Outcome(**r['outcome'])) for i, r in runs.get(head, {}).items()}
    for earlier, stored in runs.items():
        if earlier == head or not only_tests_changed(earlier, head):
            continue
        for i, r in stored.items():
            outcome = Outcome(**r['outcome'])
            if i in results or outcome.status != 'caught':
                continue
            outcome.commit = outcome.commit or earlier
            results[i] = (r['fault'], outcome)
    return results


def save_results(path, head, results):
    runs = read_store(path)
    runs[head] = {i: {'fault': key, 'outcome': vars(outcome)} for i, (key, outcome) in results.items()}
    path.write_text(json.dumps({'runs': runs}, indent=1), encoding='utf-8')


def relabel(base, fault_id, label):
    """`label` ("entry: first failure") named again from the entry's kept log, when it is there."""
    entry, colon, detail = label.partition(': ')
    if not colon:
        return label
    log = base / 'logs' / f'{fault_id}.{entry.replace(" (targeted)", "-targeted")}.log'
    try:
        text = log.read_text(errors='replace')
    except OSError:
        return label
    found = first_failure(text)
    if not found or detail.startswith('timeout: '):
        return label
    return f'{entry}: {found}'


def relabel_last_run(base, store, faults, report):
    """Names each catch of the newest stored run of an ancestor of HEAD again from its kept log,
    and writes the report for that run's commit."""
    runs = read_store(store)
    order = git_text('rev-list', 'HEAD').stdout.split()
    last = next((commit for commit in order if commit in runs), None)
    if not last:
        print('mutate: no stored run of this commit or an earlier one', file=sys.stderr)
        return 1
    results = {i: (r['fault'], Outcome(**r['outcome'])) for i, r in runs[last].items()}
    for fault_id, (_, outcome) in results.items():
        if outcome.status == 'caught':
            outcome.catch = relabel(base, fault_id, outcome.catch)
        if outcome.process not in ('', 'passed'):
            outcome.process = relabel(base, fault_id, outcome.process)
    save_results(store, last, results)
    write_report(report, last, faults, results)
    log(f'wrote {report} for {last[:12]}, its catches named again from the kept logs')
    return 0


def fault_key(fault):
    return [fault.file, fault.original, fault.replacement]


def write_report(path, head, faults, results):
    """MUTATION.md over the whole list, from the outcomes stored for this commit; a fault that
    was not tried, or changed since, shows as "not run"."""
    outcomes = {}
    for fault in faults:
        stored = results.get(fault.id)
        outcomes[fault.id] = stored[1] if stored and stored[0] == fault_key(fault) else Outcome(status='not run')
    applicable = [f for f in faults if outcomes[f.id].status in ('caught', 'survived')]
    caught = [f for f in applicable if outcomes[f.id].status == 'caught']
    by_process = [f for f in applicable if outcomes[f.id].process not in ('', 'passed')]
    not_run = [f for f in faults if outcomes[f.id].status == 'not run']
    rate = f'{100.0 * len(caught) / len(applicable):.1f} %' if applicable else 'n/a'
    carried = sorted({outcomes[f.id].commit for f in faults if outcomes[f.id].commit})
    minutes = sum(outcomes[f.id].seconds for f in faults) / 60
    lines = [
        '# Mutation check',
        '',
        f'Written by `scripts/mutate.sh` on {time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())} for commit '
        f'`{head[:12]}`; the faults took {minutes:.0f} minutes together (added over the lanes that ran them '
        'side by side).' + (
            f' **Incomplete: {len(not_run)} of {len(faults)} faults not run.**' if not_run else ''),
        '',
        f'**Rate: {len(caught)} caught of {len(applicable)} applicable = {rate}.** '
        f'The process-level tests caught {len(by_process)} of them.',
        '',
    ] + ([
        'Some catches were seen on an earlier commit (' + ', '.join(f'`{c[:12]}`' for c in carried) +
        ', marked in the table): from there to this commit only tests and Markdown files changed, so '
        'each planted program is the same one, and it met the same tests and more. Every fault that '
        'survived there was tried again on this commit.',
        '',
    ] if carried else []) + [
        'Each fault is planted alone, built, and run against the fast suites in this order: host core, '
        'sanitizer + fuzz (only for faults in `core/` and `tools/seal/`), deploy, in-process (not for the '
        'installer script), process-level, and install (installer script only). Before the whole in-process '
        'suite, the in-process test files written for the fault\'s file run on their own, and a catch there '
        'is marked "inproc (targeted)"; a fault they miss meets the whole suite. The in-process and host suites '
        'stop at the first failure and are skipped once a fault is caught; the process-level suites run for '
        'every fault, so their column shows what they see on their own. "does not apply": the original text is '
        'not in the file exactly once (the list needs updating); "does not build": left out of the rate.',
        '',
        '| Id | Room | Fault | Result | First caught by | Level | Process level | Time |',
        '|---|---|---|---|---|---|---|---|',
    ]
    for fault in faults:
        o = outcomes[fault.id]
        detail = o.catch or o.note
        if o.commit:
            detail += f' (on `{o.commit[:12]}`)'
        seconds = f'{o.seconds:.0f} s' if o.status != 'not run' else ''
        lines.append(f'| `{fault.id}` | {fault.room} | {cell(fault.what)} | {o.status} | {cell(detail)} | '
                     f'{o.level} | {cell(o.process or "-")} | {seconds} |')
    survivors = [f for f in applicable if outcomes[f.id].status == 'survived']
    others = [f for f in faults if outcomes[f.id].status not in ('caught', 'survived', 'not run')]
    if survivors:
        lines += ['', '## Survivors', '']
        for fault in survivors:
            lines.append(f'- `{fault.id}`: ' + (fault.survives or '**not explained**: pin it with a test that fails on '
                                                 'it, or say in the fault\'s `survives:` why none can.'))
    stale = [f for f in applicable if f.survives and outcomes[f.id].status == 'caught']
    if stale:
        lines += ['', 'Caught although their `survives:` says no test can: ' +
                  ', '.join(f'`{f.id}`' for f in stale) + '. Drop the explanation.']
    lines += ['', f'Survived: {len(survivors)}' + (': ' + ', '.join(f'`{f.id}`' for f in survivors) if survivors
                                                  else '') + '.',
              f'Not counted: {len(others)}' + (': ' + ', '.join(f'`{f.id}` ({outcomes[f.id].status})'
                                                                 for f in others) if others else '') + '.', '']
    path.write_text('\n'.join(lines), encoding='utf-8')


def main(argv):
    parser = argparse.ArgumentParser(prog='scripts/mutate.sh', description=__doc__.splitlines()[0])
    parser.add_argument('--list', action='store_true', help='print the faults and stop')
    parser.add_argument('--only', nargs='+', metavar='ID_OR_ROOM', help='run only these faults or rooms')
    parser.add_argument('--no-baseline', action='store_true',
                        help='skip the run of the unchanged sources (when it passed a moment ago)')
    parser.add_argument('--resume', action='store_true',
                        help='leave out the faults that already have a result for this commit (after a stop)')
    parser.add_argument('--lanes', type=int, default=2, metavar='N',
                        help='how many faults are tried at once, each in a scratch clone of its own (default 2)')
    parser.add_argument('--report', default=str(ROOT / 'MUTATION.md'), help='where to write the report')
    parser.add_argument('--relabel', action='store_true',
                        help="name each catch of the last run again from the kept logs (after a change to how "
                             "the first failure is found) and rewrite the report for that run's commit")
    args = parser.parse_args(argv)

    faults, problems = read_faults()
    for problem in problems:
        print(f'tests/mutations/{problem}', file=sys.stderr)
    for product, files in TARGETED.items():
        for name in files:
            if not (ROOT / 'tests' / 'inproc' / f'{name}.cpp').is_file():
                problems.append(name)
                print(f'{__file__}: TARGETED lists tests/inproc/{name}.cpp for {product}; there is no such file',
                      file=sys.stderr)
    if problems:
        return 2
    everything = faults
    if args.only:
        wanted = set(args.only)
        unknown = wanted - {f.id for f in faults} - {f.room for f in faults}
        if unknown:
            print(f'no fault or room named {", ".join(sorted(unknown))}', file=sys.stderr)
            return 2
        faults = [f for f in faults if f.id in wanted or f.room in wanted]
    if args.list:
        for fault in faults:
            print(f'{fault.id:30} {fault.room:17} {fault.file}: {fault.what}')
        print(f'{len(faults)} faults in {len({f.room for f in faults})} rooms')
        return 0

    base = ROOT / 'out' / 'mutate'
    (base / 'logs').mkdir(parents=True, exist_ok=True)
    head = subprocess.run(['git', '-C', str(ROOT), 'rev-parse', 'HEAD'], check=True, text=True,
                          stdout=subprocess.PIPE, timeout=60).stdout.strip()
    dirty = subprocess.run(['git', '-C', str(ROOT), 'status', '--porcelain', '--untracked-files=no'], text=True,
                           stdout=subprocess.PIPE, timeout=60).stdout.split('\n')
    if [line for line in dirty if line.strip() and 'tests/mutations/' not in line]:
        log('note: the scratch clones take the committed HEAD; uncommitted changes are not in them')
    store = base / 'results.json'
    if args.relabel:
        return relabel_last_run(base, store, everything, Path(args.report))
    results = load_results(store, head)
    if args.resume:
        faults = [f for f in faults if f.id not in results or results[f.id][0] != fault_key(f)]
        log(f'{len(faults)} faults without a result for this commit')
    if args.lanes < 1:
        parser.error('--lanes needs at least one lane')
    lanes = [Lane(base, number) for number in range(1, min(args.lanes, max(len(faults), 1)) + 1)]
    for lane in lanes:
        lane.prepare(head)
    started = time.monotonic()
    try:
        needed = {s for f in faults for s in suites_for(f)[1]}
        if faults and not args.no_baseline:
            problems = [p for p in in_every_lane(lanes, lambda lane: baseline(lane, needed)) if p]
            if problems:
                for problem in problems:
                    print(f'mutate: {problem}', file=sys.stderr)
                print('mutate: no fault was tried', file=sys.stderr)
                return 1
        # The installer's faults, the longest (they run the install suite), go first, so that no
        # lane is left alone with one at the end.
        order = sorted(faults, key=lambda f: 'install' not in suites_for(f)[1])
        for number, (fault, outcome) in enumerate(in_lanes(lanes, try_fault, order), 1):
            results[fault.id] = (fault_key(fault), outcome)
            save_results(store, head, results)
            log(f'{number}/{len(faults)} {fault.id} ({fault.room}, {fault.file}, {outcome.lane}): {outcome.status} '
                f'{outcome.catch or outcome.note} [{outcome.seconds:.0f} s]')
            write_report(Path(args.report), head, everything, results)
    finally:
        # The clones go back to the committed sources, so that their trees match them again.
        for lane in lanes:
            lane.git('checkout', '-q', '-f', head)
    write_report(Path(args.report), head, everything, results)
    log(f'wrote {args.report}; {len(faults)} faults in {(time.monotonic() - started) / 60:.0f} minutes '
        f'with {len(lanes)} lanes')
    return 0


def stop(signum, frame):
    raise KeyboardInterrupt


if __name__ == '__main__':
    # `kill` stops a run as Ctrl-C does, and so does Ctrl-C in a run that a shell started in the
    # background (which starts it with SIGINT ignored).
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        sys.exit(main(sys.argv[1:]))
    except KeyboardInterrupt:
        print('mutate: stopped; the faults that ended are kept (--resume goes on from there)', file=sys.stderr)
        sys.exit(130)
