# The browser build's libraries, kept in a cache folder outside the work tree: sourced by
# scripts/web (and by its tests, which give it a toy library and a stand-in apt-get).
#
# A library's folder is <cache>/<name>-<source version>-em<emscripten version>. It is built
# in a temporary folder beside it and renamed into place only when complete, under a lock
# on the cache, so a failed or interrupted build leaves nothing that looks finished and two
# builds at once (two checkouts on one machine) wait for each other.
#
# The caller sets cache_root and defines build_<name> <prefix> for each library.

em_version() { dpkg-query -W -f='${Version}' emscripten | sed 's/[~+].*//'; }
src_version() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | head -n1; }

: "${DINO_WEB_FETCH_TRIES:=3}"
: "${DINO_WEB_FETCH_PAUSE:=15}"

# fetch_source <source package> <dir>: unpacks the package's source into dir/src, trying
# the download a few times (mirrors fail now and then).
fetch_source() {
  local pkg="$1" dir="$2" try log
  log="$dir/apt-source.log"
  for ((try = 1; ; try++)); do
    rm -rf "$dir/src-work"
    mkdir -p "$dir/src-work"
    if (cd "$dir/src-work" && apt-get source -qq "$pkg") >"$log" 2>&1; then
      break
    fi
    if [ "$try" -ge "$DINO_WEB_FETCH_TRIES" ]; then
      tail -n 5 "$log" >&2
      echo "web: downloading the source of $pkg failed $try times ('apt-get source $pkg'; is there a deb-src line, is the network up?)" >&2
      return 1
    fi
    echo "web: downloading the source of $pkg failed (try $try of $DINO_WEB_FETCH_TRIES); again in ${DINO_WEB_FETCH_PAUSE} s" >&2
    sleep "$DINO_WEB_FETCH_PAUSE"
  done
  local unpacked
  unpacked="$(find "$dir/src-work" -mindepth 1 -maxdepth 1 -type d | head -n1)"
  [ -n "$unpacked" ] || { echo "web: 'apt-get source $pkg' unpacked nothing" >&2; return 1; }
  rm -rf "$dir/src"
  mv "$unpacked" "$dir/src"
  rm -rf "$dir/src-work"
}

# lib_complete <prefix>: a finished library folder has its mark and its archives. (Folders
# an older scripts/web marked after a failed build have the mark alone.)
lib_complete() {
  [ -f "$1/.done" ] && compgen -G "$1/lib/*.a" >/dev/null
}

# ensure_lib <name> <source package>: sets lib_dir to the library's folder, building it
# first if it is missing. Runs under the caller's set -e, called as a plain command (not in
# $(...), an if or a ||, where bash ignores set -e): a failed step ends the script before the
# library is marked finished.
ensure_lib() {
  local name="$1" pkg="$2" ver prefix tmp
  ver="$(src_version "$pkg")"
  [ -n "$ver" ] || { echo "web: no source version for $pkg (apt-get update?)" >&2; return 1; }
  prefix="$cache_root/$name-$ver-em$(em_version)"
  if ! lib_complete "$prefix"; then
    echo "web: building $name $ver for WebAssembly into $prefix (once)" >&2
    tmp="$(mktemp -d "$cache_root/.building-$name.XXXXXX")"
    "build_$name" "$tmp" >&2
    compgen -G "$tmp/lib/*.a" >/dev/null ||
      { echo "web: building $name left no library in $tmp/lib" >&2; return 1; }
    rm -rf "$tmp/work"
    touch "$tmp/.done"
    rm -rf "$prefix"
    mv "$tmp" "$prefix"
  fi
  lib_dir="$prefix"
}

# ensure_libs <name> <package> [<name> <package>...]: every library ready, under the cache's
# lock (held until the last is in place); sets lib_dirs[name] (an associative array the
# caller declares).
ensure_libs() {
  mkdir -p "$cache_root"
  local lock_fd
  exec {lock_fd}>"$cache_root/.lock"
  if ! flock -n "$lock_fd"; then
    echo "web: another build is making the libraries in $cache_root; waiting for it" >&2
    flock "$lock_fd"
  fi
  # What builds that died half-way left (the lock is ours, so none is under way).
  rm -rf "$cache_root"/.building-*
  while [ $# -gt 0 ]; do
    ensure_lib "$1" "$2"
    lib_dirs[$1]="$lib_dir"
    shift 2
  done
  exec {lock_fd}>&-
}
