# Puts the web site together: the page's files and the build's (js, wasm, packed data) in
# SITE_DIR, and the service worker with the list of every file and a version that is a hash
# of them all. Run by the build after linking:
#   cmake -DBUILD_DIR=... -DPAGE_DIR=... -DSITE_DIR=... -P assemble.cmake
file(MAKE_DIRECTORY ${SITE_DIR})
set(files index.html manifest.webmanifest icon-192.png icon-512.png)
foreach(f IN LISTS files)
  configure_file(${PAGE_DIR}/${f} ${SITE_DIR}/${f} COPYONLY)
endforeach()
# The page's own texts, in every language of the catalogues.
find_program(PYTHON3 python3 REQUIRED)
execute_process(COMMAND ${PYTHON3} ${PAGE_DIR}/../scripts/lib/page-texts ${PAGE_DIR}/../content/lang ${SITE_DIR}/index.html
                COMMAND_ERROR_IS_FATAL ANY)
foreach(f scraptown.js scraptown.wasm scraptown.data)
  configure_file(${BUILD_DIR}/${f} ${SITE_DIR}/${f} COPYONLY)
  list(APPEND files ${f})
endforeach()
# The packer names the data with a random id on every link; named after the data's own hash
# instead, the same build gives the same script, byte for byte and in its compressed size.
file(SHA256 ${SITE_DIR}/scraptown.data data_hash)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5" data_id "${data_hash}")
file(READ ${SITE_DIR}/scraptown.js script)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${data_id}\"" script "${script}")
file(WRITE ${SITE_DIR}/scraptown.js "${script}")
set(hashes "")
set(list "\"./\"")
foreach(f IN LISTS files)
  file(SHA256 ${SITE_DIR}/${f} h)
  string(APPEND hashes "${f}:${h}\n")
  string(APPEND list ", \"${f}\"")
endforeach()
string(SHA256 all "${hashes}")
string(SUBSTRING ${all} 0 16 VERSION)
set(FILES ${list})
configure_file(${PAGE_DIR}/sw.js.in ${SITE_DIR}/sw.js @ONLY)

# Compressed copies beside each file, as a web server would send them: the server in
# web/serve.mjs sends these, and scripts/web lists their sizes.
find_program(BROTLI brotli)
find_program(GZIP gzip)
list(APPEND files sw.js)
foreach(f IN LISTS files)
  if(f MATCHES "\\.png$")
    continue()
  endif()
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -f -k -o ${SITE_DIR}/${f}.br ${SITE_DIR}/${f} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  if(GZIP)
    execute_process(COMMAND ${GZIP} -9 -n -f -k ${SITE_DIR}/${f} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
