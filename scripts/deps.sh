#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and (with --bench) the benchmarks or (with
# --fuzz) the libFuzzer build need.
# A quick no-op when everything is already there; otherwise refreshes the package lists and
# installs what is missing without asking (as root, or through sudo).
set -euo pipefail

packages=(g++ cmake ninja-build make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqscintilla2-qt6-dev qt6-image-formats-plugins
  libpugixml-dev nlohmann-json3-dev libzip-dev zlib1g-dev)

case "${1:-}" in
  "") ;;
  --bench) packages+=(fpc-source fpc) ;;
  --fuzz) packages+=(clang libclang-rt-dev) ;;
  *)
    echo "usage: $0 [--bench | --fuzz]" >&2
    exit 2
    ;;
esac

# One query for all of them; a package dpkg has never heard of is simply not listed.
declare -A installed=()
while read -r name want flag state; do
  if [[ "$want $flag $state" == "install ok installed" ]]; then
    installed[$name]=1
  fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
  if [[ -z "${installed[$p]:-}" ]]; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

# sudo drops the environment, so the front-end setting goes through env in both cases.
if [[ $(id -u) -eq 0 ]]; then
  as_root=(env)
elif command -v sudo >/dev/null; then
  as_root=(sudo env)
else
  echo "$0: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
