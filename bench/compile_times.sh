#!/usr/bin/env bash
# CPU seconds to compile a few typical files with and without the precompiled headers
# (ccache off), from the compile commands of a configured and built folder:
#   bash bench/compile_times.sh build [<object path as in build.ninja>...]
# CPU time rather than wall time, so a busy machine does not skew the comparison.
set -euo pipefail
build=${1:-build}
shift || true
objects=("$@")
if ((${#objects[@]} == 0)); then
  objects=(
    src/CMakeFiles/hv_chat.dir/chat/chat_cubit.cpp.o
    src/CMakeFiles/hv_api.dir/api/vi_ro_zedi_sessions.cpp.o
    src/CMakeFiles/hv_window.dir/window/ui/desktop_home_layout.cpp.o
    tests/CMakeFiles/test_core.dir/core/test_clock.cpp.o
    tests/CMakeFiles/test_chat.dir/chat/test_chat_cubit.cpp.o
  )
fi
cd "$build"
printf '%-70s %10s %10s\n' object "with pch" "without"
for obj in "${objects[@]}"; do
  cmd=$(ninja -t commands "$obj" | tail -1)
  # Drop the launcher (cmake -E env ... ccache) and write to a scratch object.
  cmd=${cmd#*ccache }
  cmd=$(sed -E "s# -o [^ ]+# -o /tmp/hv_compile_time.o#; s# -MD -MT [^ ]+ -MF [^ ]+##" <<<"$cmd")
  nopch=$(sed -E 's# -Winvalid-pch -include [^ ]+cmake_pch.hxx##' <<<"$cmd")
  with=$( { /usr/bin/time -f '%U %S' bash -c "$cmd" >/dev/null 2>/dev/null; } 2>&1 | awk '{print $1+$2}')
  without=$( { /usr/bin/time -f '%U %S' bash -c "$nopch" >/dev/null 2>/dev/null; } 2>&1 | awk '{print $1+$2}')
  printf '%-70s %9ss %9ss\n' "$obj" "$with" "$without"
done
rm -f /tmp/hv_compile_time.o
