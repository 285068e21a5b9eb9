#!/usr/bin/env bash
# Makes a mixed corpus of real images (icons, wallpapers up to 18 megapixels, photographs; PNG,
# JPEG, WebP) from Debian packages that ship artwork: downloads each package with `apt-get download`
# (no root needed), extracts only its image files and keeps a fixed selection of them under
# DIR/images/PACKAGE/. No package ships photographs larger than about 5 megapixels, so with
# MAKE_CORPUS (the zvui_make_corpus program of a build) it also writes DIR/images/photographs/:
# mate-backgrounds' nature photographs enlarged to 6000 x 4000 (24 megapixels), one each, as
# baseline JPEGs. DIR/MANIFEST records the packages, their versions and the images kept. Running
# it again with the same package versions and the same MAKE_CORPUS choice does nothing.
# Usage: bench/make-real-corpus.sh DIR [MAKE_CORPUS]
set -euo pipefail
dir="${1:?usage: $0 DIR [MAKE_CORPUS]}"
make_corpus="${2:-}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

# Package and how many of its images to keep: "all", "every N" (every Nth in sorted order), or
# "wallpapers" (for each wallpaper: its largest size, its 1920 x 1080 size and its screenshot).
selection=(
  "desktop-base:every 2"
  "gnome-backgrounds:all"
  "lomiri-wallpapers:all"
  "mate-backgrounds:all"
  "oxygen-icon-theme:every 98"
  "plasma-workspace-wallpapers:wallpapers"
  "sway-backgrounds:all"
  "ukui-wallpapers:all"
)

versions=()
for entry in "${selection[@]}"; do
  package="${entry%%:*}"
  version="$(apt-cache policy "$package" | awk '/Candidate:/ { print $2 }')"
  if [ -z "$version" ] || [ "$version" = "(none)" ]; then
    echo "$0: $package: not in the package lists (run apt-get update)" >&2
    exit 1
  fi
  versions+=("$package $version")
done
photographs="none"
if [ -n "$make_corpus" ]; then
  photographs="6000x4000 from mate-backgrounds usr/share/backgrounds/mate/nature/*.jpg"
fi
if [ -f "$dir/MANIFEST" ] &&
   [ "$(sed -n '/^packages:/,/^images:/p' "$dir/MANIFEST" | sed '1d;$d')" = \
     "$(printf '%s\n' "${versions[@]}" "photographs: $photographs")" ]; then
  echo "$dir: up to date ($(find "$dir/images" -type f | wc -l) images)"
  exit 0
fi

rm -rf "$dir/images" "$dir/MANIFEST"
mkdir -p "$dir/debs" "$dir/images"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Keeps the chosen files of one package, read as sorted paths on standard input.
choose() {
  case "$1" in
    all) cat ;;
    every\ *) awk -v n="${1#every }" '(NR - 1) % n == 0' ;;
    wallpapers) awk -F/ '
      {
        wallpaper = $0; sub(/\/contents\/.*/, "", wallpaper)
        if ($NF ~ /^screenshot\./ || $NF ~ /^1920x1080\./) print
        if ($NF ~ /^[0-9]+x[0-9]+\./) {
          split($NF, size, /[x.]/)
          if (size[1] * size[2] > largest[wallpaper]) { largest[wallpaper] = size[1] * size[2]; file[wallpaper] = $0 }
        }
      }
      END { for (w in file) if (file[w] !~ /\/1920x1080\./) print file[w] }' | sort ;;
  esac
}

for i in "${!selection[@]}"; do
  package="${selection[$i]%%:*}"
  rule="${selection[$i]#*:}"
  version="${versions[$i]#* }"
  deb="$(find "$dir/debs" -name "${package}_*.deb" | head -n 1)"
  if [ -z "$deb" ] || ! dpkg-deb -f "$deb" Version | grep -qxF "$version"; then
    rm -f "$dir/debs/${package}"_*.deb
    # As root, apt warns that its sandbox user cannot write here; the download is the same.
    (cd "$dir/debs" && apt-get download "$package=$version" >/dev/null 2>"$scratch/apt.txt") ||
      { grep -v unsandboxed "$scratch/apt.txt" >&2; exit 1; }
    deb="$(find "$dir/debs" -name "${package}_*.deb" | head -n 1)"
  fi
  mkdir -p "$dir/images/$package"
  dpkg-deb -x "$deb" "$scratch/$package"
  (cd "$scratch/$package" && find . -type f \( -name '*.png' -o -name '*.jpg' -o -name '*.jpeg' \
    -o -name '*.webp' \) | sed 's#^\./##' | LC_ALL=C sort) | choose "$rule" |
    while IFS= read -r path; do
      cp "$scratch/$package/$path" "$dir/images/$package/$(printf '%s' "$path" | tr / _)"
    done
done

if [ -n "$make_corpus" ]; then
  mkdir -p "$dir/images/photographs"
  mapfile -t nature < <(find "$dir/images/mate-backgrounds" -name '*_nature_*.jpg' | LC_ALL=C sort)
  "$make_corpus" 6000 4000 "${#nature[@]}" "$dir/images/photographs" "${nature[@]}"
fi

{
  echo "Images extracted from these Debian packages by bench/make-real-corpus.sh."
  echo "packages:"
  printf '%s\n' "${versions[@]}"
  echo "photographs: $photographs"
  echo "images:"
  (cd "$dir/images" && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
} >"$dir/.MANIFEST.partial"
# Others wait for MANIFEST: it appears whole, and only once every image is in place.
mv "$dir/.MANIFEST.partial" "$dir/MANIFEST"
count="$(find "$dir/images" -type f | wc -l)"
echo "$dir: $count images from ${#selection[@]} packages (photographs: $photographs)"
for extension in png jpg jpeg webp; do
  echo "  $extension: $(find "$dir/images" -type f -name "*.$extension" | wc -l)"
done
