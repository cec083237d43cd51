#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test: a build job and a test job per core
# that this process may use (nproc, which follows taskset), or EULER_JOBS.
set -eu
cd "$(dirname "$0")/.."
jobs=${EULER_JOBS:-$(nproc)}
tools/setup.sh
cmake --preset default
cmake --build --preset default --parallel "$jobs"
ctest --preset default --parallel "$jobs"
