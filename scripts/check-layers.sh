#!/bin/sh
# Checks that the gauge's folders form layers: each includes only the folders below it, so no
# include runs back up and no two folders include each other. The tools beside the layers
# (updater, sim, cdu) include only the few layers they build on. In cdu/ the terminal face and the
# web face do not include each other, and what both share includes neither. Last, the suites
# mirror the code: every folder of tests/ is named as a code folder (support/ holds what they
# share, fuzz/ the fuzz targets). Prints every include or folder that breaks this and exits 1;
# run from anywhere: sh scripts/check-layers.sh [SOURCE_DIR]
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"

# folder:level; a folder may include folders of a lower level, and itself.
layers="platform:0 textutil:0 gauge:1 nav:2 fmc:3 airbus:4 boeing:4 serverlink:5 module:6"
# Tools: the folders each may include besides itself.
tools="updater:platform,textutil sim:platform,textutil,gauge cdu:platform,textutil,serverlink"

level_of() {
    for entry in $layers; do
        if [ "${entry%%:*}" = "$1" ]; then
            echo "${entry#*:}"
            return
        fi
    done
    echo ""
}

status=0
report() {
    echo "$1: includes $2" >&2
    status=1
}

for entry in $layers; do
    folder=${entry%%:*}
    level=${entry#*:}
    for file in $(find "$folder" -name '*.h' -o -name '*.cpp' | sort); do
        for target in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
            other=${target%%/*}
            [ "$other" = "$folder" ] && continue
            other_level=$(level_of "$other")
            # Includes of other folders (tests, tools) from a layer are a fault too.
            if [ -z "$other_level" ] || [ "$other_level" -ge "$level" ]; then
                report "$file" "$target"
            fi
        done
    done
done

for entry in $tools; do
    folder=${entry%%:*}
    allowed=",${entry#*:},"
    for file in $(find "$folder" -name '*.h' -o -name '*.cpp' | sort); do
        for target in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
            other=${target%%/*}
            [ "$other" = "$folder" ] && continue
            # An include without a folder is one of the tool's own (cdu/web assets).
            [ "$other" = "$target" ] && continue
            case "$allowed" in
                *",$other,"*) ;;
                *) report "$file" "$target" ;;
            esac
        done
    done
done

# The faces of tavisk-cdu: terminal/ and web/ stand side by side on what cdu/ shares; only the
# program's own files (main.cpp, options.*) include a face.
includes_of() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}
for face in terminal web; do
    for file in $(find cdu/$face -name '*.h' -o -name '*.cpp' | sort); do
        for target in $(includes_of "$file"); do
            case "$target" in
                cdu/*/*) [ "${target#cdu/$face/}" = "$target" ] && report "$file" "$target" ;;
            esac
        done
    done
done
for file in $(find cdu -maxdepth 1 -name '*.h' -o -maxdepth 1 -name '*.cpp' | sort); do
    case "$file" in cdu/main.cpp | cdu/options.*) continue ;; esac
    for target in $(includes_of "$file"); do
        case "$target" in cdu/*/*) report "$file" "$target" ;; esac
    done
done

for folder in $(find tests -mindepth 1 -maxdepth 1 -type d | sort); do
    name=${folder#tests/}
    case "$name" in support | fuzz) continue ;; esac
    if ! [ -d "$name" ]; then
        echo "$folder: no code folder $name/ for these suites" >&2
        status=1
    fi
done

if [ "$status" -eq 0 ]; then
    echo "include layers: no include runs back up; the CDU's faces stand apart; the tests mirror the code"
fi
exit "$status"
