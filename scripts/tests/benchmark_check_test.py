#!/usr/bin/env python3
"""The configuration's check of the benchmarks (qv_check_benchmarks of
cmake/QvTargets.cmake), on a project made up here: a benchmark that links a
name that is neither a target nor a library of the system, itself or through
a static library's private link, stops the configuration and is named with
that name; one that links targets and the system's libraries passes; the
benchmarks' names are written to benchmarks.txt.

  benchmark_check_test.py SOURCE_DIR"""

import os
import subprocess
import sys
import tempfile

from expectations import Expectations

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(BenchCheck LANGUAGES CXX)
set(QV_BENCH ON)
list(APPEND CMAKE_MODULE_PATH "%s/cmake")
include(QvTargets)
add_library(Present STATIC main.cpp)
add_library(Equipment STATIC main.cpp)
target_link_libraries(Equipment PRIVATE Present FixtureTesting)
qv_benchmark(bench_sound SOURCES main.cpp LIBS Present pthread ${CMAKE_DL_LIBS})
qv_benchmark(bench_direct SOURCES main.cpp LIBS Present ServicesTesting)
qv_benchmark(bench_through SOURCES main.cpp LIBS Equipment)
qv_check_benchmarks()
"""


def main():
    source = os.path.abspath(sys.argv[1])
    expect = Expectations()

    with tempfile.TemporaryDirectory() as scratch:
        project = os.path.join(scratch, "project")
        os.makedirs(project)
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT % source)
        with open(os.path.join(project, "main.cpp"), "w") as f:
            f.write("int main() { return 0; }\n")
        build = os.path.join(scratch, "build")
        result = subprocess.run(["cmake", "-S", project, "-B", build], capture_output=True, text=True)
        errors = " ".join(result.stderr.split())
        expect(result.returncode != 0, "the configuration stops (status %d)" % result.returncode)
        expect("benchmark bench_direct would not build: bench_direct links ServicesTesting," in errors,
               "the benchmark linking a missing name itself is named with it")
        expect("benchmark bench_through would not build: Equipment links FixtureTesting," in errors,
               "the benchmark linking it through a static library's private link is named with both")
        expect("bench_sound" not in errors, "the benchmark linking targets and the system's libraries passes")
        if expect.failures:
            print(result.stderr)
        listed = os.path.join(build, "benchmarks.txt")
        names = open(listed).read() if os.path.exists(listed) else ""
        expect(names == "bench_direct\nbench_sound\nbench_through\n", "benchmarks.txt lists them: %r" % names)
    return expect.status()


if __name__ == "__main__":
    sys.exit(main())
