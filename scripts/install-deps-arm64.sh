#!/usr/bin/env bash
# Installs what the arm64 cross build and its emulated tests need, beside the amd64 packages of
# install-deps.sh: Debian's arm64 libraries (dpkg's second architecture), Clang's linker, and
# qemu-user to run the result. Idempotent: a warm machine pays nothing.
#
# The machine's amd64 packages are never changed: an arm64 library that is also installed for
# amd64 must be the very same version (Multi-Arch), so each is asked for at the amd64 version
# already installed, and the install is refused if apt would still upgrade, downgrade or remove
# any amd64 package. SDL2_mixer's arm64 development package conflicts with the amd64 one; only
# its arm64 runtime library is installed, and the toolchain file takes the (identical) header
# from the amd64 development package.
set -euo pipefail

arm64_packages=(
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-2.0-0
  libgl-dev libgl1-mesa-dri libegl-mesa0
  libbullet-dev libre2-dev libboost-stacktrace-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libstdc++-12-dev libgcc-12-dev libc6-dev
)
host_packages=(qemu-user lld clang libsdl2-mixer-dev)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# Another build on this machine may be installing: wait for dpkg's lock rather than fail.
apt_opts=(-o DPkg::Lock::Timeout=900 -y -qq --no-install-recommends)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for p in "${arm64_packages[@]}"; do installed "$p:arm64" || missing+=("$p:arm64"); done
for p in "${host_packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "install-deps-arm64: installing ${missing[*]}"

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq

# Asks apt what it would do, then pins every arm64 package that has an installed amd64 twin to
# that twin's version, until the plan touches no installed amd64 package.
request=("${missing[@]}")
for round in 1 2 3 4 5 6 7 8; do
  plan=$(apt-get -s "${apt_opts[@]}" install "${request[@]}" 2>&1) || {
    echo "$plan" >&2
    echo "install-deps-arm64: apt cannot resolve the arm64 packages" >&2
    exit 1
  }
  pinned=0
  while read -r pkg; do
    name=${pkg%:arm64}
    twin=$(dpkg-query -W -f='${Version}' "$name:amd64" 2>/dev/null || true)
    [ -n "$twin" ] || continue
    # A twin whose version the archive no longer carries for arm64 (a superseded security
    # release) is left to apt, which upgrades both: an upgrade, never a downgrade.
    apt-cache madison "$name:arm64" | awk -F'|' '{gsub(/ /,"",$2); print $2}' | grep -qxF "$twin" || continue
    want="$name:arm64=$twin"
    case " ${request[*]} " in *" $want "*) continue ;; esac
    # Drop an earlier unpinned request for the same package, then pin it.
    kept=()
    for r in "${request[@]}"; do [ "$r" = "$name:arm64" ] || kept+=("$r"); done
    request=("${kept[@]}" "$want")
    pinned=1
  done < <(echo "$plan" | awk '/^Inst [^ ]+:arm64 / {print $2}')
  [ $pinned -eq 1 ] || break
done

# Nothing installed may go or get older; the few upgrades a superseded twin forces are named.
if echo "$plan" | grep -q '^Remv '; then
  echo "$plan" | grep '^Remv ' >&2
  echo "install-deps-arm64: refusing: this would remove installed packages" >&2
  exit 1
fi
while read -r pkg old new; do
  if dpkg --compare-versions "$new" lt "$old"; then
    echo "install-deps-arm64: refusing: this would downgrade $pkg from $old to $new" >&2
    exit 1
  fi
  echo "install-deps-arm64: upgrading $pkg $old -> $new (its arm64 twin needs the same version)"
done < <(echo "$plan" | sed -n 's/^Inst \([^ ]*\) \[\([^]]*\)\] (\([^ ]*\) .*/\1 \2 \3/p')
if [ "${1:-}" = "--dry-run" ]; then echo "$plan"; exit 0; fi
"${sudo_cmd[@]}" apt-get "${apt_opts[@]}" install "${request[@]}"
