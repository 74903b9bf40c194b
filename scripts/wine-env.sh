# Sourced: the Wine environment Kavelin builds, tests and runs in.
# A private prefix inside the build tree; code page 936 as on a Chinese Windows.
KAVELIN_ROOT="${KAVELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$KAVELIN_ROOT/build}"
export WINEDEBUG=-all
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8 2>/dev/null
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# True when this machine's kernel runs 32-bit programs. Some kernels are built
# without IA-32 emulation; there Wine's 32-bit loader fails with "Exec format
# error" and only 64-bit Windows programs can run.
kavelin_can_run_32bit() { /lib/ld-linux.so.2 --version >/dev/null 2>&1; }

# The Windows flavour whose programs this machine can run: win32 or win64.
kavelin_runnable_flavour() { if kavelin_can_run_32bit; then echo win32; else echo win64; fi; }

# Selects the prefix and loader for a flavour (win32 or win64). With
# KAVELIN_WOW64=1 the win32 build runs in a 64-bit prefix of its own, as the
# 32-bit Kavelin does on 64-bit Windows.
kavelin_wine_use() {
  case "$1" in
    win64) export WINEPREFIX="$KAVELIN_BUILD_ROOT/wineprefix64" WINEARCH=win64 KAVELIN_WINE=/usr/lib/wine/wine64 ;;
    *) if [ "${KAVELIN_WOW64:-0}" = 1 ]; then
         export WINEPREFIX="$KAVELIN_BUILD_ROOT/wineprefix-wow64" WINEARCH=win64 KAVELIN_WINE=wine
         return
       fi
       export WINEPREFIX="$KAVELIN_BUILD_ROOT/wineprefix32" WINEARCH=win32 KAVELIN_WINE=wine ;;
  esac
}

# The fonts Kavelin's windows name, each replaced in the prefix by the
# installed CJK font so that the Chinese window texts render.
KAVELIN_REPLACED_FONTS=("黑体" "宋体" "SimSun" "SimHei" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2")
KAVELIN_CJK_FONT="WenQuanYi Micro Hei"

# Creates the prefix on first use and registers the font replacements.
kavelin_wine_prefix() {
  if [ -f "$WINEPREFIX/system.reg" ]; then
    # A prefix made before the further set-up existed gets it now.
    [ -f "$WINEPREFIX/kavelin-setup.reg" ] || kavelin_wine_prefix_extras
    return 0
  fi
  mkdir -p "$WINEPREFIX"
  "$KAVELIN_WINE" wineboot --init >/dev/null 2>&1 || true
  wineserver -w
  local key='HKCU\Software\Wine\Fonts\Replacements'
  for f in "${KAVELIN_REPLACED_FONTS[@]}"; do
    "$KAVELIN_WINE" reg add "$key" /v "$f" /d "$KAVELIN_CJK_FONT" /f >/dev/null 2>&1 || true
  done
  wineserver -w
  kavelin_wine_prefix_extras
}

# Further set-up of a new prefix. reg.exe garbles value names that are not
# ASCII when they come on its command line, so the Chinese font names go in
# through a UTF-16 .reg file, which regedit reads faithfully. Every program of
# the prefix shares one virtual desktop with a taskbar and notification area,
# so a test driver and the Kavelin it starts see each other's windows. Wine's
# own fonts (Marlett draws the caption buttons) are copied into the prefix,
# where Wine looks for them whichever loader started it.
kavelin_wine_prefix_extras() {
  local reg="$WINEPREFIX/kavelin-setup.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for f in "${KAVELIN_REPLACED_FONTS[@]}"; do
      printf '"%s"="%s"\r\n' "$f" "$KAVELIN_CJK_FONT"
    done
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n'
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="1280x800"\r\n'
  } | iconv -f UTF-8 -t UTF-16 >"$reg"
  "$KAVELIN_WINE" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1 || true
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp -n /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
  wineserver -w
}

# Starts a private Xvfb on a free display number; kavelin_stop_xvfb ends it.
kavelin_start_xvfb() {
  local n=91
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  KAVELIN_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}
kavelin_stop_xvfb() {
  if [ -n "${KAVELIN_XVFB_PID:-}" ]; then
    kill "$KAVELIN_XVFB_PID" 2>/dev/null || true
    wait "$KAVELIN_XVFB_PID" 2>/dev/null || true
    KAVELIN_XVFB_PID=
  fi
}

