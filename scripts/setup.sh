#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds into ./build. Usage: scripts/setup.sh [build-type [target...]]
# (no target: everything, i.e. the library, the module, the tests and the benchmarks)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_type="${1:-Release}"
targets=("${@:2}")
build_dir="${TESSRIN_BUILD_DIR:-$here/build}"

packages=(g++ cmake ninja-build pkg-config
          libboost-dev libboost-date-time-dev libboost-filesystem-dev libboost-math-dev
          libcereal-dev libeigen3-dev swig python3-dev python3-pytest
          libgtest-dev libbenchmark-dev
          python3-matplotlib)  # the plot of examples/ssvi_calibration.py
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

# One compile job per processor, as many as the memory holds (scripts/jobs.sh).
source "$here/scripts/jobs.sh"
jobs="$(tessrin_jobs)"
[ -n "${TESSRIN_JOBS:-}" ] || echo "Building with $jobs parallel jobs (one per processor, 2.5 GB of free memory each; TESSRIN_JOBS sets another number)."
cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
      -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build "$build_dir" -j "$jobs" ${targets[@]:+--target "${targets[@]}"}
