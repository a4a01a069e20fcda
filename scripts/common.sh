# What the scripts share; each one sources this file from the repository's
# top folder.

# qv_jobs SCRIPT [-j N | -jN]: the number of jobs at a time, in $jobs: N, else
# $CMAKE_BUILD_PARALLEL_LEVEL, else one per processor. Any other argument, or
# a number of jobs that is not a positive number, ends the script with
# status 2.
qv_jobs() {
  local script=$1
  shift
  jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
  while (($#)); do
    case $1 in
      -j) jobs=${2:-}; shift $(($# > 1 ? 2 : 1)) ;;
      -j*) jobs=${1#-j}; shift ;;
      *) echo "usage: $script [-j N]" >&2; exit 2 ;;
    esac
  done
  if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "$script: the number of jobs must be a positive number, not '$jobs'" >&2
    exit 2
  fi
}

# The README's build: optimised, no sanitizers, no tests, the benchmarks too.
# scripts/build builds all of it, scripts/demo what the demo runs, in the same
# folder; scripts/test configures it, which checks its benchmarks.
release_build=${QV_BUILD:-build/release}
qv_configure_release() {
  cmake -S . -B "$release_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
}

# qv_in_loopback_namespace COMMAND...: runs the command in a network namespace
# of its own in which only loopback is up, so that no test can reach past this
# machine. Where no namespace can be made (no unshare or ip, or not allowed),
# it runs in the machine's network.
qv_in_loopback_namespace() {
  local namespace reason
  if [ "$(id -u)" = 0 ]; then
    namespace=(unshare --net)
  else
    namespace=(unshare --user --map-root-user --net)
  fi
  if command -v unshare >/dev/null && command -v ip >/dev/null &&
    reason=$("${namespace[@]}" ip link set lo up 2>&1); then
    echo "running the tests in a network namespace with loopback only"
    "${namespace[@]}" bash -c 'ip link set lo up && exec "$@"' tests "$@"
  else
    echo "no network namespace could be made (${reason:-unshare or ip missing}): the tests run in the machine's network"
    "$@"
  fi
}
