# Sourced by run-sanitizers.sh and run-fuzz.sh: configures the one clang build folder that
# holds both the sanitizer build of the test suite and the libFuzzer targets, so the two
# never reconfigure each other. -O1 keeps the sanitizers' slowdown small; line tables are
# all a report's stack needs. Precompiled headers and unity batches stay off by default:
# together they cut a cold build by more than half, but no other folder could then reuse
# this one's objects through ccache, and one edited file rebuilds its whole batch.
# HV_PCH=ON and HV_UNITY=ON in the environment turn them on (CI, where the build starts
# from nothing; a long-lived local folder).
#   hv_configure_clang_build <build-dir>
hv_configure_clang_build() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    -DHV_SANITIZE=ON -DHV_BUILD_FUZZ=ON -DHV_BUILD_TESTS=ON -DHV_BUILD_BENCH=OFF "-DHV_PCH=${HV_PCH:-OFF}" \
    "-DCMAKE_UNITY_BUILD=${HV_UNITY:-OFF}" -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 >/dev/null
}