# Starts the prefix's Wine session from here and keeps it up until
# "wineserver -k": its server, services.exe and the services it starts. Were
# the session started by a test program instead, those would be that
# program's children, holding its standard error, the pipe ctest reads until
# its end; and they would end with the session after each test program.
kavelin_start_wine_session() {
  (
    # Nor any other descriptor this shell was given (a pipe of whatever
    # started the tests): the session's programs would hold it open.
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
    done
    wineserver -p </dev/null >/dev/null 2>&1
    "$KAVELIN_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
  )
}

# Ends the prefix's session. Wine's own programs (services.exe and the
# services it started) can outlive their server here, each waiting on a pipe
# another of them keeps open: those of this prefix are ended too.
kavelin_end_wine_session() {
  wineserver -k 2>/dev/null
  local pid
  for pid in $(pgrep -f '^[A-Z]:\\' 2>/dev/null); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
}

# Once the Windows suite has run for $1 seconds (longer than it ever takes),
# names what may keep it waiting: the processes of the machine, and those that
# hold an output pipe of ctest (a process a test program left behind keeps
# ctest waiting for the end of its output). kavelin_stop_watchdog ends it.
kavelin_start_watchdog() {
  local after="$1"
  (
    for _ in $(seq $((after / 5))); do sleep 5; done
    echo "== watchdog: the Windows suite has run for ${after}s; the processes, and what holds ctest's pipes:"
    ps -eo pid,ppid,etimes,stat,args --forest | cut -c1-200
    pipes=$(for pid in $(pgrep -x ctest); do ls -l "/proc/$pid/fd" 2>/dev/null; done |
      grep -o 'pipe:\[[0-9]*\]' | sort -u)
    for dir in /proc/[0-9]*; do
      case " $(pgrep -x ctest | tr '\n' ' ') " in *" ${dir#/proc/} "*) continue ;; esac
      held=$(ls -l "$dir/fd" 2>/dev/null | grep -o 'pipe:\[[0-9]*\]' | sort -u | grep -Fx -f <(echo "$pipes") | tr '\n' ' ')
      [ -n "$held" ] && echo "  ${dir#/proc/} $(tr '\0' ' ' <"$dir/cmdline" | cut -c1-150) holds $held"
    done
  ) &
  KAVELIN_WATCHDOG_PID=$!
}
kavelin_stop_watchdog() {
  if [ -n "${KAVELIN_WATCHDOG_PID:-}" ]; then
    kill "$KAVELIN_WATCHDOG_PID" 2>/dev/null || true
    wait "$KAVELIN_WATCHDOG_PID" 2>/dev/null || true
    KAVELIN_WATCHDOG_PID=
  fi
}

# Builds a measuring program of the runnable Windows build and readies the
# Wine prefix it runs in; KAVELIN_MEASURE_FLAVOUR names that build.
kavelin_measure_build() {
  local target="$1"
  KAVELIN_MEASURE_FLAVOUR=$(kavelin_runnable_flavour)
  "$KAVELIN_ROOT/scripts/build.sh" "$KAVELIN_MEASURE_FLAVOUR" "$target"
  kavelin_wine_use "$KAVELIN_MEASURE_FLAVOUR"
  kavelin_wine_prefix
  echo "== $KAVELIN_MEASURE_FLAVOUR build under $("$KAVELIN_WINE" --version 2>/dev/null || echo Wine)"
}

# Runs a measuring program built by kavelin_measure_build from its folder of
# the build tree, where every measuring program is built (bench/win32).
kavelin_measure_run() {
  local target="$1"
  shift
  (cd "$KAVELIN_BUILD_ROOT/$KAVELIN_MEASURE_FLAVOUR/bench/win32" && "$KAVELIN_WINE" "./$target.exe" "$@")
}

# Builds a measuring program and runs it once under Wine on a private Xvfb:
#   kavelin_measure kavelin_log_measure [arguments...]
kavelin_measure() {
  local target="$1"
  shift
  kavelin_measure_build "$target"
  kavelin_start_xvfb
  trap 'wineserver -k 2>/dev/null; kavelin_stop_xvfb' EXIT
  kavelin_measure_run "$target" "$@"
}
