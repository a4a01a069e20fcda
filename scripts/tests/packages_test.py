#!/usr/bin/env python3
"""scripts/install-packages on a list made up here (comments, blank lines, a
package marked optional), against stand-ins for id (root or not),
dpkg-query (the packages a case has installed) and apt-get (which notes its
calls and fails for the packages a case names). As root it installs what is
missing, an optional package's failure stopping nothing; without root it
installs nothing, names what is missing and the command that installs it,
and fails only where a package the build needs is missing.

  packages_test.py SOURCE_DIR"""

import os
import stat
import subprocess
import sys
import tempfile

from expectations import Expectations

LIST = """# Packages of a made-up build.
g++
  # indented comment

cmake
libfoo-dev optional
"""

STUBS = {
    "id": '#!/bin/sh\necho "$QV_STUB_UID"\n',
    "dpkg-query": """#!/usr/bin/env bash
for p in $QV_STUB_INSTALLED; do
  if [ "$p" = "${@: -1}" ]; then echo 'install ok installed'; exit 0; fi
done
exit 1
""",
    "apt-get": """#!/usr/bin/env bash
echo "$*" >> "$QV_STUB_LOG"
for p in $QV_STUB_BROKEN; do
  if [ "$p" = "${@: -1}" ]; then exit 100; fi
done
""",
}


def run(source, uid, installed, broken=""):
    """Exit status, output and the noted apt-get calls."""
    with tempfile.TemporaryDirectory() as scratch:
        bin_dir = os.path.join(scratch, "stubs")
        os.makedirs(bin_dir)
        for name, text in STUBS.items():
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, stat.S_IRWXU)
        packages = os.path.join(scratch, "packages")
        with open(packages, "w") as f:
            f.write(LIST)
        log = os.path.join(scratch, "calls")
        open(log, "w").close()
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], QV_STUB_LOG=log,
                   QV_STUB_UID=str(uid), QV_STUB_INSTALLED=installed, QV_STUB_BROKEN=broken)
        result = subprocess.run([os.path.join(source, "scripts", "install-packages"), packages], env=env,
                                capture_output=True, text=True)
        with open(log) as f:
            calls = [line.split() for line in f]
        return result.returncode, result.stdout + result.stderr, calls


def main():
    source = os.path.abspath(sys.argv[1])
    expect = Expectations()

    installs = lambda calls: [c[c.index("install") + 1:] for c in calls if "install" in c]
    names = lambda calls: [[a for a in c if not a.startswith("-")] for c in installs(calls)]

    status, output, calls = run(source, 0, "g++ cmake libfoo-dev")
    expect(status == 0 and calls == [] and output == "", "all installed: nothing asked of apt-get", output)

    status, output, calls = run(source, 0, "g++", broken="libfoo-dev")
    expect(status == 0 and calls[0][0] == "update" and names(calls) == [["cmake"], ["libfoo-dev"]],
           "root: the missing package installed, then the optional one, whose failure stops nothing: %s" % calls,
           output)
    expect("libfoo-dev not installed" in output, "root: the optional package's failure is said", output)

    status, output, calls = run(source, 0, "libfoo-dev", broken="cmake")
    expect(status != 0 and names(calls) == [["g++", "cmake"]],
           "root: a package the build needs that fails to install fails the script: %s" % calls, output)

    status, output, calls = run(source, 1000, "cmake")
    expect(status == 1 and calls == [], "not root, g++ missing: nothing installed, status 1 (%d)" % status, output)
    expect("not installed: g++\n" in output and "optional packages not installed (built without them): libfoo-dev"
           in output and "apt-get install -y --no-install-recommends g++ libfoo-dev\n" in output,
           "not root: the missing packages named, and the command that installs them", output)

    status, output, calls = run(source, 1000, "g++ cmake")
    expect(status == 0 and calls == [] and "libfoo-dev" in output,
           "not root, only the optional package missing: named, status 0 (%d)" % status, output)
    return expect.status()


if __name__ == "__main__":
    sys.exit(main())
