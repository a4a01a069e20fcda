#!/usr/bin/env python3
"""scripts/build, scripts/test, scripts/test-threads and scripts/demo run as
many jobs at a time as they are told: -j N or -jN, else
$CMAKE_BUILD_PARALLEL_LEVEL, else one per processor. scripts/demo builds in
scripts/build's folder and configuration. The scripts run against stand-ins
for cmake, ctest, nproc (8 processors), unshare (no namespace), dpkg-query
(every package installed) and python3 (the demo's run), which note how they
were called; clang++-14 is there only where a case wants the fuzz build.

  jobs_test.py SOURCE_DIR"""

import os
import shlex
import stat
import subprocess
import sys
import tempfile

from expectations import Expectations

STUB = """#!/usr/bin/env bash
echo "$(basename "$0") $*" >> "$QV_STUB_LOG"
if [ "$(basename "$0")" = python3 ] && [ -n "${QV_STUB_PYTHON_STATUS:-}" ]; then exit "$QV_STUB_PYTHON_STATUS"; fi
if [ "$(basename "$0")" = cmake ]; then
  while (($#)); do
    if [ "$1" = -B ]; then mkdir -p "$2/bin" && touch "$2/benchmarks.txt"; fi
    shift
  done
fi
"""


def stubs(folder, fuzz):
    os.makedirs(folder)
    names = {"cmake": STUB, "ctest": STUB, "python3": STUB, "nproc": "#!/bin/sh\necho 8\n",
             "unshare": "#!/bin/sh\nexit 1\n", "dpkg-query": "#!/bin/sh\necho 'install ok installed'\n"}
    if fuzz:
        names["clang++-14"] = STUB
    for name, text in names.items():
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)


def run(source, script, arguments, parallel, fuzz=False, python_status=None, output=None):
    """The exit status and the noted calls (each split into its words). The
    stand-in python3 ends with python_status when it is given; the script's
    standard output is appended to the list output when there is one."""
    with tempfile.TemporaryDirectory() as scratch:
        bin_dir = os.path.join(scratch, "stubs")
        stubs(bin_dir, fuzz)
        log = os.path.join(scratch, "calls")
        open(log, "w").close()
        env = {k: v for k, v in os.environ.items() if k not in ("CMAKE_BUILD_PARALLEL_LEVEL", "QV_FUZZ_JOBS")}
        env.update(PATH=bin_dir + os.pathsep + os.environ["PATH"], QV_STUB_LOG=log,
                   QV_BUILD=os.path.join(scratch, "release"), QV_TEST_BUILD=os.path.join(scratch, "test"),
                   QV_THREADS_BUILD=os.path.join(scratch, "threads"), QV_FUZZ_BUILD=os.path.join(scratch, "fuzz"),
                   QV_FUZZ_SECONDS="1", TMPDIR=scratch)
        if not fuzz:
            env["QV_SKIP_FUZZ"] = "1"
        if parallel is not None:
            env["CMAKE_BUILD_PARALLEL_LEVEL"] = parallel
        if python_status is not None:
            env["QV_STUB_PYTHON_STATUS"] = str(python_status)
        result = subprocess.run([os.path.join(source, "scripts", script)] + arguments, env=env,
                                capture_output=True, text=True)
        with open(log) as f:
            calls = [shlex.split(line.replace(scratch, "SCRATCH")) for line in f]
        if output is not None:
            output.append(result.stdout)
        return result.returncode, calls, result.stderr


def jobs_of(calls, program, first):
    """The -j values of the calls of `program` whose first argument is `first`."""
    found = []
    for call in calls:
        if call[0] == program and (first is None or (len(call) > 1 and call[1] == first)):
            found.append(call[call.index("-j") + 1] if "-j" in call else None)
    return found


def main():
    source = os.path.abspath(sys.argv[1])
    expect = Expectations()

    cases = [  # arguments, CMAKE_BUILD_PARALLEL_LEVEL, jobs expected
        ([], None, "8"),
        ([], "3", "3"),
        (["-j", "2"], None, "2"),
        (["-j2"], "5", "2"),
        (["-j", "1"], "6", "1"),
    ]
    for arguments, parallel, jobs in cases:
        what = "%s with %s" % (" ".join(arguments) or "no option", "CMAKE_BUILD_PARALLEL_LEVEL=" + parallel
                                if parallel else "nothing set")
        status, calls, error = run(source, "build", arguments, parallel)
        expect(status == 0 and jobs_of(calls, "cmake", "--build") == [jobs],
               "scripts/build, %s: one build of %s jobs (%s) %s" % (what, jobs, jobs_of(calls, "cmake", "--build"),
                                                                   error.strip()))
        for script in ("test", "test-threads"):
            status, calls, error = run(source, script, arguments, parallel)
            expect(status == 0 and jobs_of(calls, "cmake", "--build") == [jobs] and
                   jobs_of(calls, "ctest", None) == [jobs],
                   "scripts/%s, %s: the build and the tests with %s jobs (%s, %s) %s" %
                   (script, what, jobs, jobs_of(calls, "cmake", "--build"), jobs_of(calls, "ctest", None),
                    error.strip()))
    # The fuzz build takes the same number.
    status, calls, error = run(source, "test", ["-j", "2"], None, fuzz=True)
    expect(status == 0 and jobs_of(calls, "cmake", "--build") == ["2", "2"],
           "scripts/test -j 2: the test build and the fuzz build with 2 jobs (%s) %s" %
           (jobs_of(calls, "cmake", "--build"), error.strip()))
    # The demo configures as scripts/build does, in its folder, and builds
    # there only what it runs.
    _, built, _ = run(source, "build", ["-j", "2"], None)
    status, calls, error = run(source, "demo", ["-j", "2"], None)
    configure = [call for call in built if call[0] == "cmake" and call[1] == "-S"]
    expect(status == 0 and [call for call in calls if call[0] == "cmake" and call[1] == "-S"] == configure,
           "scripts/demo configures as scripts/build does: %s %s" % (configure, error.strip()))
    expect([call for call in calls if call[:2] == ["cmake", "--build"]] ==
           [["cmake", "--build", "SCRATCH/release", "-j", "2", "--target", "tachyra", "nvi-emulator"]],
           "scripts/demo -j 2 builds the program and the emulator in scripts/build's folder with 2 jobs")
    runs = [call for call in calls if call[0] == "python3"]
    expect(len(runs) == 1 and runs[0][1].endswith("tachyra_e2e.py") and "SCRATCH/release/bin" in runs[0],
           "scripts/demo runs the end-to-end script on that build: %s" % runs)
    # The demo ends with the end-to-end run's status, after naming the
    # command that starts the program again.
    for e2e_status in (0, 3):
        printed = []
        status, _, error = run(source, "demo", ["-j", "2"], None, python_status=e2e_status, output=printed)
        expect(status == e2e_status and "scripts/demo --again " in printed[0],
               "scripts/demo ends with the end-to-end run's status %d (%d) and names --again" % (e2e_status, status),
               printed[0] + error)
    for script in ("build", "test", "test-threads", "demo"):
        for arguments, parallel in ((["-j", "x"], None), (["-j"], None), (["-j0"], None), ([], "many"),
                                    (["--jobs=2"], None)):
            status, calls, error = run(source, script, arguments, parallel)
            expect(status == 2 and not calls and error,
                   "scripts/%s %s%s: refused before building (status %d)" %
                   (script, " ".join(arguments), " with CMAKE_BUILD_PARALLEL_LEVEL=" + parallel if parallel else "",
                    status))
    return expect.status()


if __name__ == "__main__":
    sys.exit(main())
