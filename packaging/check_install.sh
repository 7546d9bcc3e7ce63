#!/usr/bin/env bash
# usage: check_install.sh BUILD_FOLDER APPLICATION_ID
set -euo pipefail
build=$1
app_id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
bundle=$prefix/lib/vorlix_client
for file in "$bundle/vorlix_client" "$bundle/lib/libvorlix_app.so" \
    "$bundle/lib/liburl_launcher_plugin.so" "$bundle/lib/libdynamic_color_plugin.so" \
    "$bundle/lib/libweb_view_window_plugin.so" "$bundle/lib/libweb_view_window_webkit.so" \
    "$bundle/assets/style.css" "$bundle/assets/images/logo_app.png" \
    "$prefix/share/applications/$app_id.desktop" "$prefix/share/metainfo/$app_id.metainfo.xml" \
    "$prefix/share/icons/hicolor/256x256/apps/$app_id.png"; do
  [ -e "$file" ] || fail "missing $file"
done
[ "$(readlink -f "$prefix/bin/vorlix_client")" = "$(readlink -f "$bundle/vorlix_client")" ] ||
  fail "bin/vorlix_client does not lead to the program"

# Every library of the program and of its WebKit half resolves, and ours come
# from the installed folder, not from the build folder.
for binary in "$bundle/vorlix_client" "$bundle/lib/libweb_view_window_webkit.so"; do
  deps=$(ldd "$binary")
  if grep -q "not found" <<<"$deps"; then fail "unresolved libraries of $binary: $deps"; fi
  while read -r lib; do
    grep -q "$lib => $bundle/lib/$lib" <<<"$deps" || fail "$lib of $binary is not taken from $bundle/lib"
  done < <(grep -o 'lib\(vorlix_app\|[a-z_]*_plugin\)\.so' <<<"$deps" | sort -u)
done
# WebKit is not loaded with the program.
if ldd "$bundle/vorlix_client" | grep -q webkit; then fail "the program links WebKit"; fi
echo "installed layout OK"
