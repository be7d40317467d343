# Puts the web site together: the page's files and the build's (js, wasm, packed data) in
# SITE_DIR, and the service worker with the list of every file and a version that is a hash
# of them all. Run by the build after linking:
#   cmake -DBUILD_DIR=... -DPAGE_DIR=... -DSITE_DIR=... -P assemble.cmake
file(MAKE_DIRECTORY ${SITE_DIR})
set(files index.html manifest.webmanifest icon-192.png icon-512.png)
foreach(f IN LISTS files)
  configure_file(${PAGE_DIR}/${f} ${SITE_DIR}/${f} COPYONLY)
endforeach()
foreach(f scraptown.js scraptown.wasm scraptown.data)
  configure_file(${BUILD_DIR}/${f} ${SITE_DIR}/${f} COPYONLY)
  list(APPEND files ${f})
endforeach()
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
