# The cache that scripts/build-windows-deps.sh and scripts/build-web-deps.sh
# build their libraries into: once per machine, outside the clone, under a
# key of what the libraries are made from; the clone's DEPS/prefix links to
# it, and two clones building at once take turns. Sourced, not run.

# Takes the cache of `kind` for `key` (and holds its lock to the end of the
# script), and says whether it must be built: then $deps is an empty work
# folder with src/ in it and $prefix the empty folder the libraries go to.
deps_cache_needs_building() {
  local kind=$1 key=$2
  local root=${XDG_CACHE_HOME:-$HOME/.cache}/ruvuvov1
  cached=$root/$kind-deps-$key
  prefix=$cached/prefix
  mkdir -p "$root"
  exec 9>"$root/$kind-deps.lock"
  flock 9
  [ -f "$prefix/.complete" ] && return 1
  rm -rf "$cached"
  deps=$cached/work
  mkdir -p "$deps/src" "$prefix"
  sources=$(bash "$(dirname "${BASH_SOURCE[0]}")/fetch-sources.sh")
}

# The unpacked Debian source of a package.
source_of() {
  local package=$1
  dpkg-source -x --no-check "$(ls "$sources/$package"_*.dsc | head -n 1)" "$deps/src/$package" >/dev/null
  echo "$deps/src/$package"
}

# Each step's output goes to its log, shown where the step fails: a build
# that works says only what it builds. Usage: quietly LOG COMMAND...
quietly() {
  local log=$deps/$1.log
  shift
  "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; return 1; }
}

# The cache made whole, and `link`/prefix pointing at it.
deps_cache_done() {
  local link=$1
  if [ ! -f "$prefix/.complete" ]; then
    rm -rf "$deps"
    touch "$prefix/.complete"
  fi
  mkdir -p "$link"
  [ -L "$link/prefix" ] || rm -rf "$link/prefix"
  ln -sfn "$cached/prefix" "$link/prefix"
}
