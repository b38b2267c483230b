# The teacher's module reads xlsx, Moodle XML and QTI packages with the same
# libraries as the native tool: Debian 12's libxml2 and libzip (with zlib),
# built here with emscripten from Debian's own source tarballs, for the
# teacher's module alone.  Each tarball is fetched once into
# build-web/xml-libraries/downloads and checked against its SHA-256 before
# anything of it is built; a tarball that does not match stops the build.
# The second address of each is the same file by its SHA-1 on Debian's
# snapshot archive, for when the pool has moved on to a newer revision.
#
# Built static and small: libxml2 with its parser and tree only (no ICU,
# lzma, zlib, HTTP, FTP, Python, threads, modules; with the C library's
# iconv, which the tool's CSV reader has in the module already, for a quiz
# that declares TIS-620; teacher_files.cpp adds Windows-874), libzip without
# bzip2, lzma or any crypto (1.7.3 has no zstd).  libxml2 gets Debian's patches of the
# revision Debian 12 ships (its security fixes among them), applied in
# Debian's order; libzip's one Debian patch only brings back a function this
# program does not call.
#
# Gives the target khosop_web_xml: libxml2, libzip and zlib with their headers.
include(ExternalProject)

set(XML_LIBS_DIR ${CMAKE_BINARY_DIR}/xml-libraries)
set(XML_LIBS_DOWNLOADS ${XML_LIBS_DIR}/downloads)
set(XML_LIBS_PREFIX ${XML_LIBS_DIR}/install)
set(DEBIAN_POOL https://deb.debian.org/debian/pool/main)
set(DEBIAN_SNAPSHOT https://snapshot.debian.org/file)

# What every one of them is built with: the web build's emscripten, for size.
set(XML_LIBS_CMAKE_ARGS
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=-Oz -flto -DNDEBUG"
  -DCMAKE_INSTALL_PREFIX=${XML_LIBS_PREFIX}
  -DCMAKE_INSTALL_LIBDIR=lib
  -DBUILD_SHARED_LIBS=OFF)
# Their CMake checks run what they compile with node; this emscripten's
# scripts would load their WebAssembly with fetch wherever there is one, and
# node's fetch cannot read a file (every type's size came out as 7).
find_program(XML_LIBS_NODE NAMES node nodejs REQUIRED)
list(APPEND XML_LIBS_CMAKE_ARGS -DCMAKE_CROSSCOMPILING_EMULATOR=${XML_LIBS_NODE}|--no-experimental-fetch)

ExternalProject_Add(xml_lib_zlib
  URL ${DEBIAN_POOL}/z/zlib/zlib_1.2.13.dfsg.orig.tar.bz2
      ${DEBIAN_SNAPSHOT}/4fec854a7c5fe543e44c12afa365642c0e6b5ded
  URL_HASH SHA256=71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1
  DOWNLOAD_NAME zlib_1.2.13.dfsg.orig.tar.bz2
  DOWNLOAD_DIR ${XML_LIBS_DOWNLOADS}
  PREFIX ${XML_LIBS_DIR}/zlib
  # Debian's zlib source leaves out what zlib's CMake build names for
  # Windows: its own configure, with emscripten's compiler, makes the static library.
  BUILD_IN_SOURCE 1
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER} AR=${CMAKE_AR} RANLIB=${CMAKE_RANLIB}
                    "CFLAGS=-Oz -flto -DNDEBUG" ./configure --static --prefix=${XML_LIBS_PREFIX}
  BUILD_COMMAND make libz.a
  INSTALL_COMMAND make install
  BUILD_BYPRODUCTS ${XML_LIBS_PREFIX}/lib/libz.a)

ExternalProject_Add(xml_lib_libzip
  DEPENDS xml_lib_zlib
  URL ${DEBIAN_POOL}/libz/libzip/libzip_1.7.3.orig.tar.xz
      ${DEBIAN_SNAPSHOT}/2a2e2fb4f18a65a996252dfa247b38a6519af712
  URL_HASH SHA256=a60473ffdb7b4260c08bfa19c2ccea0438edac11193c3afbbb1f17fbcf6c6132
  DOWNLOAD_NAME libzip_1.7.3.orig.tar.xz
  DOWNLOAD_DIR ${XML_LIBS_DOWNLOADS}
  PREFIX ${XML_LIBS_DIR}/libzip
  LIST_SEPARATOR |
  CMAKE_ARGS ${XML_LIBS_CMAKE_ARGS}
    -DZLIB_INCLUDE_DIR=${XML_LIBS_PREFIX}/include -DZLIB_LIBRARY=${XML_LIBS_PREFIX}/lib/libz.a
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  BUILD_BYPRODUCTS ${XML_LIBS_PREFIX}/lib/libzip.a)

# Debian's patches for libxml2: the series of its debian.tar.xz, in order.
ExternalProject_Add(xml_lib_libxml2_debian
  URL ${DEBIAN_POOL}/libx/libxml2/libxml2_2.9.14+dfsg-1.3~deb12u6.debian.tar.xz
      ${DEBIAN_SNAPSHOT}/a010768073027ad985584f25b472b826ff07e55a
  URL_HASH SHA256=f33a99a0018cbb94aadc3bf26661e401cb90dff856aa170faf7239151ee9b9ac
  DOWNLOAD_NAME libxml2_2.9.14+dfsg-1.3~deb12u6.debian.tar.xz
  DOWNLOAD_DIR ${XML_LIBS_DOWNLOADS}
  PREFIX ${XML_LIBS_DIR}/libxml2-debian
  CONFIGURE_COMMAND "" BUILD_COMMAND "" INSTALL_COMMAND "")
ExternalProject_Get_Property(xml_lib_libxml2_debian SOURCE_DIR)
set(LIBXML2_DEBIAN_DIR ${SOURCE_DIR})

ExternalProject_Add(xml_lib_libxml2
  DEPENDS xml_lib_libxml2_debian
  URL ${DEBIAN_POOL}/libx/libxml2/libxml2_2.9.14+dfsg.orig.tar.xz
      ${DEBIAN_SNAPSHOT}/b41615e638174b4e36845c68d4b305dd6a6b541f
  URL_HASH SHA256=4fe913dec8b1ab89d13b489b419a8203176ea39e931eaa0d25b17eafb9c279e9
  DOWNLOAD_NAME libxml2_2.9.14+dfsg.orig.tar.xz
  DOWNLOAD_DIR ${XML_LIBS_DOWNLOADS}
  PREFIX ${XML_LIBS_DIR}/libxml2
  LIST_SEPARATOR |
  PATCH_COMMAND ${CMAKE_COMMAND} -DSERIES=${LIBXML2_DEBIAN_DIR}/patches/series
                -P ${CMAKE_CURRENT_LIST_DIR}/apply_patches.cmake
  CMAKE_ARGS ${XML_LIBS_CMAKE_ARGS}
    -DLIBXML2_WITH_C14N=OFF -DLIBXML2_WITH_CATALOG=OFF -DLIBXML2_WITH_DEBUG=OFF -DLIBXML2_WITH_DOCB=OFF
    -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_HTML=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_ICONV=ON
    -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LEGACY=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_MODULES=OFF
    -DLIBXML2_WITH_OUTPUT=OFF -DLIBXML2_WITH_PATTERN=OFF -DLIBXML2_WITH_PROGRAMS=OFF
    -DLIBXML2_WITH_PUSH=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_READER=OFF
    -DLIBXML2_WITH_REGEXPS=OFF -DLIBXML2_WITH_SCHEMAS=OFF -DLIBXML2_WITH_SCHEMATRON=OFF
    -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_THREADS=OFF -DLIBXML2_WITH_WRITER=OFF
    -DLIBXML2_WITH_XINCLUDE=OFF -DLIBXML2_WITH_XPATH=OFF -DLIBXML2_WITH_XPTR=OFF -DLIBXML2_WITH_ZLIB=OFF
    # Without threads libxml2 must not see pthread.h either (its threads.c
    # then wants the threaded build's functions).
    -DHAVE_PTHREAD_H=
  BUILD_BYPRODUCTS ${XML_LIBS_PREFIX}/lib/libxml2.a)

# The headers' folders must be there when CMake looks at the target.
file(MAKE_DIRECTORY ${XML_LIBS_PREFIX}/include ${XML_LIBS_PREFIX}/include/libxml2)
add_library(khosop_web_xml INTERFACE)
add_dependencies(khosop_web_xml xml_lib_libxml2 xml_lib_libzip)
target_include_directories(khosop_web_xml SYSTEM INTERFACE ${XML_LIBS_PREFIX}/include ${XML_LIBS_PREFIX}/include/libxml2)
target_compile_definitions(khosop_web_xml INTERFACE LIBXML_STATIC)
target_link_libraries(khosop_web_xml INTERFACE ${XML_LIBS_PREFIX}/lib/libxml2.a ${XML_LIBS_PREFIX}/lib/libzip.a
                      ${XML_LIBS_PREFIX}/lib/libz.a)
