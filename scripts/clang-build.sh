# Sourced by run-sanitizers.sh and run-fuzz.sh: configures the one clang build folder that
# holds both the sanitizer build of the test suite and the libFuzzer targets, so the two
# never reconfigure each other. -O1 keeps the sanitizers' slowdown small; line tables are
# all a report's stack needs. Precompiled headers stay off: they would halve a cold build,
# but no other folder (a CI clone) could then reuse this one's objects through ccache.
# HV_PCH=ON in the environment turns them on for a long-lived local folder.
#   hv_configure_clang_build <build-dir>
hv_configure_clang_build() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    -DHV_SANITIZE=ON -DHV_BUILD_FUZZ=ON -DHV_BUILD_TESTS=ON -DHV_BUILD_BENCH=OFF "-DHV_PCH=${HV_PCH:-OFF}" >/dev/null
}
