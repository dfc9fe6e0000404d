# Writes a C++ source that holds files as byte arrays, with the path each is served at and
# its content type: cmake -DOUTPUT=file.cpp -DINPUTS=a.html,b.js [-DLOCAL_INPUTS=pair.html,...]
# -P embed_assets.cmake. index.html is served at "/", pair.html at "/pair", every other file at
# "/" and its name; LOCAL_INPUTS are served to this computer's own browser alone.
string(REPLACE "," ";" INPUTS "${INPUTS}")
string(REPLACE "," ";" LOCAL_INPUTS "${LOCAL_INPUTS}")
set(entries "")
set(arrays "")
set(n 0)
foreach(input IN LISTS INPUTS LOCAL_INPUTS)
    list(FIND LOCAL_INPUTS "${input}" local_at)
    if(local_at GREATER -1)
        set(local true)
    else()
        set(local false)
    endif()
    get_filename_component(name "${input}" NAME)
    get_filename_component(extension "${input}" LAST_EXT)
    if(extension STREQUAL ".html")
        set(type "text/html; charset=utf-8")
    elseif(extension STREQUAL ".css")
        set(type "text/css; charset=utf-8")
    elseif(extension STREQUAL ".js")
        set(type "text/javascript; charset=utf-8")
    elseif(extension STREQUAL ".svg")
        set(type "image/svg+xml")
    elseif(extension STREQUAL ".webmanifest")
        set(type "application/manifest+json")
    else()
        message(FATAL_ERROR "embed_assets: no content type for ${name}")
    endif()
    if(name STREQUAL "index.html")
        set(path "/")
    elseif(name STREQUAL "pair.html")
        set(path "/pair")
    else()
        set(path "/${name}")
    endif()
    file(READ "${input}" hex HEX)
    if(hex STREQUAL "")
        message(FATAL_ERROR "embed_assets: ${name} is empty")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char asset${n}[] = {${bytes}};\n")
    string(APPEND entries "    {\"${path}\", \"${type}\", asset${n}, sizeof asset${n}, ${local}},\n")
    math(EXPR n "${n} + 1")
endforeach()

file(WRITE "${OUTPUT}.new" "// Generated from cdu/web/ by embed_assets.cmake; do not edit.
#include \"cdu/web/web_assets.h\"

namespace cdu {

namespace {

${arrays}
const WebAsset assets[] = {
${entries}};

}  // namespace

const WebAsset* findWebAsset(std::string_view path) {
    for (const WebAsset& asset : assets) {
        if (path == asset.path) {
            return &asset;
        }
    }
    return nullptr;
}

}  // namespace cdu
")
# Only a changed source is rewritten, so an unchanged one does not rebuild the program.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
