# Writes the site's service worker from its template with the build's id: a hash of the
# names and contents of every other file in the site, so that each build of the page has
# an offline cache of its own. Run as cmake -DSITE=folder -DTEMPLATE=file -P this.
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
set(listing "")
foreach(name IN LISTS files)
    file(SHA256 ${SITE}/${name} hash)
    string(APPEND listing "${name} ${hash}\n")
endforeach()
string(SHA256 build_id "${listing}")
string(SUBSTRING ${build_id} 0 16 build_id)
file(READ ${TEMPLATE} text)
string(REPLACE "@BUILD_ID@" "${build_id}" text "${text}")
file(WRITE ${SITE}/service-worker.js "${text}")
