#!/usr/bin/env bash
# Builds the Debian package of the game with CPack, with Debian's own
# hardening flags, into build-package/, and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh lintian file

# Built as Debian builds its own packages: every hardening flag, /usr/games.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSORAKAKE_INSTALL_BINDIR=games -DSORAKAKE_TESTS=OFF -DSORAKAKE_ASSETGEN=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-package --target sorakake -j"$(nproc)"
rm -f build-package/sorakake_*.deb
(cd build-package && cpack -G DEB)

package=$(ls build-package/sorakake_*.deb)
lintian --fail-on error --info "$package"
echo "package.sh: $package"
